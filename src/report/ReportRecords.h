#pragma once

#include "report/ReportData.h"

#include "core/alarms/AlarmSettings.h"
#include "core/analysis/RecordCurves.h"
#include "core/history/HistoryTypes.h"

// The records of a downloaded text, as the window's curves and `stats` read
// them, or of the history, put into a report.
namespace tq::report {

// Sets the times, the breaks and one series per value of data from the
// curves; the limits stay to be set.
void takeRecords(const RecordCurves &curves, ReportData *data);

// Sets the times and one series for each of the first `values` values
// (named as the export's headings, 1#温度 …) from the history's memory
// readings in time order. Where a time holds more than one record, the
// first stored stands; the number of the others, left out, is returned.
int takeReadings(const QList<history::Reading> &readings, int values, ReportData *data);

// Gives every value the limits alarm.set has for it by its heading; a value
// alarm.set does not know has none.
void takeLimits(const alarms::AlarmSettings &settings, ReportData *data);

} // namespace tq::report
