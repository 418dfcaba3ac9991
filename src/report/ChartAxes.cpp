/*
 * Picks round tick positions for a chart's value axis and time axis. valueScale widens the range
 * to whole multiples of a step of 1, 2 or 5 times a power of ten. timeTicks tries clock, day and
 * month steps from fine to coarse, and the first that keeps the span within maxTicks steps goes to
 * the helper that aligns its ticks.
 */
#include "report/ChartAxes.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace tq::report {

namespace {

constexpr qint64 kDay = 86400;
// Steps within a day divide it, so that ticks fall on the same clock times
// every day.
constexpr qint64 kClockSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,  300,
                                  600, 900, 1800, 3600, 7200, 10800, 21600, 43200};
constexpr int kDaySteps[] = {1, 2, 5, 10, 15};
constexpr int kMonthSteps[] = {1, 2, 3, 6, 12, 24, 60, 120};
// An average month, used to estimate the number of ticks; the ticks themselves fall on calendar
// months.
constexpr double kMonthSeconds = 30.44 * kDay;

QList<TimeTick> ticksEvery(const QDateTime &from, const QDateTime &to, qint64 step,
                           const QString &format)
{
    QList<TimeTick> ticks;
    const QDateTime midnight = from.date().startOfDay(from.timeZone());
    const qint64 into = midnight.secsTo(from);
    // Rounds up to the next multiple of the step since midnight: from 10:07 with step 900, 36420 s
    // becomes 36900 s, which is 10:15.
    QDateTime t = midnight.addSecs((into + step - 1) / step * step);
    for (; t <= to; t = t.addSecs(step))
        ticks.append({t, t.toString(format)});
    return ticks;
}

QList<TimeTick> daysEvery(const QDateTime &from, const QDateTime &to, int days)
{
    QList<TimeTick> ticks;
    QDate d = from.date();
    if (from.time() != QTime(0, 0))
        d = d.addDays(1);
    // Aligning on the Julian day number keeps the same dates ticked when the range moves.
    while (d.toJulianDay() % days != 0)
        d = d.addDays(1);
    // Each midnight is worked out from its date, so a day of 23 or 25 hours does not shift later
    // ticks.
    for (QDateTime t = d.startOfDay(from.timeZone()); t <= to;
         d = d.addDays(days), t = d.startOfDay(from.timeZone()))
        ticks.append({t, t.toString(QStringLiteral("yyyy-MM-dd"))});
    return ticks;
}

QList<TimeTick> monthsEvery(const QDateTime &from, const QDateTime &to, int months)
{
    QList<TimeTick> ticks;
    QDate d(from.date().year(), from.date().month(), 1);
    if (d < from.date() || from.time() != QTime(0, 0))
        d = d.addMonths(1);
    // Counts from January: a step of 3 gives January, April, July and October, and steps of 12 or
    // more begin at the first January reached.
    while ((d.month() - 1) % months != 0)
        d = d.addMonths(1);
    for (QDateTime t = d.startOfDay(from.timeZone()); t <= to;
         d = d.addMonths(months), t = d.startOfDay(from.timeZone()))
        ticks.append({t, t.toString(QStringLiteral("yyyy-MM"))});
    return ticks;
}

} // namespace

ValueScale valueScale(double low, double high, int maxTicks)
{
    // A flat range has no step, so it is widened: 100 to 100 becomes 95 to 105, and 0 to 0 becomes
    // -1 to 1.
    if (!(high > low)) {
        const double half = std::max(1.0, std::abs(low) * 0.05);
        low -= half;
        high += half;
    }
    maxTicks = std::max(maxTicks, 1);
    const double raw = (high - low) / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * power;
    // For 0 to 47 with 5 ticks, raw is 9.4 and power 1; 1, 2 and 5 are too small, so the step
    // stays 10 and the axis runs from 0 to 50.
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    ValueScale scale;
    scale.step = step;
    // The small tolerance stops rounding error from adding a step: 0.3 / 0.1 comes out just below
    // 3 and would otherwise floor to 2.
    const double first = std::floor(low / step + 1e-9);
    const double last = std::ceil(high / step - 1e-9);
    scale.low = first * step;
    scale.high = last * step;
    for (double k = first; k <= last + 0.5; k += 1)
        scale.ticks.append(k * step);
    return scale;
}

QList<TimeTick> timeTicks(const QDateTime &from, const QDateTime &to, int maxTicks)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return {};
    maxTicks = std::max(maxTicks, 1);
    const qint64 span = from.secsTo(to);
    for (qint64 step : kClockSteps)
        if (span / step <= maxTicks)
            return ticksEvery(from, to, step,
                              step < 60 ? QStringLiteral("HH:mm:ss")
                                        : QStringLiteral("MM-dd HH:mm"));
    for (int days : kDaySteps)
        if (span / (days * kDay) <= maxTicks)
            return daysEvery(from, to, days);
    for (int months : kMonthSteps)
        if (double(span) / (months * kMonthSeconds) <= maxTicks)
            return monthsEvery(from, to, months);
    // Longer spans keep the largest step, even if that gives more than maxTicks.
    return monthsEvery(from, to, kMonthSteps[std::size(kMonthSteps) - 1]);
}

} // namespace tq::report
