/*
 * Turns logger replies into numbers and box texts, and box texts back into register writes. The
 * register readers are layered: registerWord checks the bounds, registerValue narrows its result
 * to non-negative numbers, and readReplyValue first tests the function code. Clock bytes leave
 * through bcdText and return through bcdByte, with ClockBox as the shared index. No function keeps
 * state between calls.
 */
#include "core/device/DeviceReplies.h"

#include <QRegularExpression>

namespace tq::device {

bool isReadReply(const QByteArray &reply)
{
    return reply.size() > 1 && quint8(reply.at(1)) == 0x03;
}

std::optional<quint16> registerWord(const QByteArray &reply, int k)
{
    // Three bytes precede the data, so k = 1 reads bytes 5 and 6 and needs a reply of at least 7
    // bytes.
    const int hi = 3 + 2 * k;
    if (k < 0 || hi + 1 >= reply.size())
        return std::nullopt;
    // The quint8 casts prevent sign extension where char is signed; 0xF4 would otherwise set the
    // upper bits too. Bytes 0x01 0xF4 give 500.
    return quint16(quint8(reply.at(hi)) << 8 | quint8(reply.at(hi + 1)));
}

std::optional<int> registerValue(const QByteArray &reply, int k)
{
    const auto word = registerWord(reply, k);
    if (!word || *word >= 0x8000)
        return std::nullopt;
    return *word;
}

std::optional<int> readReplyValue(const QByteArray &reply, int k)
{
    return isReadReply(reply) ? registerValue(reply, k) : std::nullopt;
}

QString bcdText(quint8 byte)
{
    // A byte that is not BCD still gives text: 0x1A becomes "1A", which bcdByte refuses.
    return QString::number(byte, 16).toUpper();
}

std::optional<quint8> bcdByte(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    // Base 16 puts each decimal digit in its own nibble. The pattern limits the result to 0x99, so
    // it fits the byte.
    return quint8(t.toUInt(nullptr, 16));
}

QList<std::pair<ClockBox, QString>> clockBoxTexts(const QByteArray &reply, bool withWeekday)
{
    // Reply bytes 3-10 are the block in register order: minute, second, day,
    // hour, day of the week, month, the century (not shown) and the year.
    static constexpr std::pair<int, ClockBox> kLayout[] = {
        {3, Minute}, {4, Second}, {5, Day}, {6, Hour}, {7, Weekday}, {8, Month}, {10, Year}};
    QList<std::pair<ClockBox, QString>> out;
    if (!isReadReply(reply))
        return out;
    for (const auto &[at, box] : kLayout) {
        // Offsets in kLayout ascend, so the first one past the end finishes the loop. A 7-byte
        // reply fills minute, second, day and hour.
        if (at >= reply.size())
            break;
        if (box == Weekday && !withWeekday)
            continue;
        out.append({box, bcdText(quint8(reply.at(at)))});
    }
    return out;
}

std::array<QString, kClockBoxes> clockTextsAt(const QDateTime &at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    // Qt counts Monday = 1 .. Sunday = 7; the logger counts Sunday = 1.
    const int weekday = d.dayOfWeek() % 7 + 1;
    // The order must follow the ClockBox enumerators, because callers index the array by them.
    return {QString::number(t.second()),     QString::number(t.minute()),
            QString::number(t.hour()),       QString::number(weekday),
            QString::number(d.day()),        QString::number(d.month()),
            QString::number(d.year() - 2000)};
}

std::optional<std::array<BlockWrite, 4>>
clockBlockWrites(quint8 first, const std::array<QString, kClockBoxes> &boxes, ClockBox *badBox)
{
    static constexpr ClockBox kWriteOrder[] = {Year, Weekday, Month, Day, Hour, Minute, Second};
    std::array<quint8, kClockBoxes> b{};
    // Every box is converted before any write is built, so a bad box never yields a partial block.
    for (ClockBox box : kWriteOrder) {
        const auto v = bcdByte(boxes[box]);
        if (!v) {
            if (badBox)
                *badBox = box;
            return std::nullopt;
        }
        b[box] = *v;
    }
    // The fourth register carries the century, always 20.
    return std::array<BlockWrite, 4>{BlockWrite{quint8(first + 3), 0x20, b[Year]},
                                     BlockWrite{quint8(first + 2), b[Weekday], b[Month]},
                                     BlockWrite{quint8(first + 1), b[Day], b[Hour]},
                                     BlockWrite{first, b[Minute], b[Second]}};
}

QString clockBoxCaption(ClockBox box)
{
    switch (box) {
    case Second:
        return QStringLiteral("秒");
    case Minute:
        return QStringLiteral("分");
    case Hour:
        return QStringLiteral("时");
    case Weekday:
        return QStringLiteral("星期");
    case Day:
        return QStringLiteral("日");
    case Month:
        return QStringLiteral("月");
    case Year:
        return QStringLiteral("年");
    // The count is no box and falls through to the empty caption.
    case kClockBoxes:
        break;
    }
    return QString();
}

} // namespace tq::device
