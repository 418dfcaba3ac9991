#include "core/export/RecordCurves.h"

#include "core/export/RecordProcessor.h"

#include <cmath>
#include <limits>

namespace tq {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The six time fields of a taken piece: validTime() has checked that each
// is a decimal number of one or two digits.
QDateTime timeOf(QStringView piece)
{
    const QString cleaned = RecordProcessor::cleanUp(piece);
    const QStringList fields = cleaned.split(u' ');
    int f[6] = {};
    for (int k = 0; k < 6; ++k)
        f[k] = fields.value(k).toInt();
    const QDate date(2000 + f[0], f[1], f[2]);
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime(f[3], f[4], f[5]), Qt::UTC);
}

// The processed value as the decimal number it stands for: processing keeps
// a 32-bit float, whose 25.3 is 25.2999992…
double decimalValue(float v)
{
    return std::round(double(v) * 100.0) / 100.0;
}

} // namespace

bool isMissingReading(float processedValue)
{
    // Processing reads 0xFFFF as -1 / 100, and no other word gives that float.
    return processedValue == float(-1.0 / 100.0);
}

RecordCurves readCurves(const QString &raw, int valuesPerRecord, double recordLimit)
{
    RecordCurves curves;
    RecordProcessor tables(raw, valuesPerRecord);
    curves.gapMarks = tables.gapMarks();
    const int headings = qBound(0, valuesPerRecord, RecordProcessor::kMaxValues);
    QList<QList<double>> columns(headings);
    QList<bool> given(headings, false);

    const double limit = std::trunc(recordLimit);
    bool lost = false; // something not drawn since the record before
    for (int j = 1; j <= tables.lastPiece(); ++j) {
        if (limit > 0 && j > limit)
            break;
        RecordProcessor::Refusal refusal;
        const auto row = tables.take(j, &refusal);
        // A block not read inside the piece, after its record: the records
        // that followed it are lost.
        const bool gapInPiece = tables.piece(j).contains(u"[GAP:");
        if (!row) {
            if (refusal == RecordProcessor::Refusal::Cut)
                ++curves.cut;
            else if (refusal == RecordProcessor::Refusal::BadTime)
                ++curves.badTime;
            lost = true;
            continue;
        }
        const QDateTime time = timeOf(tables.piece(j));
        if (!time.isValid()) {
            ++curves.noSuchDate;
            lost = true;
            continue;
        }
        const bool back = !curves.times.isEmpty() && time < curves.times.constLast();
        curves.breakBefore.append(!curves.times.isEmpty() && (lost || back));
        curves.times.append(time);
        curves.pieces.append(j);
        for (int i = 0; i < headings; ++i) {
            if (i < row->values.size()) {
                given[i] = true;
                const float v = row->values.at(i);
                columns[i].append(isMissingReading(v) ? kNone : decimalValue(v));
            } else {
                columns[i].append(kNone);
            }
        }
        lost = gapInPiece;
    }

    for (int i = 0; i < headings; ++i) {
        if (!given.at(i))
            continue;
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
