#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// What goes into the history and what comes out of it. Times a logger
// stamps are its own local time without a zone; they are held as UTC
// QDateTimes so that no daylight saving moves them.
namespace tq::history {

// A record and a live reading hold ten 16-bit words; 0xFFFF is the logger's
// mark for a channel without a reading.
constexpr int kWords = 10;
constexpr quint16 kNoReading = 0xFFFF;
using Words = std::array<quint16, kWords>;

inline Words noReadings()
{
    Words w;
    w.fill(kNoReading);
    return w;
}

// One record of the logger's memory: the time the logger stamped on it and
// its 28 bytes as read (5B 5D, six time bytes, ten words high byte first).
struct MemoryRecord {
    QDateTime stamped; // its date and time are taken as written; its Qt::TimeSpec is ignored
    QByteArray raw;
};

// One live reading: the computer's time, kept as its UTC instant and its
// offset from UTC, and the words of the reply.
struct LiveReading {
    QDateTime time;
    bool replied = true; // false: the request got no usable reply, every value is missing
    Words words = noReadings();
};

// The name a logger gets until the operator gives it one: its port as the
// operator names it and its address, "COM1-2".
inline QString defaultLoggerName(const QString &port, int address)
{
    return port + QLatin1Char('-') + QString::number(address);
}

struct Logger {
    qint64 id = 0;
    QString name;
    QString port;
    int address = 0;
};

// Something that happened, kept in the chain beside the readings.
struct Event {
    QDateTime time;
    std::optional<qint64> logger;
    QString user;
    QString kind;    // kEventAlarmStart, …
    QString payload; // JSON text, or empty
};

inline const QString kEventLoggerAdded = QStringLiteral("logger.add");
inline const QString kEventLoggerRenamed = QStringLiteral("logger.rename");
inline const QString kEventAlarmStart = QStringLiteral("alarm.start");
inline const QString kEventAlarmEnd = QStringLiteral("alarm.end");
inline const QString kEventAlarmAcknowledged = QStringLiteral("alarm.ack");
inline const QString kEventLimitChanged = QStringLiteral("limit.change");

struct DownloadResult {
    int added = 0;              // records stored, conflicts included
    int duplicates = 0;         // records the history held already (or the call twice)
    QList<QDateTime> conflicts; // stamped times where a different record was kept beside
    qint64 batch = 0;           // the batch written; 0 when nothing was new
};

enum class Source { Memory, Live, All };

// A reading as the history gives it back.
struct Reading {
    QDateTime time; // the logger's local time (live: UTC + the offset kept)
    Source source = Source::Memory;
    int conflict = 0; // memory: 0 for the first record at its time, 1… for later different ones
    bool replied = true; // live: false where no reply came
    Words words = noReadings();

    // Value i scaled as the program shows it: none for 0xFFFF or no reply.
    std::optional<double> value(int i) const;
    // The record's 28 bytes as the logger sent them (memory readings).
    QByteArray raw() const;
};

} // namespace tq::history

// A year of readings is half a million of them: a list of them grows by
// moving its memory, not by copying each one.
Q_DECLARE_TYPEINFO(tq::history::Reading, Q_RELOCATABLE_TYPE);

namespace tq::history {

struct LoggerSummary {
    Logger logger;
    qint64 memoryCount = 0;
    qint64 liveCount = 0;
    QDateTime first; // invalid when the logger has no reading yet
    QDateTime last;
    qint64 count() const { return memoryCount + liveCount; }
};

// The records kept at one stamped time of one logger.
struct Conflict {
    QDateTime stamped;
    struct Version {
        int conflict = 0;
        QByteArray raw;
        qint64 batch = 0;
        QDateTime stored; // when its batch was written (UTC)
    };
    QList<Version> versions;
};

struct VerifyResult {
    bool ok = true;
    qint64 batches = 0;  // batches checked
    qint64 badBatch = 0; // the first that does not match; 0 when all do
    QString problem;     // what is wrong with it
    QByteArray
        headHash; // the newest batch's hash: keep it elsewhere to notice batches cut off the end
};

// Where the records of a range stand in the batch chain: the newest batch
// that holds one of them, and its hash as verify() recomputes it. The chain
// from the first batch up to this one covers every record of the range.
struct ChainPosition {
    qint64 batch = 0; // 0 when the range holds no record
    QByteArray hash;
};

// What readings of a range cover: those with a reply, the live reads that
// got none, and the calendar days (the logger's) with at least one reading.
struct RangeCount {
    qint64 readings = 0;
    qint64 noReply = 0;
    qint64 days = 0;
};

// The first and the last time of the readings of a range; both invalid when
// it has none.
struct ReadingSpan {
    QDateTime first;
    QDateTime last;
};

// One curve thinned for drawing: points in time order, NaN where it breaks.
struct ThinnedSeries {
    int index = 0;
    QList<QDateTime> times;
    QList<double> values;
};

struct ThinnedCurves {
    qint64 readings = 0; // readings in the range, every one of them looked at
    QList<ThinnedSeries> series;
};

} // namespace tq::history
