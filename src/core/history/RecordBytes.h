#pragma once

#include "core/history/HistoryTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>

// The layout of one record of the logger's memory, 28 bytes: the marker
// 5B 5D, year (within the century), month, day, hour, minute and second as
// BCD bytes, then ten words high byte first. The history keeps the words and
// the stamped time, from which the other eight bytes follow exactly.
namespace tq::history::recordbytes {

constexpr int kRecordBytes = 28;
constexpr int kTimeOffset = 2;
constexpr int kWordsOffset = 8;

// The logger's local time as seconds since 2000-01-01 00:00:00; its date
// and time are taken as written, whatever its Qt::TimeSpec.
qint64 stampedSeconds(const QDateTime &stamped);
QDateTime stampedTime(qint64 seconds);
// The same wall time as milliseconds since 1970 taken as UTC.
qint64 stampedMs(qint64 seconds);

// The ten words of raw, when it is a record whose time bytes say stamped
// (*seconds: stamped as stampedSeconds() gives it); nothing, with *why, when
// it is not.
std::optional<Words> wordsOf(const QByteArray &raw, const QDateTime &stamped, qint64 *seconds,
                             QString *why);

// The 28 bytes of the record stamped at seconds with these words.
QByteArray compose(qint64 seconds, const Words &words);

// Words as 20 bytes, high byte first, and back (missing words read 0xFFFF).
QByteArray wordBytes(const Words &words);
Words wordsFromBytes(QByteArrayView bytes);

} // namespace tq::history::recordbytes
