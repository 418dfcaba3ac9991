#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// Decoding of the logger's configuration replies and the texts of the
// configuration boxes. Nothing here touches a widget or the port.
namespace tq::device {

// A normal read-registers reply: byte 1 is function code 3. An exception
// reply (0x83) or no reply is not.
bool isReadReply(const QByteArray &reply);

// Register k of a read reply (bytes 3 + 2k and 4 + 2k). The logger's values
// are taken as signed 16-bit numbers, so a high byte of 0x80 or more gives
// nothing, as does a reply too short to hold both bytes.
std::optional<int> registerValue(const QByteArray &reply, int k);

// Register k of a read reply as registerValue reads it; nothing for any
// other reply.
std::optional<int> readReplyValue(const QByteArray &reply, int k);

// Register k as an unsigned 16-bit number (a byte address, say); nothing when
// the reply is too short to hold both bytes.
std::optional<quint16> registerWord(const QByteArray &reply, int k);

// A BCD byte as its hexadecimal digits without a leading zero: 0x05 -> "5",
// 0x30 -> "30". For BCD these are the decimal digits.
QString bcdText(quint8 byte);

// A box's text taken back as a BCD byte: one or two decimal digits read as
// hexadecimal ("24" -> 0x24). Anything else gives nothing.
std::optional<quint8> bcdByte(const QString &text);

// The clock boxes txtTime(0..6): second, minute, hour, day of the week,
// day of the month, month, year within the century.
enum ClockBox { Second, Minute, Hour, Weekday, Day, Month, Year, kClockBoxes };

// What a clock-block read reply puts into the boxes: (box, text) in reply
// order, for the bytes that arrived. The start-of-recording time leaves the
// day of the week alone (withWeekday false). Empty unless isReadReply.
QList<std::pair<ClockBox, QString>> clockBoxTexts(const QByteArray &reply, bool withWeekday);

// The boxes filled from a date and time: decimal without leading zeros,
// Sunday = 1 to Saturday = 7, the year less 2000.
std::array<QString, kClockBoxes> clockTextsAt(const QDateTime &at);

// One register write of a clock block: address low byte and value bytes.
struct BlockWrite {
    quint8 reg;
    quint8 high;
    quint8 low;
    bool operator==(const BlockWrite &) const = default;
};

// The four writes of a clock block at first..first+3, highest register
// first: (0x20, year), (weekday, month), (day, hour), (minute, second).
// Nothing when a box does not hold one or two decimal digits; *badBox then
// names the first such box in the order of the writes.
std::optional<std::array<BlockWrite, 4>>
clockBlockWrites(quint8 first, const std::array<QString, kClockBoxes> &boxes,
                 ClockBox *badBox = nullptr);

// The caption of a clock box, as the operator sees it ("年", "月", ...).
QString clockBoxCaption(ClockBox box);

} // namespace tq::device
