/*
 * Each request is laid down byte by byte and closed by appendCrc, which must come last because it
 * sums everything in the array by then. The fixed-length requests share build; the register block
 * varies in length and assembles its own.
 */
#include "core/link/Frame.h"

#include "core/link/Crc16.h"

namespace tq::frame {

QByteArray build(quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 b4, quint8 b5)
{
    QByteArray f;
    f.reserve(8);
    for (quint8 b : {b0, b1, b2, b3, b4, b5})
        f.append(char(b));
    appendCrc(f);
    return f;
}

QByteArray read(quint8 device, quint8 function, quint16 reg, quint16 count)
{
    // Register 0x0021 with count 2 becomes 00 21 00 02.
    return build(device, function, reg >> 8, reg & 0xFF, count >> 8, count & 0xFF);
}

QByteArray writeRegister(quint8 device, quint8 regH, quint8 regL, quint8 valueH, quint8 valueL)
{
    return build(device, 0x06, regH, regL, valueH, valueL);
}

QByteArray writeCoil(quint8 device, quint8 coilH, quint8 coilL, bool on)
{
    return build(device, 0x05, coilH, coilL, on ? 0xFF : 0x00, 0x00);
}

QByteArray writeRegisters(quint8 device, quint16 start, const QByteArray &data)
{
    Q_ASSERT(data.size() % 2 == 0 && data.size() <= 254);
    const quint16 count = quint16(data.size() / 2);
    QByteArray f;
    // Seven bytes of header, the data, two of CRC.
    f.reserve(9 + data.size());
    for (quint8 b : {device, quint8(0x10), quint8(start >> 8), quint8(start & 0xFF),
                     quint8(count >> 8), quint8(count & 0xFF), quint8(data.size())})
        f.append(char(b));
    f.append(data);
    appendCrc(f);
    return f;
}

} // namespace tq::frame
