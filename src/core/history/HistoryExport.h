#pragma once

#include "core/history/HistoryTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Readings of the history written as the record export writes a download:
// the workbook of "处理并导出EXCEL" and the CSV of the command line, with
// the values a record gives for V. A live read that got no reply keeps its
// row, with its time and no values, so that the gap shows in the file too.
namespace tq::history {

// The workbook: title, headings, one row per reading from row 3. Nothing,
// with *why, when the readings do not fit one sheet.
std::optional<QByteArray> historyWorkbook(const QList<Reading> &readings, int valuesPerRecord,
                                          QString *why);

// UTF-8: a header line ("time", then the headings) and one line per
// reading, its time as "2015-07-30 08:44:24", a value as "25.30", a missing
// one an empty field.
QByteArray historyCsv(const QList<Reading> &readings, int valuesPerRecord);

// The readings one sheet can take below its title and headings.
int workbookCapacity();

} // namespace tq::history
