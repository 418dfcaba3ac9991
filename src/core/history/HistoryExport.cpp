/*
 * Writes a list of readings as an Excel workbook or as CSV text, both in memory. Both take the
 * number of values per record from RecordProcessor::valuesFor() and round through hundredths(), so
 * that a reading shows the same figures in either file. The workbook is bound by the rows of one
 * sheet and can be refused; the CSV has no such limit.
 */
#include "core/history/HistoryExport.h"

#include "core/export/RecordProcessor.h"
#include "core/export/WorkbookSheet.h"
#include "core/export/XlsWriter.h"

#include <cmath>

namespace tq::history {

namespace {

// Rounds to the nearest hundredth instead of cutting off: 0.29 * 100 is 28.999999999999996 as a
// double and must give 29. A value the reading lacks stays nullopt, which the CSV writes as an
// empty field.
std::optional<qint32> hundredths(const Reading &r, int i)
{
    const auto v = r.value(i);
    if (!v)
        return std::nullopt;
    return qint32(std::lround(*v * 100));
}

// Hundredths as a plain decimal number with two decimals ("25.30", "-0.02").
QString plainNumber(qint32 h)
{
    // The sign is written apart because -2 / 100 is 0 and would lose it; widening to qint64 first
    // lets the lowest qint32 be negated.
    const qint64 magnitude = h < 0 ? -qint64(h) : qint64(h);
    return QStringLiteral("%1%2.%3")
        .arg(h < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QChar(u'0'));
}

} // namespace

int workbookCapacity()
{
    return XlsWriter::kMaxRows - workbook::kFirstDataRow;
}

std::optional<QByteArray> historyWorkbook(const QList<Reading> &readings, int valuesPerRecord,
                                          QString *why)
{
    if (readings.size() > workbookCapacity()) {
        if (why)
            *why = QStringLiteral("一个工作表最多放 %1 条读数，这段时间有 %2 条；"
                                  "请缩短时间范围，或导出CSV")
                       .arg(workbookCapacity())
                       .arg(readings.size());
        return std::nullopt;
    }
    const int values = RecordProcessor::valuesFor(valuesPerRecord);
    XlsWriter sheet;
    workbook::writeHeadings(sheet, valuesPerRecord);
    for (qsizetype k = 0; k < readings.size(); ++k) {
        const Reading &r = readings.at(k);
        RecordProcessor::Row row;
        row.timeText = RecordProcessor::timeTextOf(r.time);
        for (int i = 0; i < values; ++i)
            row.values.append(hundredths(r, i));
        // Rows are numbered from 1 here; the capacity check above keeps k + 1 within int.
        workbook::writeRow(sheet, int(k + 1), row);
    }
    return sheet.save();
}

QByteArray historyCsv(const QList<Reading> &readings, int valuesPerRecord)
{
    const int values = RecordProcessor::valuesFor(valuesPerRecord);
    QStringList header{QStringLiteral("time")};
    for (int i = 0; i < values; ++i)
        header.append(RecordProcessor::heading(i));
    QString text = header.join(u',') + u'\n';
    for (const Reading &r : readings) {
        text += r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (int i = 0; i < values; ++i) {
            text += u',';
            if (const auto h = hundredths(r, i))
                text += plainNumber(*h);
        }
        text += u'\n';
    }
    return text.toUtf8();
}

} // namespace tq::history
