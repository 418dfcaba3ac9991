// The decoded line of one record (recordLine), fed both with the data text of
// an arbitrary reply and with arbitrary text.
#include "FuzzInput.h"

#include "core/link/Hex.h"
#include "core/records/RecordText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fromReply = tq::records::recordLine(tq::replyDataHex(fuzzBytes(data, size)));
    // A decoded line has at most 16 values.
    FUZZ_CHECK(fromReply.count(QStringLiteral("  ")) <= 16);

    tq::records::recordLine(fuzzText(data, size));
    tq::records::fileItem(fuzzText(data, size));
    tq::records::pagesFromPointer(fuzzText(data, size));
    return 0;
}
