#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// How the report writes its figures: as the window's table and the command
// line's `stats` write them.
namespace tq::report::text {

// Where there is nothing to show.
inline constexpr QStringView kNone = u"--";

QString value(double v);                  // "25.30"
QString value(std::optional<double> v);   // "25.30", or "--"
QString unit(bool temperature);           // "℃", "%RH"
QString time(const QDateTime &t);         // "2015-07-30 08:44:24", or "--"
QString duration(qint64 seconds);         // "1小时05分00秒", "5分00秒", "0秒"
QString zonedTime(const QDateTime &t);    // "2024-05-01 10:00:00 UTC+08:00"
QString energy(double kilojoulesPerMole); // "83.144 kJ/mol"

} // namespace tq::report::text
