#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tq::live {

// The number of value boxes on the tab "实时采集": five panels of two.
constexpr int kValueBoxes = 10;

// The register value of a channel without a reading, and how a value box
// shows it: never as a number.
constexpr quint16 kNoReading = 0xFFFF;
inline const QString kNoReadingText = QStringLiteral("--.--");

// A live register in hundredths of a unit: 40001-65534 are negative
// (raw - 65536), the rest is used as it stands. kNoReading is no value at
// all; callers test for it first (here it gives 0).
int hundredths(quint16 raw);

// A value in hundredths with the picture "# 00.00": the minus sign first,
// integer digits beyond the two forced ones ahead of the blank.
// 2345 -> " 23.45", 40000 -> "4 00.00", -500 -> "- 05.00".
QString valueText(int hundredths);

// The texts of the value boxes that a reply fills, box k at index k.
// Values are read by position only; the list ends at the first value whose
// two bytes did not arrive, after maxLength values, or after the last box.
// A channel without a reading is kNoReadingText. A reply shorter than 6
// bytes fills nothing.
QStringList replyValueTexts(const QByteArray &reply, int maxLength);

// The four request boxes of the live reading, as read before each request.
struct Request {
    quint8 device = 0;
    quint8 function = 0;
    quint8 start = 1; // first register counted from 1
    quint8 count = 0;
};

// A box of the request that does not hold a usable number.
struct BadBox {
    QString caption;
    QString expected;
};

// Each text is rounded down to a whole number; all must lie in 0-255 and the
// start address in 1-255. Returns the first bad box when one is unusable.
std::optional<Request> parseRequest(const QString &device, const QString &function,
                                    const QString &start, const QString &count,
                                    BadBox *bad = nullptr);

// The interval of the cycle in milliseconds: a whole number 1-65535.
std::optional<int> parseInterval(const QString &text);

} // namespace tq::live
