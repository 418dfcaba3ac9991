#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as Qt values; the bytes are not copied.
inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The bytes as text the way a file or a text box would give it: UTF-8, with
// anything that is not valid UTF-8 replaced.
inline QString fuzzText(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Stops the fuzzer with a report when a property of the code does not hold.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            __builtin_trap();                                                                      \
    } while (false)
