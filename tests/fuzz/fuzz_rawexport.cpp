// A raw data file as tq8860m-cli export reads it (page.txt or a data text),
// processed and written as CSV and JSON, with V taken from the first byte:
// every record gives one CSV line and one JSON object that a reader parses,
// whose values are numbers or null, never anything else.
#include "FuzzInput.h"

#include "cli/RecordOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int v = int(int8_t(data[0]));
    const QString text = QString::fromUtf8(fuzzBytes(data + 1, size - 1));
    const tq::cli::records::Processed p = tq::cli::records::process(text, v, 0);

    const QByteArray csv = tq::cli::records::csv(p);
    FUZZ_CHECK(csv.count('\n') == p.records.size() + 1);

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(tq::cli::records::json(p), &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError);
    FUZZ_CHECK(json.array().size() == p.records.size());
    for (const QJsonValue &record : json.array()) {
        const QJsonObject o = record.toObject();
        FUZZ_CHECK(o.size() == 1 + p.valuesPerRecord);
        for (auto it = o.begin(); it != o.end(); ++it)
            FUZZ_CHECK(it.key() == QLatin1String("time") ? it->isString()
                                                         : it->isDouble() || it->isNull());
    }

    tq::cli::Result failure;
    FUZZ_CHECK(tq::cli::records::workbook(p, &failure).has_value() || !failure.ok());
    return 0;
}
