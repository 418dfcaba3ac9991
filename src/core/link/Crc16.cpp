#include "core/link/Crc16.h"

namespace tq {

CrcBytes Crc16(const QByteArray &cmdstring, int j)
{
    quint16 reg = 0xFFFF;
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

void appendCrc(QByteArray &frame)
{
    const CrcBytes crc = Crc16(frame, int(frame.size()) - 1);
    frame.append(char(crc.CrcL)); // low byte first on the wire
    frame.append(char(crc.CrcH));
}

bool crcMatches(const QByteArray &message)
{
    if (message.size() < 2)
        return false;
    const int u = int(message.size()) - 1;
    const CrcBytes crc = Crc16(message, u - 2);
    return quint8(message[u]) == crc.CrcH && quint8(message[u - 1]) == crc.CrcL;
}

} // namespace tq
