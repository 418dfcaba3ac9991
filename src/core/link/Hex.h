#pragma once

#include <QByteArray>
#include <QString>

namespace tq {

// One byte as two upper-case hexadecimal digits: "0A", "FF".
QString FormatHex(quint8 bb);

// Reply echo: a blank before each byte, none at the end (" 02 03 02").
QString ShowHex(const QByteArray &inx);

// The data bytes of a register-read reply (without address, function code,
// byte count and CRC) as ShowHex renders them; empty for fewer than 6 bytes.
QString ShowModbusDateHex(const QByteArray &inx);

// Command echo: each byte followed by a blank ("02 03 00 21 ").
QString CommandEcho(const QByteArray &frame);

} // namespace tq
