#pragma once

#include "gui/window/AppContext.h"

#include <QObject>
#include <memory>

namespace tq {

class RecordProcessor;
class XlsWriter;

// Makes every missing folder along DirName. A folder that cannot be made is
// not reported here: whoever needs the folder finds it missing.
void CreateNewDirectory(const QString &DirName);

// The output name of an export at a moment: month-day-hour-minute, each
// without leading zeros, and ".xls" ("7-30-8-5.xls").
QString workbookName(const QDateTime &at);

// "处理数据", "处理并导出EXCEL", "清空显示区" and the hidden office probe
// (Command4): the downloaded data text of txtReceive becomes one readable
// line per record in txtHaveDone and, for the export, one row per record in
// a workbook in the folder "data".
class DataExport : public QObject
{
    Q_OBJECT
public:
    DataExport(AppContext &ctx, QObject *parent = nullptr);
    ~DataExport() override;

    void processData();   // Command3
    void exportToExcel(); // cmdDoWithData
    void clearShow();     // cmdClearShow
    void probeOffice();   // Command4

    // True while a processing run or an export runs (they process events).
    bool running() const;
    // The work tables of the last run (nothing before the first).
    const RecordProcessor *workTables() const { return m_tables.get(); }

private:
    enum class RunEnd { Done, BadLimit, SheetFull, Closing };
    // Pieces of the last run that gave no row although they hold a record.
    struct Refused {
        int gaps = 0;    // blocks the download could not read
        int cut = 0;     // records cut by one
        int badTime = 0; // date and time bytes that are no date and time
        bool any() const { return gaps > 0 || cut > 0 || badTime > 0; }
    };
    bool beginRun();
    RunEnd runPieces(XlsWriter *sheet);
    QString refusedText() const;
    void letEventsIn();
    void appendDone(const QString &text);
    void exportFailed(const QString &why);

    AppContext &m_ctx;
    std::unique_ptr<RecordProcessor> m_tables;
    Refused m_refused;
};

} // namespace tq
