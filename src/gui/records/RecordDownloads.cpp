#include "gui/records/RecordDownloads.h"

#include "core/records/DownloadSteps.h"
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
