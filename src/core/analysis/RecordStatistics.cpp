/*
 * Sums up one curve at a time: extremes, mean, mean kinetic temperature and time outside the
 * limits. The time outside rests on the usual interval, a median over all the records, which can
 * be worked out once and passed in for several series.
 */
#include "core/analysis/RecordStatistics.h"

#include <algorithm>
#include <cmath>

namespace tq {

std::optional<double> meanKineticTemperature(const QList<double> &celsius)
{
    if (celsius.isEmpty())
        return std::nullopt;
    // ln of the mean of exp(x) with the largest x taken out first, so that
    // no term underflows to 0 for a cold series.
    QList<double> x;
    x.reserve(celsius.size());
    for (double c : celsius) {
        const double kelvin = c + kZeroCelsiusKelvin;
        // Written as a negation so that a NaN is refused too.
        if (!(kelvin > 0))
            return std::nullopt;
        x.append(-kActivationKelvin / kelvin);
    }
    const double top = *std::max_element(x.cbegin(), x.cend());
    double sum = 0;
    for (double v : std::as_const(x))
        sum += std::exp(v - top);
    // The largest term adds exactly 1 to the sum and every x is negative, so lnMean stays below 0
    // and can be divided by. For a single reading it equals top, which gives that reading back.
    const double lnMean = top + std::log(sum / double(x.size()));
    return -kActivationKelvin / lnMean - kZeroCelsiusKelvin;
}

qint64 usualInterval(const RecordCurves &curves)
{
    QList<qint64> steps;
    for (int r = 1; r < curves.records(); ++r) {
        if (curves.breakBefore.at(r))
            continue;
        const qint64 step = curves.times.at(r - 1).secsTo(curves.times.at(r));
        if (step > 0)
            steps.append(step);
    }
    if (steps.isEmpty())
        return 0;
    // For an even count this is the upper of the two middle steps: 60, 60, 120 and 600 give 120.
    const auto middle = steps.begin() + steps.size() / 2;
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

SeriesStatistics seriesStatistics(const RecordCurves &curves, int s, const ValueLimits &limits)
{
    return seriesStatistics(curves, s, limits, usualInterval(curves));
}

SeriesStatistics seriesStatistics(const RecordCurves &curves, int s, const ValueLimits &limits,
                                  qint64 interval)
{
    SeriesStatistics st;
    if (s < 0 || s >= curves.series.size())
        return st;
    const CurveSeries &series = curves.series.at(s);
    // Only a temperature's readings are kept, for its mean kinetic
    // temperature; a year of them is half a million.
    QList<double> readings;
    if (series.temperature)
        readings.reserve(curves.records());
    double sum = 0;
    for (int r = 0; r < curves.records(); ++r) {
        const double v = series.values.value(r, std::nan(""));
        if (std::isnan(v))
            continue;
        // The first reading sets both extremes; after that the strict comparisons keep the
        // earliest time of an equal value.
        if (st.count == 0 || v < st.minimum) {
            st.minimum = v;
            st.minimumAt = curves.times.at(r);
        }
        if (st.count == 0 || v > st.maximum) {
            st.maximum = v;
            st.maximumAt = curves.times.at(r);
        }
        ++st.count;
        sum += v;
        if (series.temperature)
            readings.append(v);

        const bool below = limits.lower && v < *limits.lower;
        const bool above = limits.upper && v > *limits.upper;
        if (below || above) {
            const bool next = r + 1 < curves.records() && !curves.breakBefore.at(r + 1);
            // With an interval of 60 s, a next record after 45 s counts 45 and one after 300 s
            // counts 60. The next record counts even when its own reading is missing.
            const qint64 stands =
                next ? qMin(curves.times.at(r).secsTo(curves.times.at(r + 1)), interval) : interval;
            (below ? st.secondsBelow : st.secondsAbove) += stands;
        }
    }
    if (st.count > 0)
        st.mean = sum / st.count;
    if (series.temperature)
        st.meanKinetic = meanKineticTemperature(readings);
    return st;
}

} // namespace tq
