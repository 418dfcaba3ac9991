#include "gui/records/RecordDownloads.h"

#include "core/link/QtSerialLine.h"
#include "core/records/DownloadSteps.h"
#include "core/records/FastDownload.h"
#include "core/records/RecordMessages.h"
#include "core/records/RecordText.h"
#include "gui/form/BoxText.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "gui/records/RecordStore.h"
#include "ui_frmMain.h"

namespace tq {

RecordDownloads::RecordDownloads(AppContext &ctx, QObject *parent)
    : QObject(parent), ProgressPanel(ctx.form), m_ctx(ctx), m_store(new RecordStore(ctx, this)),
      m_pages(ctx, *this), m_records(ctx, *this)
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->cmdReadAllpage, &QAbstractButton::clicked, this, &RecordDownloads::readAllPages);
    connect(ui->cmdFastRead, &QAbstractButton::clicked, this, &RecordDownloads::readFast);
    connect(ui->CmdReadByPage, &QAbstractButton::clicked, this, &RecordDownloads::readPagesByCount);
    connect(ui->Command2, &QAbstractButton::clicked, this, &RecordDownloads::readOnePage);
    connect(ui->cmdReadOneRec, &QAbstractButton::clicked, this, &RecordDownloads::readOneRecord);
    connect(ui->cmdRedall, &QAbstractButton::clicked, this, &RecordDownloads::startRecordDownload);
    connect(ui->cmdStopGet, &QAbstractButton::clicked, this, &RecordDownloads::stop);
    connect(&ctx.form.Timer3, &QTimer::timeout, this, &RecordDownloads::timerTick);
    ctx.form.Timer3.start(kStartupTimerMs);
}

RecordDownloads::Download RecordDownloads::running() const
{
    return m_ctx.gate.download();
}

void RecordDownloads::readAllPages()
{
    records::whenPortFree(m_ctx, *this, false, [this] { m_pages.readPages(true); });
}

void RecordDownloads::readFast()
{
    records::whenPortFree(m_ctx, *this, false, [this] { readFastNow(); });
}

void RecordDownloads::readFastNow()
{
    if (!records::lineReady(m_ctx, *this))
        return;
    clearTexts();
    showProgress(true);
    qint32 baud = QtSerialLine::baudOf(m_ctx.line.settings());
    if (baud <= 0)
        baud = m_ctx.state.baudRate;
    records::FastDownload fast(m_ctx, baud);
    fast.storeView = &m_store->boxes();
    fast.onProgress = [this](const records::FastDownload::Progress &p) {
        showCounter(QString::number(p.page - 1));
    };
    fast.onPage = [this](qint64, const QString &text) { appendData(text); };
    const records::FastDownload::Result r = fast.run(false);
    if (m_ctx.link.waiter().stopped())
        return; // the program is closing: nothing more to show
    showProgress(false);

    using End = records::FastDownload::Result::End;
    QStringList report;
    switch (r.end) {
    case End::Done:
    case End::Stopped:
        break;
    case End::NoRecords:
        report.append(records::message::noRecords());
        break;
    case End::InfoNotRead:
        report.append(r.error);
        break;
    case End::PortLost:
        report.append(records::message::portLost());
        break;
    case End::LineSilent:
        report.append(records::message::lineSilent(records::FastDownload::kSilentPages));
        break;
    case End::FileFailed:
        report.append(records::message::pageFileFailed(r.error));
        break;
    }
    if (!r.missedPages.isEmpty())
        report.append(records::message::pagesMissed(
            r.missedPages, records::recordsOnPages(r.missedPages, r.recordCount)));
    if (r.pages > 0 && r.pagesAsked < r.pages) {
        QList<qint64> unread;
        for (qint64 p = r.pagesAsked + 1; p <= r.pages; ++p)
            unread.append(p);
        report.append(records::message::pagesNotAskedFor(
            unread, records::recordsOnPages(unread, r.recordCount)));
    }
    if (!report.isEmpty())
        tell(report.join(QLatin1Char('\n')));
}

void RecordDownloads::readPagesByCount()
{
    records::whenPortFree(m_ctx, *this, false, [this] { m_pages.readPages(false); });
}

void RecordDownloads::readOnePage()
{
    records::whenPortFree(m_ctx, *this, false, [this] {
        m_ctx.form.ui->SSTab2->lower(); // PicCounter lies over it
        m_pages.readOnePage();
    });
}

void RecordDownloads::readOneRecord()
{
    records::whenPortFree(m_ctx, *this, true, [this] { m_records.step(false); });
}

void RecordDownloads::startRecordDownload()
{
    records::whenPortFree(m_ctx, *this, false, [this] { m_records.start(); });
}

void RecordDownloads::timerTick()
{
    // A tick while the port is held is skipped, as during a page loop.
    if (running() == Download::Pages)
        return;
    // The tick left from start-up, before 按条读取所有记录 was clicked, only
    // stops the timer: a download never starts by itself, whatever record
    // count the window shows by then.
    if (running() != Download::Records) {
        m_ctx.form.Timer3.stop();
        return;
    }
    m_ctx.gate.runIfFree([this] { m_records.step(true); });
}

void RecordDownloads::stop()
{
    m_pages.stop();
    m_records.stop();
}

QString RecordDownloads::recordCountText() const
{
    return m_ctx.form.ui->txtRecord->text();
}

QString RecordDownloads::numberText() const
{
    return m_ctx.form.ui->txtRecCount->text();
}

void RecordDownloads::setNumberText(const QString &text)
{
    m_ctx.form.ui->txtRecCount->setText(text);
}

QString RecordDownloads::pageCountText() const
{
    return m_ctx.form.ui->txtRecPages->text();
}

void RecordDownloads::showWholeMemory(qint64 records, qint64 pointer, qint64 pages)
{
    Ui::frmMain *ui = m_ctx.form.ui;
    ui->txtRecord->setText(QString::number(records));
    ui->txtRecPoint->setText(QString::number(pointer));
    ui->txtRecPages->setText(QString::number(pages));
}

void RecordDownloads::clearTexts()
{
    m_ctx.form.ui->txtReceive->clear();
    m_ctx.form.ui->txtHaveDone->clear();
}

void RecordDownloads::showAddress(const QString &text)
{
    m_ctx.form.ui->lblSearchAdd->setText(text);
}

void RecordDownloads::appendData(const QString &text)
{
    records::appendText(m_ctx.form.ui->txtReceive, text);
}

bool RecordDownloads::fillGap(qint64 address, int bytes, const QString &text)
{
    return records::fillGapInBox(m_ctx.form.ui->txtReceive, address, bytes, text);
}

void RecordDownloads::trimAndAppendData(const QString &text)
{
    records::trimAndAppend(m_ctx.form.ui->txtReceive, text);
}

QString RecordDownloads::appendDone(const QString &line)
{
    records::appendText(m_ctx.form.ui->txtHaveDone, line);
    return m_ctx.form.ui->txtHaveDone->toPlainText();
}

void RecordDownloads::startSteps(int ms)
{
    m_ctx.form.Timer3.start(ms);
}

void RecordDownloads::stopSteps()
{
    m_ctx.form.Timer3.stop();
}

void RecordDownloads::tell(const QString &text)
{
    m_ctx.messages.show(text, title::kSystemPrompt, MessageIcon::Warning);
}

} // namespace tq
