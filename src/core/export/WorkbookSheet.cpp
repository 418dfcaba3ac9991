#include "core/export/WorkbookSheet.h"

#include "core/export/XlsWriter.h"

namespace tq::workbook {

namespace {
const QString kTitle = QStringLiteral("温湿度数据在线记录系统表");
const QString kDateHeading = QStringLiteral("日期");
const QString kDataHeading = QStringLiteral("数据(单位：℃)");
} // namespace

bool writeHeadings(XlsWriter &sheet, int valuesPerRecord, int *column)
{
    sheet.setCell(1, 1, kTitle);
    sheet.setCell(2, 1, kDateHeading);
    sheet.setCell(2, 2, kDataHeading);
    for (int i = 0; i < valuesPerRecord; ++i) {
        if (!sheet.setCell(2, i + 2, RecordProcessor::heading(i))) {
            if (column)
                *column = i + 2;
            return false;
        }
    }
    return true;
}

bool writeRow(XlsWriter &sheet, int piece, const RecordProcessor::Row &row)
{
    const int r = piece + kFirstDataRow;
    if (!sheet.setCell(r, 1, row.timeText + u' '))
        return false;
    for (int i = 0; i < row.values.size(); ++i)
        sheet.setCell(r, i + 2, RecordProcessor::valueText(row.values.at(i)));
    return true;
}

} // namespace tq::workbook
