#pragma once

#include "core/history/HistoryTypes.h"

#include <QDateTime>
#include <QList>
#include <array>

namespace tq::history {

// Thins long curves for drawing without hiding an extreme: the span is cut
// into buckets (a pixel column each), and every curve keeps per bucket its
// smallest and its largest reading, in time order. A missing reading breaks
// the curve (a NaN point), at most once per bucket. Readings come one by
// one, in time order, so a year never has to be held at once.
class CurveThinning
{
public:
    CurveThinning(const QDateTime &first, const QDateTime &last, int buckets);

    void add(const Reading &reading);
    // The same without a QDateTime: ms is the reading's time as ms since 1970.
    void add(qint64 ms, Source source, bool replied, const Words &words);
    // The curves of the indices that had any reading.
    ThinnedCurves result();

private:
    struct Extremes {
        bool any = false;
        qint64 minMs = 0, maxMs = 0;
        double min = 0, max = 0;
        void take(qint64 ms, double v);
    };
    struct Curve {
        Extremes before; // up to the bucket's first missing reading
        Extremes after;  // after it
        bool broken = false;
        bool seen = false;
        ThinnedSeries series;
    };

    void closeBucket();
    static void appendExtremes(Curve &c, const Extremes &e);
    static void appendBreak(Curve &c);

    qint64 m_firstMs;
    qint64 m_width;
    qint64 m_bucket = -1;
    qint64 m_readings = 0;
    std::array<Curve, kWords> m_curves;
};

} // namespace tq::history
