/*
 * Turns raw data text into records and writes them as a workbook, CSV or JSON. The text is parsed
 * once into a Processed value, which holds the rows that gave a record and a tally of the rest;
 * the three writers read only that value, so they show the same records. The path's ending picks
 * the writer, and the whole output is built in memory before the file is replaced, so a failed
 * conversion leaves the old file alone.
 */
#include "cli/RecordOutput.h"

#include "cli/Output.h"

#include "core/export/WorkbookSheet.h"
#include "core/export/XlsWriter.h"
#include "core/files/TextFile.h"
#include "core/records/RecordMessages.h"

namespace tq::cli::records {

namespace {
QString isoTime(const QDateTime &stamped)
{
    return stamped.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Hundredths as a plain decimal number with two decimals ("25.30",
// "-0.02"), exactly.
QString number(qint32 hundredths)
{
    // Widened before the sign is turned, as the lowest qint32 has no positive counterpart of its
    // own width.
    const qint64 magnitude = hundredths < 0 ? -qint64(hundredths) : qint64(hundredths);
    // The sign goes in by itself because the whole part cannot carry it: -2 gives 0 and 02, and
    // only the separate minus makes that -0.02.
    return QStringLiteral("%1%2.%3")
        .arg(hundredths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QChar(u'0'));
}
} // namespace

Processed process(const QString &raw, int valuesPerRecord, qint64 limit)
{
    const RecordProcessor tables(raw, valuesPerRecord);
    Processed p;
    p.valuesPerRecord = tables.valuesPerRecord();
    p.places = tables.lastPiece();
    // An empty text has -1 places, so the loop does not run and records stays empty.
    for (int j = 1; j <= tables.lastPiece(); ++j) {
        if (limit > 0 && j > limit)
            break;
        // A place without a record is passed over but the others keep their numbers: when 2 gives
        // nothing, the records are at 1 and 3.
        auto row = tables.take(j);
        if (!row)
            continue;
        const auto &record = tables.reading().records.at(tables.place(j).record);
        p.records.append({j, record.stamped, std::move(*row), record.raw});
    }
    // The same limit as in the loop, so the tally covers the places processed and none after them.
    p.tally = tables.reading().tally(limit);
    return p;
}

QString leftOutLine(const Processed &p)
{
    return tq::records::message::leftOut(p.tally).join(QStringLiteral("；"));
}

QString mixedLine(const Processed &p)
{
    return tq::records::message::mixed(p.tally);
}

std::optional<Kind> kindOf(const QString &path)
{
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return Kind::Xls;
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return Kind::Csv;
    if (path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        return Kind::Json;
    return std::nullopt;
}

std::optional<QByteArray> workbook(const Processed &p, Result *failure)
{
    XlsWriter sheet;
    workbook::writeHeadings(sheet, p.valuesPerRecord);
    for (const Processed::Record &r : p.records) {
        // One row that does not fit ends the whole workbook; no shortened one is handed over.
        if (!workbook::writeRow(sheet, r.place, r.row)) {
            *failure = fail(kFile, QStringLiteral("工作表最多 %1 行，放不下第 %2 条记录")
                                       .arg(XlsWriter::kMaxRows)
                                       .arg(r.place));
            return std::nullopt;
        }
    }
    return sheet.save();
}

QByteArray csv(const Processed &p)
{
    QStringList header{QStringLiteral("time")};
    for (int i = 0; i < p.valuesPerRecord; ++i)
        header.append(RecordProcessor::heading(i));
    QString text = output::csvLine(header) + u'\n';
    for (const Processed::Record &r : p.records) {
        QStringList fields{isoTime(r.stamped)};
        // A missing reading still takes its field, or the values after it would move under the
        // wrong heading.
        for (const auto &v : r.row.values)
            fields.append(v ? number(*v) : QString());
        text += output::csvLine(fields) + u'\n';
    }
    return text.toUtf8();
}

QByteArray json(const Processed &p)
{
    QStringList objects;
    for (const Processed::Record &r : p.records) {
        QList<output::Value> values{
            output::Value::string(QStringLiteral("time"), isoTime(r.stamped))};
        for (int i = 0; i < r.row.values.size(); ++i) {
            const QString key = RecordProcessor::heading(i);
            const auto &v = r.row.values.at(i);
            values.append(v ? output::Value::number(key, number(*v)) : output::Value::missing(key));
        }
        objects.append(output::jsonObject(values));
    }
    // Joining nothing would leave a blank line between the brackets.
    if (objects.isEmpty())
        return "[]\n";
    return (QStringLiteral("[\n") + objects.join(QStringLiteral(",\n")) + QStringLiteral("\n]\n"))
        .toUtf8();
}

Result writeOutput(const QString &path, const Processed &p)
{
    const auto kind = kindOf(path);
    if (!kind)
        return fail(kUsage,
                    QStringLiteral("输出文件 %1 的名字应以 .xls、.csv 或 .json 结尾").arg(path));
    QByteArray bytes;
    switch (*kind) {
    case Kind::Xls: {
        Result failure;
        const auto book = workbook(p, &failure);
        if (!book)
            return failure;
        bytes = *book;
        break;
    }
    case Kind::Csv:
        bytes = csv(p);
        break;
    case Kind::Json:
        bytes = json(p);
        break;
    }
    QString error;
    if (!replaceFile(path, bytes, &error))
        return fail(kFile, QStringLiteral("输出文件无法写入：%1").arg(error));
    return {};
}

} // namespace tq::cli::records
