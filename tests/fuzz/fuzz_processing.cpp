// The processing of the downloaded raw text into lines and values, as
// "处理数据" runs it, with V taken from the first byte (negative ones too).
#include "FuzzInput.h"

#include "core/export/RecordProcessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int v = int(int8_t(data[0]));
    tq::RecordProcessor processor(fuzzText(data + 1, size - 1), v);
    for (int j = 1; j <= processor.lastPiece(); ++j) {
        const auto row = processor.take(j);
        if (!row)
            continue;
        FUZZ_CHECK(row->values.size() <= tq::RecordProcessor::kMaxValues);
        FUZZ_CHECK(row->values.size() <= qMax(v, 0) + 1);
        const QString line = tq::RecordProcessor::line(*row, j);
        FUZZ_CHECK(line.endsWith(QStringLiteral("@%1\r\n").arg(j)));
        for (qsizetype i = 0; i < row->values.size(); ++i)
            FUZZ_CHECK(processor.value(j - 1, int(i)) == row->values[i]);
    }
    return 0;
}
