#include "core/link/Hex.h"

namespace tq {

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";

void appendByte(QString &out, quint8 b)
{
    out.append(QLatin1Char(kDigits[b >> 4]));
    out.append(QLatin1Char(kDigits[b & 0x0F]));
}
} // namespace

QString FormatHex(quint8 bb)
{
    QString out;
    appendByte(out, bb);
    return out;
}

QString ShowHex(const QByteArray &inx)
{
    QString out;
    out.reserve(inx.size() * 3);
    for (char c : inx) {
        out.append(QLatin1Char(' '));
        appendByte(out, quint8(c));
    }
    return out;
}

QString ShowModbusDateHex(const QByteArray &inx)
{
    if (inx.size() < 6)
        return {};
    return ShowHex(inx.mid(3, inx.size() - 5));
}

QString CommandEcho(const QByteArray &frame)
{
    QString out;
    out.reserve(frame.size() * 3);
    for (char c : frame) {
        appendByte(out, quint8(c));
        out.append(QLatin1Char(' '));
    }
    return out;
}

} // namespace tq
