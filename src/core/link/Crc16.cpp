/*
 * The CRC is worked out bit by bit with the register shifting right; appending and checking share
 * Crc16, so both agree.
 */
#include "core/link/Crc16.h"

namespace tq {

CrcBytes Crc16(const QByteArray &cmdstring, int j)
{
    quint16 reg = 0xFFFF;
    // An empty array gives -1 here, and the loop is skipped.
    const int last = qMin(j, int(cmdstring.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        reg ^= quint8(cmdstring[i]);
        for (int bit = 0; bit < 8; ++bit) {
            const bool lsb = reg & 1u;
            reg >>= 1;
            if (lsb)
                reg ^= 0xA001;
        }
    }
    return {quint8(reg & 0xFF), quint8(reg >> 8)};
}

// On the wire the low byte of the CRC goes first.

void appendCrc(QByteArray &frame)
{
    const CrcBytes crc = Crc16(frame, int(frame.size()) - 1);
    frame.append(char(crc.CrcL));
    frame.append(char(crc.CrcH));
}

CrcBytes frameCrc(const QByteArray &frame)
{
    if (frame.size() < 2)
        return {};
    return {quint8(frame[frame.size() - 2]), quint8(frame[frame.size() - 1])};
}

bool crcMatches(const QByteArray &message)
{
    // An 8-byte message is summed over indices 0 to 5; one of two bytes matches only FF FF.
    return message.size() >= 2 && frameCrc(message) == Crc16(message, int(message.size()) - 3);
}

} // namespace tq
