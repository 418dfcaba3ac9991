// The workbook writer fed with arbitrary cell texts at arbitrary places: it
// keeps what it was given and always saves a whole compound file.
#include "FuzzInput.h"

#include "core/export/XlsWriter.h"

#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tq::XlsWriter book;
    // Each cell: row (2 bytes), column (1 byte), text length (1 byte), text.
    size_t at = 0;
    while (at + 4 <= size) {
        const int row = qFromBigEndian<quint16>(data + at) % 300 + 1;
        const int column = data[at + 2] + 1;
        const size_t length = qMin<size_t>(data[at + 3], size - at - 4);
        const QString text = fuzzText(data + at + 4, length);
        at += 4 + length;
        FUZZ_CHECK(book.setCell(row, column, text));
        FUZZ_CHECK(book.cell(row, column) == text);
    }
    const QByteArray file = book.save();
    // A compound file: its signature, and whole 512-byte sectors.
    FUZZ_CHECK(file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    FUZZ_CHECK(file.size() % 512 == 0);
    return 0;
}
