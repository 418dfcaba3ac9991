/*
 * Turns the bytes of a live reply into the texts of the value boxes: two bytes make a raw
 * register, which becomes signed hundredths and then padded text.
 */
#include "core/live/LiveValues.h"

#include <cstdlib>

namespace tq::live {

int hundredths(quint16 raw)
{
    if (raw == kNoReading)
        return 0;
    // 40001 gives -25535 and 65534 gives -2, while 40000 stays positive.
    if (raw > 40000)
        return int(raw) - 65536;
    return raw;
}

QString valueText(int hundredths)
{
    const int a = std::abs(hundredths);
    // Padding to two digits keeps whole.size() - 2 from going below zero.
    const QString whole = QString::number(a / 100).rightJustified(2, u'0');
    const QString sign = hundredths < 0 ? QStringLiteral("-") : QString();
    return sign + whole.left(whole.size() - 2) + u' ' + whole.right(2) + u'.' +
           QString::number(a % 100).rightJustified(2, u'0');
}

QStringList replyValueTexts(const QByteArray &reply, int maxLength)
{
    QStringList texts;
    if (reply.size() < 6)
        return texts;
    for (int k = 0; k < maxLength && k < kValueBoxes; ++k) {
        // Box k takes bytes 3 + 2k and 4 + 2k, high byte first, so a 6-byte reply fills only box
        // 0.
        if (4 + 2 * k >= reply.size())
            break;
        const quint16 raw = quint16(quint8(reply.at(3 + 2 * k)) << 8 | quint8(reply.at(4 + 2 * k)));
        texts.append(raw == kNoReading ? kNoReadingText : valueText(hundredths(raw)));
    }
    return texts;
}

} // namespace tq::live
