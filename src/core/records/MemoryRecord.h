#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

namespace tq::records {

// A stored record holds its marker, six time bytes and ten 16-bit words.
constexpr int kRecordWords = 10;
// The word the logger stores for a channel that has no reading.
constexpr quint16 kNoReading = 0xFFFF;

// One record of the logger's memory as it stored it: nothing added, nothing
// guessed. Everything that shows or keeps a record starts from this.
struct MemoryRecord {
    // The time the logger stamped, as UTC: its clock knows no zone and no
    // daylight saving.
    QDateTime stamped;
    // Its 28 bytes as stored, marker first.
    QByteArray raw;
    // Word i, high byte first; nothing where the logger stored FFFF.
    std::array<std::optional<quint16>, kRecordWords> words;

    // The record in 28 bytes: the marker 5B 5D, six BCD bytes that are a
    // date and time that exists (year 00-99 of this century), ten words.
    // Nothing for anything else.
    static std::optional<MemoryRecord> decode(const QByteArray &raw);

    // Value i in hundredths of ℃ or %RH; nothing where there is no reading
    // (or no value i).
    std::optional<qint32> hundredths(int i) const;
};

// A stored word in hundredths: a word whose high byte is above 0x30
// (0x3100-0xFFFE) is negative, in two's complement. FFFF is no reading and
// never reaches this.
qint32 signedHundredths(quint16 word);

// Hundredths as "00.00": at least two integer digits and two decimals
// ("05.30", "-01.20", "125.43"), exact, with no float in between.
QString hundredthsText(qint32 hundredths);

// The time of six BCD bytes (year within the century, month, day, hour,
// minute, second); invalid when a byte is no BCD number or the date or time
// does not exist.
QDateTime stampedTime(const QByteArray &sixBytes);

} // namespace tq::records
