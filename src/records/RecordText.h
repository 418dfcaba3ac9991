#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The texts of the record store: page counts, the decoded record line, the
// judgement of a record-memory reply and the lines of page.txt and data.txt.
// Nothing here touches a widget or the port.
namespace tq::records {

constexpr int kPageBytes = 200;     // one page = 100 registers
constexpr int kPageRegisters = 100;
constexpr int kRecordBytes = 28;    // one stored record = 14 registers
constexpr int kRecordRegisters = 14;
constexpr qint64 kLastByteAddress = 65535; // the request has 16 address bits

// Pages a download must fetch for the pointer text: Int(pointer) \ 200 + 1.
// Nothing when the text is not a number (an empty box included).
std::optional<qint64> pagesFromPointer(const QString &pointerText);

// The readable line of one record text (" 5B 5D 15 07 ..."): the six time
// fields with their unit words, then every value / 100 as "#00.00" and two
// blanks. The empty text when the record cannot be decoded.
QString DoneData(const QString &RecData);

// What a function-4 reply of the record memory is worth.
enum class ReplyKind {
    Good,      // complete, CRC right: its data can be used
    Empty,     // nothing arrived
    Exception, // the logger refused the request (function code | 0x80)
    Damaged,   // CRC wrong, or shorter or longer than its byte count says
};
ReplyKind judgeReply(const QByteArray &reply);

// One line of page.txt (or one snapshot of data.txt): the text in double
// quotes and CR LF. Line breaks of the text are written as CR LF.
QByteArray fileItem(const QString &text);

// A number as plain decimal text: whole numbers without a decimal point.
QString plainDecimal(double value);

// Numbers as the operator reads them in a message: "3、7～9、12".
QString numberRanges(const QList<qint64> &sorted);

} // namespace tq::records
