#pragma once

#include "cli/ExitStatus.h"

#include "core/export/RecordProcessor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The downloaded data text processed whole, as the window's 处理并导出EXCEL
// processes it, and written as a workbook, CSV or JSON.
namespace tq::cli::records {

struct Processed {
    struct Record {
        int piece; // j: the row of the workbook is j + 2
        RecordProcessor::Row row;
    };
    QList<Record> records;
    int valuesPerRecord = 0; // V
    int pieces = 0;          // N, -1 for an empty text
    int gapMarks = 0;        // blocks the download could not read
    int cut = 0;             // records cut by one of them
    int badTime = 0;         // records whose date and time are none
};

// Pieces 1..N of the text; with a limit above 0, no piece past it (the record
// count, as the window's 条数 box bounds processing).
Processed process(const QString &raw, int valuesPerRecord, qint64 limit);

// Why records were left out, one line each; nothing when none was.
QStringList refusals(const Processed &p);

enum class Kind { Xls, Csv, Json };
// By the name's ending, in any case.
std::optional<Kind> kindOf(const QString &path);

// The workbook the window's export writes: the same cells, row for row.
// Nothing, with the failure, when the records do not fit a sheet.
std::optional<QByteArray> workbook(const Processed &p, Result *failure);
// UTF-8, a header line ("time", then the headings), one line per record; a
// record's time as "2015-07-30 08:44:24".
QByteArray csv(const Processed &p);
// An array of one object per record, one a line.
QByteArray json(const Processed &p);

// Writes the output the path's ending asks for: to a temporary file renamed
// into place, so a failure never leaves half a file.
Result writeOutput(const QString &path, const Processed &p);

// The text of a raw data file: page.txt (one quoted data text a line, read
// by read) or a data text as the 数据源 box holds it.
QString rawText(const QByteArray &bytes);

} // namespace tq::cli::records
