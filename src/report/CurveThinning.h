#pragma once

#include <QList>
#include <QPointF>

// Long curves drawn with a bounded number of points, without hiding an
// extreme or bridging a gap.
namespace tq::report {

// The pieces of one curve to draw, each a polyline of (x, value) points; a
// piece of one point is a reading alone between two gaps.
//
// x[r] is where record r lies (seconds from the first record), values[r] its
// reading or NaN, gapBefore[r] whether the records do not follow each other
// there. The range from..to is cut into `columns` columns of equal width;
// within each piece, every column gives its lowest and its highest reading
// in their order in time, so a piece has at most two points per column.
QList<QList<QPointF>> thinCurve(const QList<double> &x, const QList<double> &values,
                                const QList<bool> &gapBefore, double from, double to, int columns);

} // namespace tq::report
