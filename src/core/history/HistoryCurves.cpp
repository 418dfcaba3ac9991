#include "core/history/HistoryCurves.h"

#include "core/export/RecordProcessor.h"

#include <QSet>
#include <cmath>
#include <limits>

namespace tq::history {

namespace {
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
}

RecordCurves historyCurves(const QList<Reading> &readings, int valuesPerRecord)
{
    RecordCurves curves;
    if (readings.isEmpty())
        return curves;
    const int values = RecordProcessor::valuesFor(valuesPerRecord);
    curves.times.reserve(readings.size());
    curves.pieces.reserve(readings.size());
    curves.breakBefore.reserve(readings.size());
    QList<QList<double>> columns(values);
    for (QList<double> &c : columns)
        c.reserve(readings.size());

    for (qsizetype k = 0; k < readings.size(); ++k) {
        const Reading &r = readings.at(k);
        curves.breakBefore.append(k > 0 && r.time < curves.times.constLast());
        curves.times.append(r.time);
        curves.pieces.append(int(k + 1));
        for (int i = 0; i < values; ++i)
            columns[i].append(r.value(i).value_or(kNone));
    }
    for (int i = 0; i < values; ++i) {
        CurveSeries s;
        s.index = i;
        s.heading = RecordProcessor::heading(i);
        s.temperature = i % 2 == 0;
        s.values = std::move(columns[i]);
        curves.series.append(std::move(s));
    }
    return curves;
}

RangeCount countReadings(const QList<Reading> &readings)
{
    RangeCount count;
    QSet<qint64> days;
    for (const Reading &r : readings) {
        if (!r.replied) {
            ++count.noReply;
            continue;
        }
        ++count.readings;
        days.insert(r.time.date().toJulianDay());
    }
    count.days = days.size();
    return count;
}

} // namespace tq::history
