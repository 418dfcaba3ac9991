/*
 * Fills a report's times, breaks, series and limits from other models. takeLimits has to run after
 * either of the other two, because both rebuild the series with empty limits.
 */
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

int takeReadings(const QList<history::Reading> &readings, int values, ReportData *data)
{
    data->times.clear();
    data->breakBefore.clear();
    data->series.clear();
    // Even indexes are temperatures: 0 and 2 are, 1 and 3 are not.
    for (int i = 0; i < values; ++i)
        data->series.append({alarms::valueName(i), i % 2 == 0, {}, {}});
    int others = 0;
    for (const history::Reading &r : readings) {
        // Skipped before anything is appended, so the times and every series' readings keep the
        // same length and one index means one record.
        if (r.conflict > 0) {
            ++others;
            continue;
        }
        data->times.append(r.time);
        for (int i = 0; i < values; ++i)
            data->series[i].readings.append(r.value(i).value_or(kNoReading));
    }
    return others;
}

void takeLimits(const alarms::AlarmSettings &settings, ReportData *data)
{
    for (ReportSeries &s : data->series) {
        const auto index = alarms::valueIndex(s.heading);
        if (!index) {
            s.limits = {};
            continue;
        }
        const alarms::ValueLimits &l = settings.limits(*index);
        s.limits = {l.low, l.high};
    }
}

} // namespace tq::report
