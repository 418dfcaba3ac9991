/*
 * Both echoes turn bytes into digits through appendByte and differ only in the side the blank
 * goes.
 */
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

QString replyEcho(const QByteArray &reply)
{
    QString out;
    out.reserve(reply.size() * 3);
    for (char c : reply) {
        out.append(QLatin1Char(' '));
        appendByte(out, quint8(c));
    }
    return out;
}

QString replyDataHex(const QByteArray &reply)
{
    // Five bytes are the header and the CRC alone, with no data between.
    if (reply.size() < 6)
        return {};
    // Drops three bytes in front and two behind: a 7-byte reply leaves indices 3 and 4.
    return replyEcho(reply.mid(3, reply.size() - 5));
}

QString requestEcho(const QByteArray &frame)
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
