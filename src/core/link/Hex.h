#pragma once

#include <QByteArray>
#include <QString>

namespace tq {

// One byte as two upper-case hexadecimal digits: "0A", "FF".
QString FormatHex(quint8 bb);

// Reply echo: a blank before each byte, none at the end (" 02 03 02").
QString replyEcho(const QByteArray &reply);

// The data bytes of a register-read reply (without address, function code,
// byte count and CRC) as replyEcho renders them; empty for fewer than 6 bytes.
QString replyDataHex(const QByteArray &reply);

// Command echo: each byte followed by a blank ("02 03 00 21 ").
QString requestEcho(const QByteArray &frame);

} // namespace tq
