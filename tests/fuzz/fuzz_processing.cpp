// The downloaded raw text read as records and processed into lines, as
// "处理数据" runs it, with V taken from the first byte (negative ones too).
#include "FuzzInput.h"

#include "core/export/RecordProcessor.h"
#include "core/records/RecordText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using tq::records::RecordReading;
    if (size == 0)
        return 0;
    const int v = int(int8_t(data[0]));
    const QString raw = fuzzText(data + 1, size - 1);
    const tq::RecordProcessor processor(raw, v);
    const RecordReading &reading = processor.reading();
    FUZZ_CHECK(processor.valuesPerRecord() == qBound(0, v, tq::records::kRecordWords));

    int taken = 0;
    for (int j = 1; j <= processor.lastPiece(); ++j) {
        const auto row = processor.take(j);
        const RecordReading::Place &place = processor.place(j);
        FUZZ_CHECK(row.has_value() == (place.outcome == RecordReading::Outcome::Taken));
        if (!row)
            continue;
        FUZZ_CHECK(place.record == taken++);
        // A row is its record's own words, nothing more and nothing made up.
        const tq::records::MemoryRecord &record = reading.records.at(place.record);
        FUZZ_CHECK(record.raw.size() == tq::records::kRecordBytes);
        FUZZ_CHECK(tq::records::MemoryRecord::decode(record.raw).has_value());
        FUZZ_CHECK(row->values.size() == processor.valuesPerRecord());
        for (int i = 0; i < row->values.size(); ++i) {
            const quint16 word =
                quint16(quint8(record.raw.at(8 + 2 * i)) << 8 | quint8(record.raw.at(9 + 2 * i)));
            FUZZ_CHECK(row->values.at(i).has_value() == (word != tq::records::kNoReading));
        }
        const QString line = tq::RecordProcessor::line(*row, j);
        FUZZ_CHECK(line.endsWith(QStringLiteral("@%1\r\n").arg(j)));
    }
    FUZZ_CHECK(taken == reading.records.size());

    // Where the blanks stand, and whether they are line breaks or quotes,
    // never changes which bytes form a record.
    QString spread = raw;
    spread.replace(u' ', QStringLiteral("\"\r\n  "));
    const RecordReading again = tq::records::readRecords(spread);
    FUZZ_CHECK(again.records.size() == reading.records.size());
    for (qsizetype r = 0; r < reading.records.size(); ++r)
        FUZZ_CHECK(again.records.at(r).raw == reading.records.at(r).raw);
    return 0;
}
