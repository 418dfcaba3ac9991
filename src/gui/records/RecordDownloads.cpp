#include "gui/records/RecordDownloads.h"

#include "core/link/CommandGate.h"
#include "core/link/NumberText.h"
#include "core/link/RequestCycle.h"
#include "core/records/PageReader.h"
#include "core/records/RecordMessages.h"
#include "core/records/RecordText.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/TextFile.h"
#include "gui/form/BoxText.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "gui/records/RecordStore.h"
#include "ui_frmMain.h"

#include <limits>

namespace tq {

using namespace records;

namespace {
// Int of the number in a box; nothing when the box holds no number.
std::optional<qint64> intOf(const QString &text)
{
    return number::whole(text, std::numeric_limits<qint64>::min(),
                         std::numeric_limits<qint64>::max(), number::Rounding::Floor);
}
} // namespace

RecordDownloads::RecordDownloads(AppContext &ctx, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_store(new RecordStore(ctx, this))
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->cmdReadAllpage, &QAbstractButton::clicked, this, &RecordDownloads::readAllPages);
    connect(ui->CmdReadByPage, &QAbstractButton::clicked, this, &RecordDownloads::readPagesByCount);
    connect(ui->Command2, &QAbstractButton::clicked, this, &RecordDownloads::readOnePage);
    connect(ui->cmdReadOneRec, &QAbstractButton::clicked, this, &RecordDownloads::readOneRecord);
    connect(ui->cmdRedall, &QAbstractButton::clicked, this, &RecordDownloads::startRecordDownload);
    connect(ui->cmdStopGet, &QAbstractButton::clicked, this, &RecordDownloads::stop);
    connect(&ctx.form.Timer3, &QTimer::timeout, this, &RecordDownloads::timerTick);

    // Timer3 ticks from the start; its first tick finds the record count 0
    // and stops it.
    ctx.form.Timer3.start(kStartupTimerMs);
}

void RecordDownloads::tell(const QString &text)
{
    m_ctx.messages.show(text, title::kSystemPrompt, MessageIcon::Warning);
}

RecordDownloads::Download RecordDownloads::running() const
{
    return m_ctx.gate.download();
}

bool RecordDownloads::mayStart(bool allowDuringRecords)
{
    if (m_ctx.link.waiter().stopped())
        return false;
    const Download now = running();
    if (now == Download::Pages || (now == Download::Records && !allowDuringRecords)) {
        tell(message::downloadRunning());
        return false;
    }
    return true;
}

void RecordDownloads::whenPortFree(bool allowDuringRecords, void (RecordDownloads::*command)())
{
    // Told at once when it cannot run at all; otherwise it runs when the
    // port is free, and looks again then: another download may have started
    // in the meantime.
    if (!mayStart(allowDuringRecords))
        return;
    m_ctx.gate.run([this, allowDuringRecords, command] {
        if (mayStart(allowDuringRecords))
            (this->*command)();
    });
}

bool RecordDownloads::lineReady()
{
    if (!m_ctx.line.isOpen()) {
        tell(message::portClosed());
        return false;
    }
    if (!m_ctx.link.stationId()) {
        tell(message::badStation());
        return false;
    }
    return true;
}

std::optional<qint64> RecordDownloads::recordCount() const
{
    return intOf(m_ctx.form.ui->txtRecord->text());
}

void RecordDownloads::readAllPages()
{
    whenPortFree(false, &RecordDownloads::readAllPagesNow);
}

void RecordDownloads::readPagesByCount()
{
    whenPortFree(false, &RecordDownloads::readPagesByCountNow);
}

void RecordDownloads::readAllPagesNow()
{
    runPages(true);
}

void RecordDownloads::readPagesByCountNow()
{
    runPages(false);
}

void RecordDownloads::runPages(bool fixedPages)
{
    Ui::frmMain *ui = m_ctx.form.ui;
    if (!lineReady())
        return;

    qint64 last = kFixedPages - 1;
    if (!fixedPages) {
        const auto pages = number::parse(ui->txtRecPages->text());
        const auto rounded =
            pages ? number::round(*pages - 1, number::Rounding::HalfEven) : std::nullopt;
        if (!rounded)
            return tell(message::badPageCount());
        if (*rounded > kLastByteAddress / kPageBytes)
            return tell(message::tooManyPages(ui->txtRecPages->text().trimmed()));
        last = *rounded;
    }

    m_ctx.state.continueFlag = true;
    ui->txtReceive->clear();
    ui->txtHaveDone->clear();
    ui->PicCounter->show();
    if (fixedPages) {
        // Every page the record memory can hold, whatever the logger reports.
        ui->txtRecord->setText(QString::number(kFixedRecords));
        ui->txtRecPoint->setText(QString::number(kFixedPointer));
        ui->txtRecPages->setText(QString::number(kFixedPages));
    }

    m_ctx.gate.begin(CommandGate::Activity::PageDownload);
    QList<qint64> missed;
    QString cause;
    qint64 next = 0; // the first page not asked for
    Waiter &waiter = m_ctx.link.waiter();
    for (qint64 i = 0; i <= last; ++i) {
        ui->lblCountIC->setText(QString::number(i));
        if (!m_ctx.state.continueFlag)
            break;
        const PageRead page = ReadPage(m_ctx, i * kPageBytes, kPageRegisters);
        if (waiter.stopped())
            break;
        if (page.reads == 0) {
            cause = message::portLost();
            break;
        }
        next = i + 1;
        // A page that could not be read keeps its place as a gap mark, so
        // the bytes on either side of it never make one record.
        if (!page.good())
            missed.append(i + 1);
        appendText(ui->txtReceive, page.text);
        if (page.fileFailed) {
            cause = message::pageFileFailed(page.fileError);
            break;
        }
        // Commands clicked meanwhile run between two pages.
        m_ctx.gate.letWaitingRun();
        if (waiter.stopped())
            break;
        m_ctx.link.DelayMs(kPagePauseMs);
        if (waiter.stopped())
            break;
    }
    m_ctx.gate.end(CommandGate::Activity::PageDownload);
    if (waiter.stopped())
        return; // the window is closing: nothing more to show
    ui->PicCounter->hide();

    QStringList report;
    if (!cause.isEmpty())
        report.append(cause);
    const qint64 records = recordCount().value_or(0);
    if (!missed.isEmpty())
        report.append(message::pagesMissed(missed, recordsOnPages(missed, records)));
    if (next <= last) {
        QList<qint64> unread;
        for (qint64 p = next + 1; p <= last + 1; ++p)
            unread.append(p);
        report.append(message::pagesNotAskedFor(unread, recordsOnPages(unread, records)));
    }
    if (!report.isEmpty())
        tell(report.join(QLatin1Char('\n')));
}

RecordDownloads::StepBound RecordDownloads::checkBound()
{
    Ui::frmMain *ui = m_ctx.form.ui;
    const auto recordCount = intOf(ui->txtRecord->text());
    if (!recordCount)
        return {StepBound::Bad, 0, message::badRecordCount()};
    const auto number = intOf(ui->txtRecCount->text());
    if (!number)
        return {StepBound::Bad, 0, message::badRecordNumber()};
    if (*recordCount < *number || *recordCount == 0) {
        ui->PicCounter->hide();
        m_ctx.form.Timer3.stop();
        return {StepBound::Past, *number, {}};
    }
    return {StepBound::Go, *number, {}};
}

void RecordDownloads::placeBlock(qint64 address, int bytes, const PageRead &read)
{
    QPlainTextEdit *box = m_ctx.form.ui->txtReceive;
    // A block read again after a gap takes the gap's place; a block that
    // still cannot be read leaves its mark where it is.
    if (fillGapInBox(box, address, bytes, read.good() ? read.text : gapText(address, bytes)))
        return;
    trimAndAppend(box, read.text);
}

void RecordDownloads::readOnePage()
{
    whenPortFree(false, &RecordDownloads::readOnePageNow);
}

void RecordDownloads::readOnePageNow()
{
    Ui::frmMain *ui = m_ctx.form.ui;
    ui->SSTab2->lower(); // PicCounter lies over it

    // The bound is the record count, not the page count.
    const StepBound bound = checkBound();
    if (bound.kind == StepBound::Bad)
        return tell(bound.why);
    if (bound.kind == StepBound::Past)
        return;
    const QString numberText = ui->txtRecCount->text();
    if (!lineReady())
        return;

    // The page number is used as typed here, without Int.
    const double number = *number::parse(numberText);
    const double start = (number - 1) * kPageBytes;
    const auto address = number::round(start, number::Rounding::HalfEven);
    if (!address || *address < 0 || *address > kLastByteAddress)
        return tell(message::pageOutOfRange(numberText.trimmed(), plainDecimal(start)));

    const PageRead read = ReadPage(m_ctx, *address, kPageRegisters);
    if (m_ctx.link.waiter().stopped())
        return;
    if (read.reads == 0)
        return tell(read.status == PageRead::Status::Busy ? message::linkBusy()
                                                          : message::portClosed());

    ui->lblSearchAdd->setText(plainDecimal(start));
    ui->lblCountIC->setText(numberText);
    m_ctx.form.setStateText(read.text);
    placeBlock(*address, 2 * kPageRegisters, read);
    ui->txtRecCount->setText(plainDecimal(number + 1));
    QStringList report;
    if (!read.good())
        report.append(message::pageNotRead(numberText.trimmed()));
    if (read.fileFailed)
        report.append(message::pageFileFailed(read.fileError));
    if (!report.isEmpty())
        tell(report.join(QLatin1Char('\n')));
}

void RecordDownloads::readOneRecord()
{
    // A single record may be read while the timed download runs.
    whenPortFree(true, &RecordDownloads::readOneRecordNow);
}

void RecordDownloads::readOneRecordNow()
{
    recordStep(Origin::Click);
}

void RecordDownloads::timerTick()
{
    // A tick while the port is held is skipped, as during a page loop.
    if (running() == Download::Pages)
        return;
    m_ctx.gate.runIfFree([this] { recordStep(Origin::Timer); });
}

void RecordDownloads::recordStep(Origin origin)
{
    Ui::frmMain *ui = m_ctx.form.ui;
    const bool timed = origin == Origin::Timer;
    const bool downloading = running() == Download::Records;
    // A step of the timed download that cannot go on ends the download.
    const auto fail = [&](const QString &why) {
        if (timed)
            endRecordDownload(why);
        else
            tell(why);
    };

    const StepBound bound = checkBound();
    if (bound.kind == StepBound::Bad)
        return fail(bound.why);
    if (bound.kind == StepBound::Past) {
        // The normal end of a timed download: the number passed the count.
        if (downloading)
            endRecordDownload(QString());
        return;
    }
    const QString numberText = ui->txtRecCount->text();
    const qint64 recordNumber = bound.number;
    if (!m_ctx.line.isOpen())
        return fail(downloading ? message::portLost() : message::portClosed());
    if (!m_ctx.link.stationId())
        return fail(message::badStation());
    const double start = (double(recordNumber) - 1) * kRecordBytes;
    if (start < 0 || start > kLastByteAddress)
        return fail(message::recordOutOfRange(numberText.trimmed(), plainDecimal(start)));
    const double number = *number::parse(numberText);

    const PageRead read = [&] {
        const CommandGate::Mark reading(m_ctx.gate, CommandGate::Activity::RecordRead);
        return ReadPage(m_ctx, qint64(start), kRecordRegisters);
    }();
    if (m_ctx.link.waiter().stopped())
        return;
    if (read.reads == 0)
        return fail(downloading ? message::portLost() : message::portClosed());

    ui->lblSearchAdd->setText(plainDecimal(start));
    appendText(ui->txtHaveDone, DoneData(read.text) + QLatin1Char('\n'));
    QString dataError;
    // data.txt gets the whole display after every step.
    const bool dataSaved = m_ctx.append(m_ctx.folder.file(QStringLiteral("data.txt")),
                                        fileItem(ui->txtHaveDone->toPlainText()), &dataError);
    ui->lblCountIC->setText(numberText);
    m_ctx.form.setStateText(read.text);
    placeBlock(qint64(start), 2 * kRecordRegisters, read);
    ui->txtRecCount->setText(plainDecimal(number + 1));

    QStringList trouble;
    if (read.fileFailed)
        trouble.append(message::pageFileFailed(read.fileError));
    if (!dataSaved)
        trouble.append(message::dataFileFailed(dataError));
    if (!read.good()) {
        if (timed && downloading)
            m_missed.append(recordNumber);
        else if (!timed)
            trouble.prepend(message::recordNotRead(numberText.trimmed()));
    }
    // A file that cannot take its line ends the download: what is read from
    // now on could not be kept.
    if (downloading && (read.fileFailed || !dataSaved)) {
        trouble.append(message::recordDownloadCut());
        return endRecordDownload(trouble.join(QLatin1Char('\n')));
    }
    if (!timed && !trouble.isEmpty())
        tell(trouble.join(QLatin1Char('\n')));
    if (m_endAfterStep)
        endRecordDownload(QString());
}

void RecordDownloads::startRecordDownload()
{
    whenPortFree(false, &RecordDownloads::startRecordDownloadNow);
}

void RecordDownloads::startRecordDownloadNow()
{
    Ui::frmMain *ui = m_ctx.form.ui;
    if (!lineReady())
        return;
    if (!intOf(ui->txtRecord->text()))
        return tell(message::badRecordCount());
    if (!intOf(ui->txtRecCount->text()))
        return tell(message::badRecordNumber());

    m_ctx.state.continueFlag = true;
    ui->txtReceive->clear();
    ui->txtHaveDone->clear();
    ui->PicCounter->show();
    m_ctx.gate.begin(CommandGate::Activity::RecordDownload);
    m_missed.clear();
    m_endAfterStep = false;
    // The first step follows one interval later; txtRecCount is not reset.
    m_ctx.form.Timer3.start(kRecordTimerMs);
}

void RecordDownloads::stop()
{
    m_ctx.state.continueFlag = false;
    m_ctx.form.ui->PicCounter->hide();
    m_ctx.form.Timer3.stop();
    if (running() == Download::Records) {
        if (m_ctx.gate.running(CommandGate::Activity::RecordRead))
            m_endAfterStep = true; // the step that waits ends the download
        else
            endRecordDownload(QString());
    }
}

void RecordDownloads::endRecordDownload(const QString &cause)
{
    m_ctx.form.Timer3.stop();
    m_ctx.form.ui->PicCounter->hide();
    QStringList report;
    if (!cause.isEmpty())
        report.append(cause);
    if (running() == Download::Records && !m_missed.isEmpty())
        report.append(message::recordsMissed(m_missed));
    m_ctx.gate.end(CommandGate::Activity::RecordDownload);
    m_missed.clear();
    m_endAfterStep = false;
    if (!report.isEmpty())
        tell(report.join(QLatin1Char('\n')));
}

} // namespace tq
