#pragma once

#include <QByteArray>
#include <QtGlobal>

// Request frames as the logger expects them: address, function code, two
// big-endian 16-bit fields, optional data, and the CRC (low byte first).
namespace tq::frame {

// The 8-byte frame of every single request: bytes 0-5 as given, then the CRC.
QByteArray build(quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 b4, quint8 b5);

// Read registers (function 3, 4, or whatever the live reading asks for).
QByteArray read(quint8 device, quint8 function, quint16 reg, quint16 count);

// Function 6 with the register address and the value given as byte pairs.
QByteArray writeRegister(quint8 device, quint8 regH, quint8 regL, quint8 valueH, quint8 valueL);

// Function 5: FF 00 switches the coil on, 00 00 off.
QByteArray writeCoil(quint8 device, quint8 coilH, quint8 coilL, bool on);

// Function 16: the register count is data.size() / 2 (data must be even
// and at most 254 bytes, so that the byte count fits its byte).
QByteArray writeRegisters(quint8 device, quint16 start, const QByteArray &data);

} // namespace tq::frame
