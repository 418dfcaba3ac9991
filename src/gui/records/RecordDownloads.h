#pragma once

#include "core/link/CommandGate.h"
#include "core/records/PageReader.h"
#include "gui/window/AppContext.h"

#include <QList>
#include <QObject>
#include <QString>

namespace tq {

class RecordStore;

// Downloads of the record memory: by pages into txtReceive, or one record
// at a time (decoded into txtHaveDone and data.txt), by hand or on Timer3.
// One download runs at a time; "停止" ends either kind.
class RecordDownloads : public QObject
{
    Q_OBJECT
public:
    RecordDownloads(AppContext &ctx, QObject *parent = nullptr);

    // The commands run when the port is free: a click while another command
    // waits for its reply runs after it. A download cannot start while
    // another runs; the operator is told so at once.
    void readAllPages();        // "读取所有记录" (cmdReadAllpage): a fixed 327 pages
    void readPagesByCount();    // "按页读取所有记录" (CmdReadByPage): txtRecPages pages
    void readOnePage();         // "单页" (Command2)
    void readOneRecord();       // "单条" (cmdReadOneRec)
    void startRecordDownload(); // "按条读取所有记录" (cmdRedall)
    void stop();                // "停止" (cmdStopGet)
    void timerTick();           // Timer3

    using Download = CommandGate::Download;
    Download running() const;
    RecordStore &store() { return *m_store; }

    static constexpr int kFixedRecords = 1638;
    static constexpr int kFixedPointer = 65520;
    static constexpr int kFixedPages = 327;
    static constexpr int kPagePauseMs = 600;
    static constexpr int kStartupTimerMs = 300;
    static constexpr int kRecordTimerMs = 500;

private:
    enum class Origin { Click, Timer };

    // The test a single step ("单页", "单条", a Timer3 tick) starts with:
    // N = Int(txtRecCount) against R = Int(txtRecord). Past when N is beyond
    // R or R is 0, after hiding the panel and stopping Timer3; Bad, with the
    // message, when a box holds no number.
    struct StepBound {
        enum Kind { Go, Past, Bad } kind;
        qint64 number;
        QString why;
    };
    StepBound checkBound();
    // The port is open and the station address usable; else the operator
    // is told which is not.
    bool lineReady();
    std::optional<qint64> recordCount() const;

    void whenPortFree(bool allowDuringRecords, void (RecordDownloads::*command)());
    void readAllPagesNow();
    void readPagesByCountNow();
    void readOnePageNow();
    void readOneRecordNow();
    void startRecordDownloadNow();
    void runPages(bool fixedPages);
    void recordStep(Origin origin);
    // The text of a single page or record read into txtReceive.
    void placeBlock(qint64 address, int bytes, const records::PageRead &read);
    bool mayStart(bool allowDuringRecords);
    void tell(const QString &text);
    void endRecordDownload(const QString &cause);

    AppContext &m_ctx;
    RecordStore *m_store;
    bool m_endAfterStep = false; // "停止" came during that wait
    QList<qint64> m_missed;      // records (from 1) of the timed download not read
};

} // namespace tq
