#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tq {

// The two bytes of a CRC-16/MODBUS result.
struct CrcBytes {
    quint8 CrcL = 0xFF;
    quint8 CrcH = 0xFF;
    bool operator==(const CrcBytes &) const = default;
};

// CRC-16/MODBUS over the bytes at indices 0..j inclusive; j below 0 covers
// nothing and gives FF FF. Indices past the end of the array are not read.
CrcBytes Crc16(const QByteArray &cmdstring, int j);

// Appends the CRC of the whole frame. On the wire the low byte goes first.
void appendCrc(QByteArray &frame);

// The CRC a frame carries in its last two bytes; FF FF for a frame shorter
// than two bytes.
CrcBytes frameCrc(const QByteArray &frame);

// True when the last two bytes are the CRC of everything before them.
bool crcMatches(const QByteArray &message);

} // namespace tq
