#pragma once

#include "report/ReportData.h"

#include "core/export/RecordCurves.h"

// The records of a downloaded text, as the window's curves and `stats` read
// them, put into a report.
namespace tq::report {

// Sets the times, the breaks and one series per value of data from the
// curves; the limits stay to be set.
void takeRecords(const RecordCurves &curves, ReportData *data);

} // namespace tq::report
