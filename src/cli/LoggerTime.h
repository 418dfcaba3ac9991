#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace tq::cli {

// A date-and-time block of the logger (its clock, the start of recording)
// as a reply carries it: the text "2024-05-01 12:00:00", and the moment
// when the BCD bytes make a valid one.
struct LoggerTime {
    QString text;
    std::optional<QDateTime> at;
    int weekday = 0; // Sunday = 1 .. Saturday = 7; 0 when not read

    static LoggerTime fromReply(const QByteArray &reply, bool withWeekday);
    // "YYYY-MM-DD HH:MM:SS" with a year 2000-2099, the years the logger keeps.
    static std::optional<QDateTime> parse(const QString &text);
    static QString format(const QDateTime &at);
    static QString weekdayName(int weekday);
};

} // namespace tq::cli
