#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The scales of the report's curves: round values and calendar times.
namespace tq::report {

struct ValueScale {
    double low = 0;
    double high = 1;
    double step = 1;
    QList<double> ticks; // low, low + step, … high
};

// A scale from a round value at or below low to one at or above high, with at
// most maxTicks + 1 ticks a step of 1, 2 or 5 times a power of ten apart.
ValueScale valueScale(double low, double high, int maxTicks);

struct TimeTick {
    QDateTime at;
    QString label;
};

// Ticks on round times (minutes, hours, days, months) between from and to,
// at most maxTicks of them; labelled as much as the step needs
// ("07-30 08:00", "07-30", "2015-07").
QList<TimeTick> timeTicks(const QDateTime &from, const QDateTime &to, int maxTicks);

} // namespace tq::report
