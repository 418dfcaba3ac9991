/*
 * Turns the stored bytes of one record into a MemoryRecord and its words into printable numbers.
 * decode() is all or nothing: size, marker and time stamp are checked before a word is taken, and
 * a word without a reading stays empty. hundredths() relies on that and hands only words that are
 * set to signedHundredths(), whose result hundredthsText() can print.
 */
#include "core/records/MemoryRecord.h"

#include "core/records/RecordText.h"

namespace tq::records {

namespace {

constexpr int kTimeBytes = 6;
constexpr int kFirstWordByte = 8;

// Two decimal digits in one byte; nothing when a nibble is above 9.
std::optional<int> bcd(quint8 byte)
{
    // 0x59 gives 59, while 0x5A gives nothing.
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    if (high > 9 || low > 9)
        return std::nullopt;
    return high * 10 + low;
}

} // namespace

QDateTime stampedTime(const QByteArray &sixBytes)
{
    if (sixBytes.size() != kTimeBytes)
        return {};
    int f[kTimeBytes];
    for (int k = 0; k < kTimeBytes; ++k) {
        const auto v = bcd(quint8(sixBytes.at(k)));
        if (!v)
            return {};
        f[k] = *v;
    }
    const QDate date(2000 + f[0], f[1], f[2]);
    // QTime takes 0-23, 0-59, 0-59 only, so a 60th second is no time.
    const QTime time(f[3], f[4], f[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

std::optional<MemoryRecord> MemoryRecord::decode(const QByteArray &raw)
{
    if (raw.size() != kRecordBytes || quint8(raw.at(0)) != 0x5B || quint8(raw.at(1)) != 0x5D)
        return std::nullopt;
    MemoryRecord r;
    r.stamped = stampedTime(raw.mid(2, kTimeBytes));
    if (!r.stamped.isValid())
        return std::nullopt;
    r.raw = raw;
    for (int i = 0; i < kRecordWords; ++i) {
        const int at = kFirstWordByte + 2 * i;
        // The casts to quint8 keep bytes from 0x80 up from being sign-extended. Bytes 09 2E give
        // 0x092E, that is 2350 or 23.50.
        const quint16 word = quint16(quint8(raw.at(at)) << 8 | quint8(raw.at(at + 1)));
        if (word != kNoReading)
            r.words[size_t(i)] = word;
    }
    return r;
}

std::optional<qint32> MemoryRecord::hundredths(int i) const
{
    if (i < 0 || i >= kRecordWords || !words[size_t(i)])
        return std::nullopt;
    return signedHundredths(*words[size_t(i)]);
}

qint32 signedHundredths(quint16 word)
{
    // 0x30FF stays 12543; 0xFF88 is 65416 and becomes -120.
    return (word >> 8) > 0x30 ? qint32(word) - 65536 : qint32(word);
}

QString hundredthsText(qint32 hundredths)
{
    // The sign is written apart, since -5 / 100 is 0 and would lose it: -5 gives "-00.05". In 64
    // bits even the lowest qint32 can be negated.
    const qint64 magnitude = hundredths < 0 ? -qint64(hundredths) : qint64(hundredths);
    return QStringLiteral("%1%2.%3")
        .arg(hundredths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100, 2, 10, QChar(u'0'))
        .arg(magnitude % 100, 2, 10, QChar(u'0'));
}

} // namespace tq::records
