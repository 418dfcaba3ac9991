#pragma once

#include "cli/ExitStatus.h"

#include "core/export/RecordProcessor.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The downloaded data text processed whole, as the window's 处理并导出EXCEL
// processes it, and written as a workbook, CSV or JSON.
namespace tq::cli::records {

struct Processed {
    struct Record {
        int place; // j: the row of the workbook is j + 2
        QDateTime stamped;
        RecordProcessor::Row row;
        QByteArray raw; // its 28 bytes as the logger stored them; empty when not from a memory
    };
    QList<Record> records;
    int valuesPerRecord = 0; // the values each record gives (0-10)
    int places = 0;          // N, -1 for an empty text
    // What the places processed held besides their records.
    tq::records::ReadingTally tally;
};

// Places 1..N of the text; with a limit above 0, no place past it (the
// record count, as the window's 条数 box bounds processing).
Processed process(const QString &raw, int valuesPerRecord, qint64 limit);

// What was left out, in one line; empty when nothing was.
QString leftOutLine(const Processed &p);
// Records kept that look like more than one logger's, in one line; empty
// when there are none.
QString mixedLine(const Processed &p);

enum class Kind { Xls, Csv, Json };
// By the name's ending, in any case.
std::optional<Kind> kindOf(const QString &path);

// The workbook the window's export writes: the same cells, row for row.
// Nothing, with the failure, when the records do not fit a sheet.
std::optional<QByteArray> workbook(const Processed &p, Result *failure);
// UTF-8, a header line ("time", then the headings), one line per record; a
// record's time as "2015-07-30 08:44:24", a missing reading an empty field.
QByteArray csv(const Processed &p);
// An array of one object per record, one a line; a missing reading is null.
QByteArray json(const Processed &p);

// Writes the output the path's ending asks for: to a temporary file beside
// it, renamed into place, so a failure never leaves half a file and the old
// file stays as it was.
Result writeOutput(const QString &path, const Processed &p);

} // namespace tq::cli::records
