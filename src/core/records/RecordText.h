#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The texts of the record store: page counts, the decoded record line, the
// judgement of a record-memory reply and the lines of page.txt and data.txt.
// Nothing here touches a widget or the port.
namespace tq::records {

constexpr int kPageBytes = 200; // one page = 100 registers
constexpr int kPageRegisters = 100;
constexpr int kRecordBytes = 28; // one stored record = 14 registers
constexpr int kRecordRegisters = 14;
constexpr qint64 kLastByteAddress = 65535; // the request has 16 address bits

// Pages a download must fetch for the pointer text: the pointer rounded down,
// divided by the 200 bytes of a page without the remainder, plus one.
// Nothing when the text is not a number (an empty box included).
std::optional<qint64> pagesFromPointer(const QString &pointerText);
// The same for a pointer as the logger gives it.
qint64 pagesFromPointer(quint16 pointer);

// The readable line of one record text (" 5B 5D 15 07 ..."): the six time
// fields with their unit words, then every value as "#00.00" (words from
// 0x3100 negative) and two blanks, "--" for a missing reading (FFFF). The
// empty text when the record cannot be decoded.
QString recordLine(const QString &recordData);

// The mark that stands in the data text for a block of the record memory
// that could not be read: " [GAP:200+200]" for the 200 bytes from address
// 200. It keeps the block's place, so that the bytes on either side are never
// taken for one record, and it names the block, so that a later read of the
// same block can take its place. Like a data text it starts with a blank.
QString gapText(qint64 address, int bytes);
// Whether a field of a data text (a blank-separated part) is a gap mark.
bool isGapField(QStringView field);
// Where the gap mark of the block stands in a data text (at its "[", a
// trimmed text may start with it), and its length; nothing when it is absent.
std::optional<std::pair<qsizetype, qsizetype>> findGap(QStringView dataText, qint64 address,
                                                       int bytes);
// The data text with that gap mark replaced by the block's data text;
// nothing when it holds no such mark.
std::optional<QString> fillGap(const QString &dataText, qint64 address, int bytes,
                               const QString &blockText);
// Pages counted from 1 as the records (counted from 1, 28 bytes each from
// address 0) that have a byte on them, up to the record count when it is
// above 0.
QList<qint64> recordsOnPages(const QList<qint64> &pages, qint64 recordCount);

// What a function-4 reply of the record memory is worth.
enum class ReplyKind {
    Good,      // complete, CRC right: its data can be used
    Empty,     // nothing arrived
    Exception, // the logger refused the request (function code | 0x80)
    Damaged,   // CRC wrong, or shorter or longer than its byte count says
};
ReplyKind judgeReply(const QByteArray &reply);

// Whether data read at the byte address can be the memory there: records are
// 28 bytes from address 0, so their marker bytes 5B 5D fall where
// (address + offset) is a multiple of 28. Data with markers, none of them
// there, is another block's (the reply to the read before, 200 bytes
// earlier, has them 4 bytes off). Data without markers (unwritten memory)
// cannot tell and passes.
bool markersInPlace(const QByteArray &data, qint64 address);

// One line of page.txt (or one snapshot of data.txt): the text in double
// quotes and CR LF. Line breaks of the text are written as CR LF.
QByteArray fileItem(const QString &text);

// A number as plain decimal text: whole numbers without a decimal point.
QString plainDecimal(double value);

// Numbers as the operator reads them in a message: "3、7～9、12".
QString numberRanges(const QList<qint64> &sorted);

} // namespace tq::records
