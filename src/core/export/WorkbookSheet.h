#pragma once

#include "core/export/RecordProcessor.h"

namespace tq {

class XlsWriter;

// The sheet of an export: the title in row 1, the headings in row 2, and
// piece j's row in row j + 2, so that a piece not taken leaves its row empty.
// Shared by "处理并导出EXCEL" and the command line, so both give the same
// workbook.
namespace workbook {

inline constexpr int kFirstDataRow = 2;

// The title, "日期", "数据(单位：℃)" and the headings of the values a record
// gives for V (the first heading takes the place of "数据(单位：℃)").
void writeHeadings(XlsWriter &sheet, int valuesPerRecord);

// Place j's row: its time text and a blank, then every value as "#00.00";
// a missing reading leaves its cell empty. False when the row lies outside
// the sheet (nothing written then).
bool writeRow(XlsWriter &sheet, int piece, const RecordProcessor::Row &row);

} // namespace workbook
} // namespace tq
