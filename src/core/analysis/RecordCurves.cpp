/*
 * Turns the text of a download into columns for drawing, one per value index. It walks the places
 * in order, appends time, piece, break mark and one number per column for each record taken, and
 * then moves the columns into the series.
 */
#include "core/analysis/RecordCurves.h"

#include "core/export/RecordProcessor.h"

#include <cmath>
#include <limits>

namespace tq {

namespace {
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
} // namespace

RecordCurves readCurves(const QString &raw, int valuesPerRecord, double recordLimit)
{
    using records::RecordReading;
    RecordCurves curves;
    const RecordReading reading = records::readRecords(raw);
    const int values = RecordProcessor::valuesFor(valuesPerRecord);
    QList<QList<double>> columns(values);

    // A fraction is dropped: 2.9 reads two places, and 0.5 sets no limit, like 0.
    const double limit = std::trunc(recordLimit);
    bool lost = false; // a place without a record since the record before
    for (qsizetype j = 1; j <= reading.places.size(); ++j) {
        if (limit > 0 && double(j) > limit)
            break;
        const RecordReading::Place &place = reading.places.at(j - 1);
        if (place.outcome != RecordReading::Outcome::Taken) {
            lost = true;
            continue;
        }
        const records::MemoryRecord &record = reading.records.at(place.record);
        const bool back = !curves.times.isEmpty() && record.stamped < curves.times.constLast();
        // The first record never has a break before it. Equal times are no break; only an earlier
        // one is.
        curves.breakBefore.append(!curves.times.isEmpty() && (lost || place.breakBefore() || back));
        curves.times.append(record.stamped);
        curves.pieces.append(int(j));
        for (int i = 0; i < values; ++i) {
            const auto h = record.hundredths(i);
            // A missing reading still gets an entry, so that index r means the same record in
            // every column.
            columns[i].append(h ? double(*h) / 100.0 : kNone);
        }
        lost = false;
    }
    curves.tally = reading.tally(limit > double(reading.places.size()) ? 0 : qint64(limit));

    // Without a record there are no series at all, so callers cannot count on one per value.
    if (curves.times.isEmpty())
        return curves;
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

} // namespace tq
