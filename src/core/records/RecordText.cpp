/*
 * Converts between the bytes of the record memory, the text forms they are kept in and what the
 * operator reads. The functions share no state and need no order of calls. Page and record numbers
 * count from 1 but addresses from 0, hence the + 1 and - 1 in the sums. gapText sets the form of a
 * gap mark, which findGap and through it fillGap search for; isGapField repeats its prefix, so the
 * two must change together.
 */
#include "core/records/RecordText.h"

#include "core/link/Crc16.h"
#include "core/link/NumberText.h"
#include "core/records/MemoryRecord.h"

#include <algorithm>
#include <cmath>

namespace tq::records {

// 399.9 is floored to 399 and gives 399 / 200 + 1 = 2 pages; 400 gives 3.
std::optional<qint64> pagesFromPointer(const QString &pointerText)
{
    const auto pointer = number::parse(pointerText);
    if (!pointer)
        return std::nullopt;
    // A pointer is a byte address; anything beyond 32 bits is not one.
    const auto whole = number::round(*pointer, number::Rounding::Floor);
    if (!whole || *whole < -2147483648LL || *whole > 2147483647LL)
        return std::nullopt;
    return *whole / kPageBytes + 1; // C++ division truncates, like the integer division
}

qint64 pagesFromPointer(quint16 pointer)
{
    return pointer / kPageBytes + 1;
}

namespace {
std::optional<qint64> hexPiece(const QString &piece)
{
    if (piece.isEmpty() || piece.size() > 8)
        return std::nullopt;
    for (QChar c : piece) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return std::nullopt;
    }
    return piece.toLongLong(nullptr, 16);
}
} // namespace

QString recordLine(const QString &recordData)
{
    if (recordData.isEmpty())
        return {};
    // The text starts with a blank, so piece k (k >= 1) is record byte k - 1.
    const QStringList piece = recordData.split(QLatin1Char(' '));
    const qsizetype H = piece.size() - 1;
    if (H < 13 || piece[1] != QLatin1String("5B") || piece[2] != QLatin1String("5D"))
        return {};

    QString line = piece[3] + QStringLiteral("年") + piece[4] + QStringLiteral("月") + piece[5] +
                   QStringLiteral("日") + piece[6] + QStringLiteral("时") + piece[7] +
                   QStringLiteral("分") + piece[8] + QStringLiteral("秒：");
    // The values start behind 2 marker and 6 time bytes. A full record of 28 bytes leaves 20, so
    // ten words are read and the check on H ends the loop before 39.
    for (qsizetype i = 9; i <= 39; i += 2) {
        if (i > H)
            break;
        // A piece of more than one byte is no part of a stored word.
        const auto high = hexPiece(piece[i]);
        if (!high || *high > 0xFF)
            break;
        if (i == H) // a high byte without its low byte: the record is incomplete
            return {};
        const auto low = hexPiece(piece[i + 1]);
        if (!low || *low > 0xFF)
            break;
        // High byte first: 09 C4 is 9 * 256 + 196 = 2500, shown as 25.00. FFFF is tested before
        // the sign is applied, or a missing reading would appear as a value.
        const quint16 word = quint16(*high * 256 + *low);
        line += word == kNoReading ? QStringLiteral("--") : hundredthsText(signedHundredths(word));
        line += QStringLiteral("  ");
    }
    return line;
}

QString gapText(qint64 address, int bytes)
{
    return QStringLiteral(" [GAP:%1+%2]").arg(address).arg(bytes);
}

bool isGapField(QStringView field)
{
    return field.startsWith(u"[GAP:");
}

std::optional<std::pair<qsizetype, qsizetype>> findGap(QStringView dataText, qint64 address,
                                                       int bytes)
{
    const QString mark = gapText(address, bytes).mid(1);
    // The mark must stand alone between blanks or text ends; a match with other characters
    // attached is passed over and the search goes on one character later.
    for (qsizetype at = dataText.indexOf(mark); at >= 0; at = dataText.indexOf(mark, at + 1)) {
        const qsizetype end = at + mark.size();
        const bool alone = (at == 0 || dataText.at(at - 1) == u' ') &&
                           (end == dataText.size() || dataText.at(end) == u' ');
        if (alone)
            return std::pair{at, mark.size()};
    }
    return std::nullopt;
}

std::optional<QString> fillGap(const QString &dataText, qint64 address, int bytes,
                               const QString &blockText)
{
    const auto gap = findGap(dataText, address, bytes);
    if (!gap)
        return std::nullopt;
    // The mark's blank stays, so the block's own leading blank goes.
    QString filled = dataText;
    filled.replace(gap->first, gap->second,
                   blockText.startsWith(u' ') ? blockText.mid(1) : blockText);
    return filled;
}

QList<qint64> recordsOnPages(const QList<qint64> &pages, qint64 recordCount)
{
    QList<qint64> out;
    for (qint64 page : pages) {
        if (page < 1)
            continue;
        // Page 1 holds bytes 0 to 199 and page 2 bytes 200 to 399, which gives records 1 to 8 and
        // 8 to 15: record 8 spans bytes 196 to 223 and lies on both.
        const qint64 first = (page - 1) * kPageBytes / kRecordBytes + 1;
        qint64 last = (page * kPageBytes - 1) / kRecordBytes + 1;
        if (recordCount > 0)
            last = qMin(last, recordCount);
        for (qint64 r = first; r <= last; ++r) {
            if (out.isEmpty() || out.last() < r)
                out.append(r);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

ReplyKind judgeReply(const QByteArray &reply)
{
    if (reply.isEmpty())
        return ReplyKind::Empty;
    if (reply.size() < 5 || !crcMatches(reply))
        return ReplyKind::Damaged;
    const quint8 function = quint8(reply[1]);
    if ((function & 0x80) && reply.size() == 5)
        return ReplyKind::Exception;
    // The unsigned cast matters for a full page: its byte count of 200 would be negative as a
    // signed char. The whole reply is then 5 + 200 = 205 bytes.
    if (function == 0x04 && reply.size() == 5 + quint8(reply[2]))
        return ReplyKind::Good;
    return ReplyKind::Damaged;
}

QByteArray fileItem(const QString &text)
{
    QString t = text;
    // Brought to LF first, so that a CR LF already in the text does not become CR CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return '"' + t.toUtf8() + "\"\r\n";
}

QString plainDecimal(double value)
{
    // Whole values below 1e15 are exact in a double and fit qint64; the rest keep 15 significant
    // digits.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString numberRanges(const QList<qint64> &sorted)
{
    QStringList parts;
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        if (j == i)
            parts.append(QString::number(sorted[i]));
        else
            parts.append(QStringLiteral("%1～%2").arg(sorted[i]).arg(sorted[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral("、"));
}

// One marker in place is enough, so a chance 5B 5D among the values does not reject the block. At
// address 200, offset 24 fits, as 224 = 8 * 28. The block from address 0 has its markers at
// offsets 0, 28 and so on, and 200 leaves a remainder of 4, so none of those fit.
bool markersInPlace(const QByteArray &data, qint64 address)
{
    bool any = false;
    for (qsizetype i = 0; i + 1 < data.size(); ++i) {
        if (quint8(data[i]) != 0x5B || quint8(data[i + 1]) != 0x5D)
            continue;
        if ((address + i) % kRecordBytes == 0)
            return true;
        any = true;
    }
    return !any;
}

} // namespace tq::records
