/*
 * Turns readings into curves at full length, with one column of values per index over a shared
 * list of times. add() appends one entry to every list, so position k means the same reading in
 * all of them. take() hands the columns over as series and leaves the builder empty.
 */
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
    HistoryCurvesBuilder builder(valuesPerRecord, readings.size());
    for (const Reading &r : readings)
        builder.add(r);
    return builder.take();
}

HistoryCurvesBuilder::HistoryCurvesBuilder(int valuesPerRecord, qsizetype expected)
    : m_columns(RecordProcessor::valuesFor(valuesPerRecord))
{
    m_curves.times.reserve(expected);
    m_curves.pieces.reserve(expected);
    m_curves.breakBefore.reserve(expected);
    for (QList<double> &c : m_columns)
        c.reserve(expected);
}

void HistoryCurvesBuilder::add(const Reading &r)
{
    const qsizetype k = m_curves.times.size();
    // Only a step back in time starts a new stretch; an equal time does not.
    m_curves.breakBefore.append(k > 0 && r.time < m_curves.times.constLast());
    m_curves.times.append(r.time);
    m_curves.pieces.append(int(k + 1));
    // A missing value becomes NaN, which keeps the columns as long as the times.
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns[i].append(r.value(i).value_or(kNone));
}

RecordCurves HistoryCurvesBuilder::take()
{
    RecordCurves curves = std::move(m_curves);
    m_curves = {};
    if (curves.times.isEmpty())
        return {};
    for (int i = 0; i < m_columns.size(); ++i) {
        CurveSeries s;
        s.index = i;
        s.heading = RecordProcessor::heading(i);
        // Even indices hold temperatures.
        s.temperature = i % 2 == 0;
        s.values = std::move(m_columns[i]);
        // Leaves a valid empty column, so the builder can be filled again.
        m_columns[i] = {};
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
            // Without a reply, a reading adds neither to the readings nor to the days.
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
