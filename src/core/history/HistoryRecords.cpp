/*
 * Converts what was read from a logger into the history's own types. Downloaded records keep their
 * stamped time and raw bytes, either from a ready list or picked from the data text by
 * records::readRecords(); a live reply frame is decoded register by register into a LiveReading.
 */
#include "core/history/HistoryRecords.h"

#include "core/records/RecordReading.h"

namespace tq::history {

namespace {
// A read reply: station, function, byte count, the registers, two CRC bytes.
constexpr int kReplyHeader = 3;
} // namespace

QList<MemoryRecord> toHistoryRecords(const QList<records::MemoryRecord> &records)
{
    QList<MemoryRecord> out;
    out.reserve(records.size());
    for (const records::MemoryRecord &r : records)
        out.append({r.stamped, r.raw});
    return out;
}

QList<MemoryRecord> processedRecords(QStringView raw, qint64 limit)
{
    const records::RecordReading reading = records::readRecords(raw);
    QList<MemoryRecord> out;
    for (qsizetype j = 0; j < reading.places.size(); ++j) {
        // The limit counts places, not records taken: with a limit of 10 and two of those places
        // skipped, eight records come out.
        if (limit > 0 && j >= limit)
            break;
        const records::RecordReading::Place &place = reading.places.at(j);
        if (place.outcome != records::RecordReading::Outcome::Taken || place.record < 0)
            continue;
        const records::MemoryRecord &r = reading.records.at(place.record);
        out.append({r.stamped, r.raw});
    }
    return out;
}

LiveReading liveReadingOf(const QByteArray &replyFrame, const QDateTime &time)
{
    LiveReading reading;
    reading.time = time;
    // An exception reply (function | 0x80) carries no registers.
    reading.replied = replyFrame.size() >= kReplyHeader + 2 && !(quint8(replyFrame.at(1)) & 0x80);
    if (!reading.replied)
        return reading;
    const int count = quint8(replyFrame.at(2));
    // Stops at the byte count or at the end of a shorter frame, whichever comes first. With a
    // count of 20, end is 23, and k = 9 reads bytes 21 and 22, high byte first.
    const qsizetype end = qMin<qsizetype>(kReplyHeader + count, replyFrame.size());
    for (int k = 0; k < kWords; ++k) {
        const qsizetype at = kReplyHeader + 2 * k;
        if (at + 1 >= end)
            break;
        reading.words[k] = quint16(quint8(replyFrame.at(at)) << 8 | quint8(replyFrame.at(at + 1)));
    }
    return reading;
}

} // namespace tq::history
