#pragma once

#include "core/analysis/RecordCurves.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace tq {

// Optional limits of a series; a value equal to a limit is inside.
struct ValueLimits {
    std::optional<double> lower;
    std::optional<double> upper;
};

// What one curve sums up to. Readings the logger marks as missing count for
// nothing: not in the count, the extremes, the means or the time outside.
struct SeriesStatistics {
    int count = 0; // readings
    // The extremes and their first time; the mean. Meaningless when count is 0.
    double minimum = 0;
    double maximum = 0;
    QDateTime minimumAt;
    QDateTime maximumAt;
    double mean = 0;
    // Temperatures only, in ℃: nothing for a humidity, for no readings, and
    // for a reading at or below absolute zero, where it has no meaning.
    std::optional<double> meanKinetic;
    // Time spent below the lower and above the upper limit. A reading stands
    // for the time until the next record, at most the usual recording
    // interval; the time of a reading with no next record right after it
    // (the last one, or one after which the curve breaks) is that interval.
    qint64 secondsBelow = 0;
    qint64 secondsAbove = 0;
    qint64 secondsOutside() const { return secondsBelow + secondsAbove; }
};

// ΔH/R of the mean kinetic temperature: 83.144 kJ/mol over the gas constant.
inline constexpr double kActivationKelvin = 10000.0;
inline constexpr double kZeroCelsiusKelvin = 273.15;

// The mean kinetic temperature of readings in ℃, in ℃: computed in kelvin
// as ΔH/R / -ln(mean of exp(-ΔH/R / T)). Nothing for no readings or for a
// reading at or below absolute zero.
std::optional<double> meanKineticTemperature(const QList<double> &celsius);

// The usual recording interval in seconds: the median of the positive
// steps between records that follow each other without a break; 0 when
// there is none.
qint64 usualInterval(const RecordCurves &curves);

// The statistics of curves.series[s].
SeriesStatistics seriesStatistics(const RecordCurves &curves, int s,
                                  const ValueLimits &limits = {});
// The same with the usual interval of curves worked out beforehand, for
// many series of one long span.
SeriesStatistics seriesStatistics(const RecordCurves &curves, int s, const ValueLimits &limits,
                                  qint64 interval);

} // namespace tq
