/*
 * Connects the download buttons and the step timer to the page, fast and record-by-record
 * downloads, and gives those downloads the form's boxes to read and fill. A button's handler goes
 * through whenPortFree(), and most then enter runReported(), which points m_report at a local list
 * so that tell() collects lines instead of opening a box. While it runs, a download calls back
 * into the view methods, which also set m_cleared and m_gapFilled. Those marks, or the end of a
 * record download, decide whether the data text goes into the history afterwards. Timer ticks go
 * through the gate's runIfFree() instead, and stop() goes straight in.
 */
#include "gui/records/RecordDownloads.h"

#include "core/history/HistoryRecords.h"
#include "core/link/NumberText.h"
#include "core/link/QtSerialLine.h"
#include "core/records/DownloadSteps.h"
#include "core/records/FastDownload.h"
#include "core/records/RecordMessages.h"
#include "core/records/RecordText.h"
#include "gui/form/BoxText.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "gui/history/HistoryKeeper.h"
#include "gui/records/RecordStore.h"
#include "ui_frmMain.h"

#include <QScopedValueRollback>

namespace tq {

// m_pages and m_records receive this object as their view before m_stepTimer, declared after them,
// exists. Their constructors must therefore not call startSteps() or stopSteps().
RecordDownloads::RecordDownloads(AppContext &ctx, HistoryKeeper &history, QObject *parent)
    : QObject(parent), ProgressPanel(ctx.form), m_ctx(ctx), m_history(history),
      m_store(new RecordStore(ctx, this)), m_pages(ctx, *this), m_records(ctx, *this)
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->cmdReadAllpage, &QAbstractButton::clicked, this, &RecordDownloads::readAllPages);
    connect(ui->cmdFastRead, &QAbstractButton::clicked, this, &RecordDownloads::readFast);
    connect(ui->CmdReadByPage, &QAbstractButton::clicked, this, &RecordDownloads::readPagesByCount);
    connect(ui->Command2, &QAbstractButton::clicked, this, &RecordDownloads::readOnePage);
    connect(ui->cmdReadOneRec, &QAbstractButton::clicked, this, &RecordDownloads::readOneRecord);
    connect(ui->cmdRedall, &QAbstractButton::clicked, this, &RecordDownloads::startRecordDownload);
    connect(ui->cmdStopGet, &QAbstractButton::clicked, this, &RecordDownloads::stop);
    connect(&m_stepTimer, &QTimer::timeout, this, &RecordDownloads::timerTick);
    // If a download calls startSteps() within this interval, the same timer is restarted and the
    // start-up tick no longer comes.
    m_stepTimer.start(kStartupTimerMs);
}

RecordDownloads::Download RecordDownloads::running() const
{
    return m_ctx.gate.download();
}

// Each command below tells at once why it cannot run; what a download tells
// at its end is held back by runReported() for the history's outcome.

void RecordDownloads::runReported(const std::function<bool()> &command)
{
    // m_report points at this local only inside the block below, so the pointer is put back before
    // the list is joined and shown.
    QStringList report;
    bool ended = false;
    {
        // A command that runs inside this one (between two pages) keeps
        // its own report and marks.
        const QScopedValueRollback<QStringList *> collect(m_report, &report);
        // The outer command's marks come back when the block ends, so a nested command that clears
        // the text or fills a gap does not count as the outer one having done so.
        const QScopedValueRollback<bool> cleared(m_cleared, false);
        const QScopedValueRollback<bool> filled(m_gapFilled, false);
        // The commands return their mark by value here, while it is still their own; after the
        // block the members hold the outer command's values again.
        ended = command();
    }
    if (m_ctx.link.waiter().stopped())
        return; // the program is closing: nothing more to show
    if (ended) {
        // With no number in the count box, the limit handed on is 0.
        const qint64 limit = recordCount().value_or(0);
        const HistoryKeeper::Kept kept = m_history.keepDownload(
            history::processedRecords(m_ctx.form.ui->txtReceive->toPlainText(), limit));
        // The history's text is shown when it asks for it with tell, or when the download has
        // lines to show anyway. With tell false and an empty report, no box opens.
        if (!kept.text.isEmpty() && (kept.tell || !report.isEmpty()))
            report.append(kept.text);
    }
    if (!report.isEmpty())
        m_ctx.messages.show(report.join(QLatin1Char('\n')), title::kSystemPrompt,
                            MessageIcon::Warning);
}

// Compares the state before and after, so a command that finds no record download running gives
// false. Stopping a page download gives false here too: its history is kept by the page command's
// own runReported(), through m_cleared.
bool RecordDownloads::recordDownloadEnds(const std::function<void()> &command)
{
    const bool was = m_records.running();
    command();
    return was && !m_records.running();
}

void RecordDownloads::readAllPages()
{
    // This click may arrive while another command's runReported() is still on the stack. Without
    // the null, a refusal told now would join that command's list and appear only at its end.
    const QScopedValueRollback<QStringList *> now(m_report, nullptr);
    records::whenPortFree(m_ctx, *this, records::DuringRecords::Refused, [this] {
        runReported([this] {
            m_pages.readPages(records::PageDownload::Extent::WholeMemory);
            // Stays false when the download gave up before clearTexts(), so old text on the form
            // is not taken into the history a second time.
            return m_cleared;
        });
    });
}

void RecordDownloads::readFast()
{
    const QScopedValueRollback<QStringList *> now(m_report, nullptr);
    records::whenPortFree(m_ctx, *this, records::DuringRecords::Refused, [this] {
        runReported([this] {
            readFastNow();
            return m_cleared;
        });
    });
}

// Runs the whole fast download before returning: the callbacks fill the boxes page by page, and
// the result is then turned into a single tell(). Call it inside runReported(), which holds that
// text back and reads m_cleared afterwards.
void RecordDownloads::readFastNow()
{
    // Tested before clearTexts(), so a line that is not ready leaves the earlier data on the form
    // and m_cleared false.
    if (!records::lineReady(m_ctx, *this))
        return;
    clearTexts();
    showProgress(true);
    qint32 baud = QtSerialLine::baudOf(m_ctx.line.settings());
    // The rate kept in the state stands in when the line's settings yield no positive rate.
    if (baud <= 0)
        baud = m_ctx.state.baudRate;
    records::FastDownload fast(m_ctx, baud);
    fast.storeView = &m_store->boxes();
    fast.onProgress = [this](const records::FastDownload::Progress &p) {
        // The counter is one behind the page in progress: 0 at page 1, 4 at page 5.
        showCounter(double(p.page - 1));
    };
    fast.onPage = [this](qint64, const QString &text) { appendData(text); };
    const records::FastDownload::Result r = fast.run(records::FastDownload::Extent::RecordPages);
    if (m_ctx.link.waiter().stopped())
        return; // the program is closing: nothing more to show
    showProgress(false);

    using End = records::FastDownload::Result::End;
    QStringList report;
    switch (r.end) {
    // Neither end adds a line of its own, but missed pages and pages not asked for are still
    // reported below.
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
    // Pages count from 1, so with 10 pages and 7 asked for, the list becomes 8, 9 and 10. When all
    // were asked for, the block is skipped.
    if (r.pages > 0 && r.pagesAsked < r.pages) {
        QList<qint64> unread;
        for (qint64 p = r.pagesAsked + 1; p <= r.pages; ++p)
            unread.append(p);
        report.append(records::message::pagesNotAskedFor(
            unread, records::recordsOnPages(unread, r.recordCount)));
    }
    // An empty report is not told, since an empty line in m_report would make runReported() open a
    // box.
    if (!report.isEmpty())
        tell(report.join(QLatin1Char('\n')));
}

void RecordDownloads::readPagesByCount()
{
    const QScopedValueRollback<QStringList *> now(m_report, nullptr);
    records::whenPortFree(m_ctx, *this, records::DuringRecords::Refused, [this] {
        runReported([this] {
            m_pages.readPages(records::PageDownload::Extent::PageCount);
            return m_cleared;
        });
    });
}

void RecordDownloads::readOnePage()
{
    const QScopedValueRollback<QStringList *> now(m_report, nullptr);
    records::whenPortFree(m_ctx, *this, records::DuringRecords::Refused, [this] {
        runReported([this] {
            m_ctx.form.ui->SSTab2->lower(); // PicCounter lies over it
            m_pages.readOnePage();
            // A page that filled no gap mark leaves the history as it is.
            return m_gapFilled;
        });
    });
}

void RecordDownloads::readOneRecord()
{
    const QScopedValueRollback<QStringList *> now(m_report, nullptr);
    records::whenPortFree(m_ctx, *this, records::DuringRecords::Allowed, [this] {
        runReported([this] {
            // A step by hand may be the one the timed download waited for
            // to end after.
            return recordDownloadEnds(
                       [this] { m_records.step(records::RecordDownload::Step::ByHand); }) ||
                   m_gapFilled;
        });
    });
}

// start() runs outside runReported(), so what it tells is shown at once. The history is kept
// later, by the tick, the step by hand or the stop that ends the download.
void RecordDownloads::startRecordDownload()
{
    const QScopedValueRollback<QStringList *> now(m_report, nullptr);
    records::whenPortFree(m_ctx, *this, records::DuringRecords::Refused,
                          [this] { m_records.start(); });
}

void RecordDownloads::timerTick()
{
    const QScopedValueRollback<QStringList *> now(m_report, nullptr);
    // A tick while the port is held is skipped, as during a page loop.
    if (running() == Download::Pages)
        return;
    // The tick left from start-up, before 按条读取所有记录 was clicked, only
    // stops the timer: a download never starts by itself, whatever record
    // count the window shows by then.
    if (running() != Download::Records) {
        m_stepTimer.stop();
        return;
    }
    // A missed tick needs no queue, because the timer repeats and the next tick tries again.
    m_ctx.gate.runIfFree([this] {
        runReported([this] {
            return recordDownloadEnds(
                [this] { m_records.step(records::RecordDownload::Step::Timed); });
        });
    });
}

// Does not wait for a free port, since it has to act while a download holds it. Both downloads are
// told to stop without asking which is running.
void RecordDownloads::stop()
{
    const QScopedValueRollback<QStringList *> now(m_report, nullptr);
    runReported([this] {
        return recordDownloadEnds([this] {
            m_pages.stop();
            m_records.stop();
        });
    });
}

std::optional<qint64> RecordDownloads::recordCount() const
{
    return records::intOf(m_ctx.form.ui->txtRecord->text());
}

std::optional<double> RecordDownloads::number() const
{
    return number::parse(m_ctx.form.ui->txtRecCount->text());
}

void RecordDownloads::setNumber(double number)
{
    m_ctx.form.ui->txtRecCount->setText(records::plainDecimal(number));
}

std::optional<double> RecordDownloads::pageCount() const
{
    return number::parse(m_ctx.form.ui->txtRecPages->text());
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
    // Marks the start of a download for runReported(); the mark is set even if the boxes were
    // already empty.
    m_cleared = true;
    m_ctx.form.ui->txtReceive->clear();
    m_ctx.form.ui->txtHaveDone->clear();
}

void RecordDownloads::showAddress(double address)
{
    m_ctx.form.ui->lblSearchAdd->setText(records::plainDecimal(address));
}

void RecordDownloads::appendData(const QString &text)
{
    records::appendText(m_ctx.form.ui->txtReceive, text);
}

bool RecordDownloads::fillGap(qint64 address, int bytes, const QString &text)
{
    const bool filled = records::fillGapInBox(m_ctx.form.ui->txtReceive, address, bytes, text);
    // Once set, the mark survives later blocks that fill nothing, so one filled gap is enough for
    // the command.
    m_gapFilled = m_gapFilled || filled;
    return filled;
}

void RecordDownloads::trimAndAppendData(const QString &text)
{
    records::trimAndAppend(m_ctx.form.ui->txtReceive, text);
}

// Returns the whole text of the box, earlier lines included, not only the line just added.
QString RecordDownloads::appendDone(const QString &line)
{
    records::appendText(m_ctx.form.ui->txtHaveDone, line);
    return m_ctx.form.ui->txtHaveDone->toPlainText();
}

void RecordDownloads::startSteps(int ms)
{
    m_stepTimer.start(ms);
}

void RecordDownloads::stopSteps()
{
    m_stepTimer.stop();
}

// Inside runReported() the text joins the held-back report; elsewhere m_report is null and the
// operator sees a box at once.
void RecordDownloads::tell(const QString &text)
{
    if (m_report)
        m_report->append(text);
    else
        m_ctx.messages.show(text, title::kSystemPrompt, MessageIcon::Warning);
}

} // namespace tq
