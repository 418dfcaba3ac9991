#pragma once

#include <QByteArray>

// Bytes written as hexadecimal digits, blanks between them allowed:
// hex("02 03 00 21") is the four bytes 02 03 00 21.
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
