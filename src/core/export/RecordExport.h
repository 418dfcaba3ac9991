#pragma once

#include "core/CoreContext.h"
#include "core/ProgressView.h"
#include "core/records/RecordReading.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace tq {

class RecordProcessor;
class SpreadsheetWorkbook;
class XlsWriter;

// Makes every missing folder along DirName. A folder that cannot be made is
// not reported here: whoever needs the folder finds it missing.
void CreateNewDirectory(const QString &DirName);

// The output name of an export at a moment: month-day-hour-minute, each
// without leading zeros, and ".xls" ("7-30-8-5.xls").
QString workbookName(const QDateTime &at);

// What processing and the export read and show: in the program the data
// text, the decoded lines, the progress panel and the message boxes.
class ExportView : public virtual ProgressView
{
public:
    virtual ~ExportView() = default;

    // The records of the downloaded data text (txtReceive); nothing when
    // the text is empty.
    virtual std::optional<records::RecordReading> sourceRecords() const = 0;
    // The record limit (txtRecord), read at every piece: the operator may
    // change it meanwhile. Nothing when it is not a number.
    virtual std::optional<double> limit() const = 0;
    // The decoded lines (txtHaveDone).
    virtual void clearLines() = 0;
    virtual void appendLine(const QString &line) = 0;
    // On the progress panel: processing runs over so many places (-1 for
    // an empty data text).
    virtual void showProcessing(int places) = 0;

    enum class Tone {
        Note,    // the system prompt, no icon
        Warning, // the system prompt, a warning
        Failure, // the system error, critical
    };
    virtual void tell(const QString &text, Tone tone) = 0;
};

// "处理数据" and "处理并导出EXCEL": the data text becomes one readable line
// per record and, for the export, one row per record in a workbook in the
// folder "data". Both show their progress piece by piece, let the program's
// events in after each line, and end early on stop() or when the program
// closes. One runs at a time.
class RecordExport
{
public:
    RecordExport(CoreContext &ctx, ExportView &view);
    ~RecordExport();

    void process();
    void exportWorkbook();
    void stop() { m_stopped = true; }
    bool running() const;

    // The work tables of the last run (nothing before the first).
    const RecordProcessor *workTables() const { return m_tables.get(); }

private:
    enum class RunEnd { Done, BadLimit, SheetFull, Stopped };
    bool mayRun() const;
    bool beginRun();
    RunEnd runPieces(XlsWriter *sheet);
    // The workbook opened under the name of the moment in the data folder,
    // with its title and headings; nothing, after the message, when it
    // cannot be.
    std::unique_ptr<SpreadsheetWorkbook> openWorkbook(QString *path);
    void saveWorkbook(SpreadsheetWorkbook &book, const QString &path);
    // What the places run held besides their records, for the operator;
    // empty when nothing is worth a word.
    QString readingText() const;
    void letEventsIn();
    void exportFailed(const QString &why);

    CoreContext &m_ctx;
    ExportView &m_view;
    std::unique_ptr<RecordProcessor> m_tables;
    int m_piece = 0;    // the place under way
    double m_limit = 0; // the record limit the last run went by
    bool m_stopped = false;
};

} // namespace tq
