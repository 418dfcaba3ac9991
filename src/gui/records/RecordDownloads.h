#pragma once

#include "core/link/CommandGate.h"
#include "core/records/DownloadView.h"
#include "core/records/PageDownload.h"
#include "core/records/RecordDownload.h"
#include "gui/form/ProgressPanel.h"
#include "gui/window/AppContext.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace tq {

class HistoryKeeper;
class RecordStore;

// The buttons of the record downloads, the step timer and the boxes they
// show in: by pages into txtReceive, or one record at a time (decoded into
// txtHaveDone and data.txt), by hand or on the step timer. One download runs at a
// time; "停止" ends either kind. At the end of every download, and after a
// single page or record has filled a gap mark, the records processing takes
// from the data text go into the current logger's history; the end message
// says what the history made of them.
class RecordDownloads : public QObject, private records::DownloadView, private ProgressPanel
{
    Q_OBJECT
public:
    RecordDownloads(AppContext &ctx, HistoryKeeper &history, QObject *parent = nullptr);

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
    void timerTick();           // the step timer

    using Download = CommandGate::Download;
    Download running() const;
    RecordStore &store() { return *m_store; }

    // The timer of the record-by-record download. It ticks from the start;
    // its first tick stops it.
    QTimer &stepTimer() { return m_stepTimer; }
    static constexpr int kStartupTimerMs = 300;

private:
    // records::DownloadView, on the boxes of the form.
    std::optional<qint64> recordCount() const override;
    std::optional<double> number() const override;
    void setNumber(double number) override;
    std::optional<double> pageCount() const override;
    void showWholeMemory(qint64 records, qint64 pointer, qint64 pages) override;
    void clearTexts() override;
    void showAddress(double address) override;
    void appendData(const QString &text) override;
    bool fillGap(qint64 address, int bytes, const QString &text) override;
    void trimAndAppendData(const QString &text) override;
    QString appendDone(const QString &line) override;
    void startSteps(int ms) override;
    void stopSteps() override;
    void tell(const QString &text) override;

    // Runs a download command with what it tells the operator held back:
    // when it returns true (a download ended, or a gap was filled) the
    // records of the data text go into the history, and the operator is
    // told the download's report and the history's outcome in one message.
    void runReported(const std::function<bool()> &command);
    // The timed record download ended during command.
    bool recordDownloadEnds(const std::function<void()> &command);

    AppContext &m_ctx;
    HistoryKeeper &m_history;
    RecordStore *m_store;
    QStringList *m_report = nullptr; // what the command under way tells, held back
    bool m_cleared = false;          // a download emptied the data text to begin
    bool m_gapFilled = false;        // a block read took the place of its gap mark
    records::PageDownload m_pages;
    records::RecordDownload m_records;
    void readFastNow();
    QTimer m_stepTimer;
};

} // namespace tq
