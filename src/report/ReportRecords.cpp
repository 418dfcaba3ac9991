#include "report/ReportRecords.h"

namespace tq::report {

void takeRecords(const RecordCurves &curves, ReportData *data)
{
    data->times = curves.times;
    data->breakBefore = curves.breakBefore;
    data->series.clear();
    for (const CurveSeries &c : curves.series)
        data->series.append({c.heading, c.temperature, c.values, {}});
}

} // namespace tq::report
