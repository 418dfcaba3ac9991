/*
 * Converts between a record's 28 raw bytes and what stands for them, a count of seconds since 2000
 * and ten words. wordsOf() is the strict way in: it accepts only bytes that compose() gives back
 * unchanged, so the raw bytes need not be kept. Wall times are counted as if they were UTC, so no
 * hour is skipped or repeated.
 */
#include "core/history/RecordBytes.h"

namespace tq::history::recordbytes {

namespace {
// 2000-01-01 00:00:00 in seconds since 1970.
constexpr qint64 kEpochSeconds = 946684800;

quint8 bcd(int value)
{
    // One decimal digit per half byte: 59 becomes 0x59. Only 0 to 99 fit.
    return quint8((value / 10) << 4 | (value % 10));
}
} // namespace

qint64 stampedSeconds(const QDateTime &stamped)
{
    // 2000-01-02 00:00:00 gives 86400, whatever zone the argument carries.
    return QDateTime(stamped.date(), stamped.time(), Qt::UTC).toSecsSinceEpoch() - kEpochSeconds;
}

QDateTime stampedTime(qint64 seconds)
{
    return QDateTime::fromMSecsSinceEpoch(stampedMs(seconds), Qt::UTC);
}

qint64 stampedMs(qint64 seconds)
{
    return (seconds + kEpochSeconds) * 1000;
}

std::optional<Words> wordsOf(const QByteArray &raw, const QDateTime &stamped, qint64 *seconds,
                             QString *why)
{
    const auto refuse = [why](const QString &text) {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (raw.size() != kRecordBytes)
        return refuse(
            QStringLiteral("长度为 %1 字节，应为 %2 字节").arg(raw.size()).arg(kRecordBytes));
    if (quint8(raw.at(0)) != 0x5B || quint8(raw.at(1)) != 0x5D)
        return refuse(QStringLiteral("不以 5B 5D 开头"));
    // The record has one BCD byte for the year, so only the years 2000 to 2099 can be told apart.
    if (!stamped.isValid() || stamped.date().year() < 2000 || stamped.date().year() > 2099)
        return refuse(QStringLiteral("记录时间无效"));
    const QDate d = stamped.date();
    const QTime t = stamped.time();
    const int fields[] = {d.year() - 2000, d.month(), d.day(), t.hour(), t.minute(), t.second()};
    for (int k = 0; k < 6; ++k) {
        // Comparing the encoded bytes also refuses those that are not BCD, such as 0x1A. For
        // 2024-03-09 the first three must be 24 03 09.
        if (quint8(raw.at(kTimeOffset + k)) != bcd(fields[k]))
            return refuse(QStringLiteral("时间字节与记录时间 %1 不符")
                              .arg(stamped.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    // The time is kept in whole seconds, so milliseconds would be lost when it is rebuilt.
    if (t.msec() != 0)
        return refuse(QStringLiteral("记录时间带有毫秒"));
    if (seconds)
        *seconds = QDateTime(d, t, Qt::UTC).toSecsSinceEpoch() - kEpochSeconds;
    // The length check above leaves exactly 20 bytes from here, so all ten words are filled.
    return wordsFromBytes(QByteArrayView(raw).sliced(kWordsOffset));
}

QByteArray compose(qint64 seconds, const Words &words)
{
    const QDateTime t = stampedTime(seconds);
    QByteArray raw;
    raw.reserve(kRecordBytes);
    raw.append(char(0x5B)).append(char(0x5D));
    for (int v : {t.date().year() - 2000, t.date().month(), t.date().day(), t.time().hour(),
                  t.time().minute(), t.time().second()})
        raw.append(char(bcd(v)));
    raw.append(wordBytes(words));
    return raw;
}

QByteArray wordBytes(const Words &words)
{
    QByteArray bytes(2 * kWords, Qt::Uninitialized);
    for (int i = 0; i < kWords; ++i) {
        bytes[2 * i] = char(words[i] >> 8);
        bytes[2 * i + 1] = char(words[i] & 0xFF);
    }
    return bytes;
}

Words wordsFromBytes(QByteArrayView bytes)
{
    // Words beyond the end of the bytes keep 0xFFFF, and an odd last byte is ignored: 5 bytes give
    // two words and eight missing ones.
    Words words = noReadings();
    for (int i = 0; i < kWords && 2 * i + 1 < bytes.size(); ++i)
        words[i] = quint16(quint8(bytes.at(2 * i)) << 8 | quint8(bytes.at(2 * i + 1)));
    return words;
}

} // namespace tq::history::recordbytes
