#pragma once

#include "core/link/CommandGate.h"
#include "core/records/DownloadView.h"
#include "core/records/PageDownload.h"
#include "core/records/RecordDownload.h"
#include "gui/form/ProgressPanel.h"
#include "gui/window/AppContext.h"

#include <QObject>
#include <QString>

namespace tq {

class RecordStore;

// The buttons of the record downloads, Timer3 and the boxes they show in:
// by pages into txtReceive, or one record at a time (decoded into
// txtHaveDone and data.txt), by hand or on Timer3. One download runs at a
// time; "停止" ends either kind.
class RecordDownloads : public QObject, private records::DownloadView, private ProgressPanel
{
    Q_OBJECT
public:
    RecordDownloads(AppContext &ctx, QObject *parent = nullptr);

    // The commands run when the port is free: a click while another command
    // waits for its reply runs after it. A download cannot start while
    // another runs; the operator is told so at once.
    void readAllPages(); // "读取所有记录" (cmdReadAllpage): a fixed 327 pages
    // "快速读取" (cmdFastRead): the count and pointer, then the pages that
    // hold records, each request ending on its reply instead of a fixed wait.
    void readFast();
    void readPagesByCount();    // "按页读取所有记录" (CmdReadByPage): txtRecPages pages
    void readOnePage();         // "单页" (Command2)
    void readOneRecord();       // "单条" (cmdReadOneRec)
    void startRecordDownload(); // "按条读取所有记录" (cmdRedall)
    void stop();                // "停止" (cmdStopGet)
    void timerTick();           // Timer3

    using Download = CommandGate::Download;
    Download running() const;
    RecordStore &store() { return *m_store; }

    // Timer3 ticks from the start; its first tick stops it.
    static constexpr int kStartupTimerMs = 300;

private:
    // records::DownloadView, on the boxes of the form.
    QString recordCountText() const override;
    QString numberText() const override;
    void setNumberText(const QString &text) override;
    QString pageCountText() const override;
    void showWholeMemory(qint64 records, qint64 pointer, qint64 pages) override;
    void clearTexts() override;
    void showAddress(const QString &text) override;
    void appendData(const QString &text) override;
    bool fillGap(qint64 address, int bytes, const QString &text) override;
    void trimAndAppendData(const QString &text) override;
    QString appendDone(const QString &line) override;
    void startSteps(int ms) override;
    void stopSteps() override;
    void tell(const QString &text) override;

    AppContext &m_ctx;
    RecordStore *m_store;
    records::PageDownload m_pages;
    records::RecordDownload m_records;
    void readFastNow();
};

} // namespace tq
