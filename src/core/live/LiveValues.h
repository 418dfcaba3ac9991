#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// What one live read asks for: count registers from register start (counted
// from 1) of the logger at device, with function.
struct Request {
    quint8 device = 0;
    quint8 function = 0;
    quint8 start = 1; // first register counted from 1
    quint8 count = 0;
};

} // namespace tq::live
