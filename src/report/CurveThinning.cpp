/*
 * Walks the records once and splits the curve at gaps and missing readings. Within a piece it
 * keeps the lowest and highest reading of a column, so a short spike survives the thinning. Column
 * holds record numbers rather than values, and flush turns them into points when the column or the
 * piece ends.
 */
#include "report/CurveThinning.h"

#include <algorithm>
#include <cmath>

namespace tq::report {

namespace {

// The readings of one column of one piece so far.
struct Column {
    int index = -1; // none yet
    int low = 0;
    int high = 0;
};

void flush(const Column &c, const QList<double> &x, const QList<double> &values,
           QList<QPointF> &piece)
{
    if (c.index < 0)
        return;
    // Ordered by record, not by value: a low at record 7 and a high at record 4 give point 4, then
    // point 7.
    const int first = std::min(c.low, c.high);
    const int second = std::max(c.low, c.high);
    piece.append(QPointF(x.at(first), values.at(first)));
    if (second != first)
        piece.append(QPointF(x.at(second), values.at(second)));
}

} // namespace

QList<QList<QPointF>> thinCurve(const QList<double> &x, const QList<double> &values,
                                const QList<bool> &gapBefore, double from, double to, int columns)
{
    QList<QList<QPointF>> pieces;
    columns = std::max(columns, 1);
    const double width = to > from ? (to - from) / columns : 1.0;
    QList<QPointF> piece;
    Column column;
    const auto endPiece = [&] {
        flush(column, x, values, piece);
        column = {};
        if (!piece.isEmpty())
            pieces.append(std::move(piece));
        // A moved-from list has no promised content, so the next piece starts from a fresh one.
        piece = {};
    };

    const int n = int(std::min(x.size(), values.size()));
    for (int r = 0; r < n; ++r) {
        if (gapBefore.value(r, false))
            endPiece();
        const double v = values.at(r);
        if (std::isnan(v)) {
            endPiece();
            continue;
        }
        // The last x lies on the outer edge: over 0..100 with 10 columns, x = 100 gives 10,
        // clamped to 9.
        const int c = std::clamp(int(std::floor((x.at(r) - from) / width)), 0, columns - 1);
        if (c != column.index) {
            flush(column, x, values, piece);
            column = {c, r, r};
            continue;
        }
        if (v < values.at(column.low))
            column.low = r;
        if (v > values.at(column.high))
            column.high = r;
    }
    endPiece();
    return pieces;
}

} // namespace tq::report
