/*
 * Lays an export out on a sheet through setCell(), taking the heading and value texts from
 * RecordProcessor.
 */
#include "core/export/WorkbookSheet.h"

#include "core/export/XlsWriter.h"

namespace tq::workbook {

namespace {
const QString kTitle = QStringLiteral("温湿度数据在线记录系统表");
const QString kDateHeading = QStringLiteral("日期");
const QString kDataHeading = QStringLiteral("数据(单位：℃)");
} // namespace

void writeHeadings(XlsWriter &sheet, int valuesPerRecord)
{
    sheet.setCell(1, 1, kTitle);
    sheet.setCell(2, 1, kDateHeading);
    sheet.setCell(2, 2, kDataHeading);
    for (int i = 0; i < RecordProcessor::valuesFor(valuesPerRecord); ++i)
        sheet.setCell(2, i + 2, RecordProcessor::heading(i));
}

bool writeRow(XlsWriter &sheet, int piece, const RecordProcessor::Row &row)
{
    // Piece 1 lands in row 3; piece 65534 fills row 65536, the last one setCell() accepts.
    const int r = piece + kFirstDataRow;
    if (!sheet.setCell(r, 1, row.timeText + u' '))
        return false;
    for (int i = 0; i < row.values.size(); ++i) {
        // Skipped when missing, because valueText() would put "--" into the cell.
        if (row.values.at(i))
            sheet.setCell(r, i + 2, RecordProcessor::valueText(row.values.at(i)));
    }
    return true;
}

} // namespace tq::workbook
