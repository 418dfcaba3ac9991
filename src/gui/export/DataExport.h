#pragma once

#include "core/export/RecordExport.h"
#include "gui/form/ProgressPanel.h"
#include "gui/window/AppContext.h"

#include <QObject>

namespace tq {

class RecordProcessor;

// The buttons "处理数据", "处理并导出EXCEL", "清空显示区" and the hidden
// office probe (Command4), and the boxes processing and the export show in:
// the downloaded data text of txtReceive becomes one readable line per
// record in txtHaveDone and, for the export, one row per record in a
// workbook in the folder "data".
class DataExport : public QObject, private ExportView, private ProgressPanel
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
    bool running() const { return m_export.running(); }
    // The work tables of the last run (nothing before the first).
    const RecordProcessor *workTables() const { return m_export.workTables(); }

private:
    // ExportView, on the boxes and the progress panel of the form.
    std::optional<records::RecordReading> sourceRecords() const override;
    std::optional<double> limit() const override;
    void clearLines() override;
    void appendLine(const QString &line) override;
    void showProcessing(int places) override;
    void tell(const QString &text, Tone tone) override;

    AppContext &m_ctx;
    RecordExport m_export;
};

} // namespace tq
