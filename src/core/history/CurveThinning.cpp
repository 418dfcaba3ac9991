/*
 * Reduces a stream of readings to at most five points per bucket and curve: two extremes, a break
 * and two more extremes. add() gathers the extremes of the current bucket, and a reading that
 * falls in another bucket has closeBucket() write them out. result() closes the last bucket and
 * moves the series away, so it is called once, at the end.
 */
#include "core/history/CurveThinning.h"

#include "core/history/ValueScale.h"

#include <cmath>
#include <limits>

namespace tq::history {

CurveThinning::CurveThinning(const QDateTime &first, const QDateTime &last, int buckets)
    : m_firstMs(first.toMSecsSinceEpoch())
{
    const qint64 span = qMax<qint64>(1, last.toMSecsSinceEpoch() - m_firstMs + 1);
    // Rounded up, so that the span fits in the buckets: 1000 ms in 300 buckets gives 4 ms each,
    // and 250 are used.
    m_width = qMax<qint64>(1, (span + qMax(1, buckets) - 1) / qMax(1, buckets));
    for (int i = 0; i < kWords; ++i)
        m_curves[i].series.index = i;
}

void CurveThinning::Extremes::take(qint64 ms, double v)
{
    // Strict comparison keeps the earliest time among equal values.
    if (!any || v < min) {
        min = v;
        minMs = ms;
    }
    if (!any || v > max) {
        max = v;
        maxMs = ms;
    }
    any = true;
}

void CurveThinning::add(const Reading &r)
{
    add(r.time.toMSecsSinceEpoch(), r.source, r.replied, r.words);
}

void CurveThinning::add(qint64 ms, Source source, bool replied, const Words &words)
{
    const qint64 bucket = (ms - m_firstMs) / m_width;
    // The first reading closes the empty bucket -1, which adds nothing.
    if (bucket != m_bucket) {
        closeBucket();
        m_bucket = bucket;
    }
    ++m_readings;
    for (int i = 0; i < kWords; ++i) {
        Curve &c = m_curves[i];
        const auto v = replied ? scaledValue(words[i], source) : std::nullopt;
        if (!v) {
            // Later values of this bucket go to after. The values 5, missing, 7, missing, 9 give
            // 5, NaN, 7, 9.
            c.broken = true;
            continue;
        }
        c.seen = true;
        (c.broken ? c.after : c.before).take(ms, *v);
    }
}

void CurveThinning::appendExtremes(Curve &c, const Extremes &e)
{
    if (!e.any)
        return;
    const auto point = [&c](qint64 ms, double v) {
        c.series.times.append(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
        c.series.values.append(v);
    };
    // A single reading, or several of equal value, needs only one point.
    if (e.minMs == e.maxMs) {
        point(e.minMs, e.min);
    } else if (e.minMs < e.maxMs) {
        point(e.minMs, e.min);
        point(e.maxMs, e.max);
    } else {
        point(e.maxMs, e.max);
        point(e.minMs, e.min);
    }
}

void CurveThinning::appendBreak(Curve &c)
{
    // Nothing to break before the first point, nor twice in a row.
    if (c.series.values.isEmpty() || std::isnan(c.series.values.constLast()))
        return;
    // The break takes the last point's time, so times never run backwards.
    c.series.times.append(c.series.times.constLast());
    c.series.values.append(std::numeric_limits<double>::quiet_NaN());
}

void CurveThinning::closeBucket()
{
    for (Curve &c : m_curves) {
        appendExtremes(c, c.before);
        if (c.broken)
            appendBreak(c);
        appendExtremes(c, c.after);
        c.before = {};
        c.after = {};
        c.broken = false;
    }
}

ThinnedCurves CurveThinning::result()
{
    closeBucket();
    ThinnedCurves out;
    out.readings = m_readings;
    for (Curve &c : m_curves) {
        // A curve that ends in missing readings just ends.
        if (!c.series.values.isEmpty() && std::isnan(c.series.values.constLast())) {
            c.series.values.removeLast();
            c.series.times.removeLast();
        }
        if (c.seen)
            out.series.append(std::move(c.series));
    }
    return out;
}

} // namespace tq::history
