#include "cli/RecordOutput.h"

#include "cli/Output.h"

#include "core/export/WorkbookSheet.h"
#include "core/export/XlsWriter.h"
#include "core/files/TextFile.h"
#include "core/login/WriteForm.h"

#include <QDateTime>

namespace tq::cli::records {

namespace {
// A record's time text as it is in the workbook, and as scripts read it.
QString isoTime(const QString &timeText)
{
    const QDateTime at =
        QDateTime::fromString(timeText, QStringLiteral("yyyy年MM月dd日HH时mm分ss秒"));
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : timeText;
}

QString number(float value)
{
    return QString::number(double(value), 'f', 2);
}

// The value columns: as many as the longest record has (up to V + 1, as
// processing takes them), at least the V headings.
int columns(const Processed &p)
{
    int n = p.valuesPerRecord;
    for (const Processed::Record &r : p.records)
        n = qMax(n, int(r.row.values.size()));
    return n;
}
} // namespace

Processed process(const QString &raw, int valuesPerRecord, qint64 limit)
{
    RecordProcessor tables(raw, valuesPerRecord);
    Processed p;
    p.valuesPerRecord = tables.valuesPerRecord();
    p.pieces = tables.lastPiece();
    p.gapMarks = tables.gapMarks();
    for (int j = 1; j <= tables.lastPiece(); ++j) {
        if (limit > 0 && j > limit)
            break;
        RecordProcessor::Refusal refusal;
        auto row = tables.take(j, &refusal);
        if (refusal == RecordProcessor::Refusal::Cut)
            ++p.cut;
        else if (refusal == RecordProcessor::Refusal::BadTime)
            ++p.badTime;
        if (row)
            p.records.append({j, std::move(*row)});
    }
    return p;
}

QStringList refusals(const Processed &p)
{
    QStringList lines;
    if (p.gapMarks > 0)
        lines.append(
            QStringLiteral("数据中有 %1 处没有读到的数据（[GAP:地址+字节数]）").arg(p.gapMarks) +
            (p.cut > 0 ? QStringLiteral("，被截断的 %1 条记录已略去").arg(p.cut) : QString()));
    if (p.badTime > 0)
        lines.append(QStringLiteral("有 %1 条记录的日期时间无效，已略去").arg(p.badTime));
    return lines;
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
    int column = 0;
    if (!workbook::writeHeadings(sheet, p.valuesPerRecord, &column)) {
        *failure = fail(kFile, QStringLiteral("工作表最多 %1 列，放不下第 %2 列的标题")
                                   .arg(XlsWriter::kMaxColumns)
                                   .arg(column));
        return std::nullopt;
    }
    for (const Processed::Record &r : p.records) {
        if (!workbook::writeRow(sheet, r.piece, r.row)) {
            *failure = fail(kFile, QStringLiteral("工作表最多 %1 行，放不下第 %2 条记录")
                                       .arg(XlsWriter::kMaxRows)
                                       .arg(r.piece));
            return std::nullopt;
        }
    }
    return sheet.save();
}

QByteArray csv(const Processed &p)
{
    const int n = columns(p);
    QStringList header{QStringLiteral("time")};
    for (int i = 0; i < n; ++i)
        header.append(RecordProcessor::heading(i));
    QString text = output::csvLine(header) + u'\n';
    for (const Processed::Record &r : p.records) {
        QStringList fields{isoTime(r.row.timeText)};
        for (int i = 0; i < n; ++i)
            fields.append(i < r.row.values.size() ? number(r.row.values.at(i)) : QString());
        text += output::csvLine(fields) + u'\n';
    }
    return text.toUtf8();
}

QByteArray json(const Processed &p)
{
    QStringList objects;
    for (const Processed::Record &r : p.records) {
        QList<output::Value> values{
            output::Value::string(QStringLiteral("time"), isoTime(r.row.timeText))};
        for (int i = 0; i < r.row.values.size(); ++i)
            values.append(
                output::Value::number(RecordProcessor::heading(i), number(r.row.values.at(i))));
        objects.append(output::jsonObject(values));
    }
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

QString rawText(const QByteArray &bytes)
{
    // page.txt: every read a quoted line; its texts one after another are
    // what the downloads left in the 数据源 box.
    const QByteArray start = bytes.trimmed();
    if (start.startsWith('"'))
        return writeform::fields(bytes).join(QString());
    QString text = QString::fromUtf8(bytes);
    // An editor's line end after the text is no part of the last record.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

} // namespace tq::cli::records
