/*
 * Reads the logger's record memory over the serial link: a loop fetches whole pages, Timer3
 * fetches records one by one, and two buttons fetch a single page or record. Each read goes
 * through ReadPage, and its text lands in the form's boxes; the decoded record display also goes
 * to data.txt. m_running tells which download is active and m_stepRunning that a single read is
 * waiting, because clicks and ticks can arrive during a wait. Failures inside a download are
 * collected and shown in one message at its end.
 */
#include "records/RecordDownloads.h"

#include "link/NumberText.h"
#include "link/RequestCycle.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/Messages.h"
#include "mainwindow/ProgramFolder.h"
#include "mainwindow/TextFile.h"
#include "records/BoxText.h"
#include "records/PageReader.h"
#include "records/RecordMessages.h"
#include "records/RecordStore.h"
#include "records/RecordText.h"
#include "ui_frmMain.h"

#include <limits>

namespace tq {

using namespace records;

namespace {
// Int of the number in a box; nothing when the box holds no number.
std::optional<qint64> intOf(const QString &text)
{
    // Floor goes downwards for negative numbers too: 3.7 gives 3 and -0.5 gives -1. The limits
    // span all of qint64, so range checks are left to the callers.
    return number::whole(text, std::numeric_limits<qint64>::min(),
                         std::numeric_limits<qint64>::max(), number::Rounding::Floor);
}
} // namespace

// The store gets this object as its parent and is destroyed with it.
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

// Decides whether a command may begin. A stopped waiter means the window is closing, so that
// refusal is silent; the others tell the operator why. allowDuringRecords lets a single record be
// read between two steps of the timed download, but not during a page download.
bool RecordDownloads::mayStart(bool allowDuringRecords)
{
    if (m_ctx.link.waiter().stopped())
        return false;
    if (m_running == Download::Pages || (m_running == Download::Records && !allowDuringRecords)) {
        tell(message::downloadRunning());
        return false;
    }
    // Inside another request's wait every read of this command would be
    // refused: better not to start at all.
    if (m_stepRunning || m_ctx.link.busy()) {
        tell(message::linkBusy());
        return false;
    }
    return true;
}

// ReadPage puts 0 in place of a missing station number, so the commands check for one here before
// anything is sent.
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

void RecordDownloads::readAllPages()
{
    runPages(true);
}

void RecordDownloads::readPagesByCount()
{
    runPages(false);
}

// Fetches pages from address 0 upwards in one loop that stays inside this call until the last
// page, a stop, a lost port or the closing of the window. The checks come before any box is
// cleared, so a refused start leaves the display as it was.
void RecordDownloads::runPages(bool fixedPages)
{
    Ui::frmMain *ui = m_ctx.form.ui;
    if (!mayStart(false))
        return;
    if (!lineReady())
        return;

    // Index of the last page, counted from 0.
    qint64 last = kFixedPages - 1;
    if (!fixedPages) {
        const auto pages = number::parse(ui->txtRecPages->text());
        // Half-even rounding acts on the count minus one: "3" gives 2 and reads pages 0 to 2,
        // "3.5" gives 2.5 and also ends at 2, "4.5" gives 3.5 and ends at 4. "0" gives -1, and the
        // loop reads nothing.
        const auto rounded =
            pages ? number::round(*pages - 1, number::Rounding::HalfEven) : std::nullopt;
        if (!rounded)
            return tell(message::badPageCount());
        // 65535 / 200 is 327, the last page whose start fits the address; 328 pages pass and 329
        // are refused.
        if (*rounded > kLastByteAddress / kPageBytes)
            return tell(message::tooManyPages(ui->txtRecPages->text().trimmed()));
        last = *rounded;
    }

    // Must be set before the loop, which ends as soon as stop() clears it.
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

    // From here on timer ticks are skipped and other read commands are refused.
    m_running = Download::Pages;
    m_missed.clear();
    QString cause;
    Waiter &waiter = m_ctx.link.waiter();
    for (qint64 i = 0; i <= last; ++i) {
        ui->lblCountIC->setText(QString::number(i));
        // Checked before each page, so a stop during a read still lets that page finish and be
        // shown.
        if (!m_ctx.state.continueFlag)
            break;
        const PageRead page = ReadPage(m_ctx, i * kPageBytes, kPageRegisters);
        if (waiter.stopped())
            break;
        if (page.status == PageRead::Status::PortClosed) {
            cause = message::portLost();
            break;
        }
        // A failed page does not end the download. It is noted by its number counted from 1, and
        // its text is empty.
        if (page.status != PageRead::Status::Good)
            m_missed.append(i + 1);
        appendText(ui->txtReceive, page.text);
        m_ctx.link.DelayMs(kPagePauseMs);
        if (waiter.stopped())
            break;
    }
    m_running = Download::None;
    if (waiter.stopped())
        return; // the window is closing: nothing more to show

    ui->PicCounter->hide();
    QStringList report;
    if (!cause.isEmpty())
        report.append(cause);
    if (!m_missed.isEmpty())
        report.append(message::pagesMissed(m_missed));
    m_missed.clear();
    if (!report.isEmpty())
        tell(report.join(QLatin1Char('\n')));
}

// Compares the number in txtRecCount with the count in txtRecord, for single pages as well as
// records. With a count of 5, number 5 may go and 6 is past the end; a count of 0 is past the end
// for every number. Reaching the end also hides PicCounter and stops Timer3, so a caller need not.
// Numbers below 1 are not caught here but by the callers' address checks.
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

void RecordDownloads::readOnePage()
{
    Ui::frmMain *ui = m_ctx.form.ui;
    if (!mayStart(false))
        return;
    ui->SSTab2->lower(); // PicCounter lies over it

    // The bound is the record count, not the page count.
    const StepBound bound = checkBound();
    if (bound.kind == StepBound::Bad)
        return tell(bound.why);
    if (bound.kind == StepBound::Past)
        return;
    // Kept before the read, because the box can be edited during the wait.
    const QString numberText = ui->txtRecCount->text();
    if (!lineReady())
        return;

    // The page number is used as typed here, without Int.
    const double number = *number::parse(numberText);
    // Page 1 starts at 0 and page 2.5 at 300. Page 328 starts at 65400 and still fits; page 329
    // would start at 65600 and is refused below.
    const double start = (number - 1) * kPageBytes;
    const auto address = number::round(start, number::Rounding::HalfEven);
    if (!address || *address < 0 || *address > kLastByteAddress)
        return tell(message::pageOutOfRange(numberText.trimmed(), plainDecimal(start)));

    // Marks the wait, so that a timer tick or another command does not start a second read inside
    // it.
    m_stepRunning = true;
    const PageRead read = ReadPage(m_ctx, *address, kPageRegisters);
    m_stepRunning = false;
    if (m_ctx.link.waiter().stopped())
        return;
    // No request went out, so the boxes and the page number stay as they are.
    if (read.reads == 0)
        return tell(message::linkBusy());

    ui->lblSearchAdd->setText(plainDecimal(start));
    ui->lblCountIC->setText(numberText);
    m_ctx.form.setStateText(read.text);
    trimAndAppend(ui->txtReceive, read.text);
    // Moves on even after a bad reply, so the next click reads the following page; 2.5 becomes
    // 3.5.
    ui->txtRecCount->setText(plainDecimal(number + 1));
    if (read.status != PageRead::Status::Good)
        tell(message::pageNotRead(numberText.trimmed()));
}

void RecordDownloads::readOneRecord()
{
    // A single record may be read while the timed download runs.
    if (mayStart(true))
        recordStep(Origin::Click);
}

void RecordDownloads::timerTick()
{
    // A tick while a step (or any other request) still waits is skipped.
    if (m_stepRunning || m_ctx.link.busy() || m_running == Download::Pages ||
        m_ctx.link.waiter().stopped())
        return;
    recordStep(Origin::Timer);
}

// Reads the one record named in txtRecCount, shows it, writes the display to data.txt and advances
// the number. Click and timer share these steps and differ in how they report: a click tells the
// operator at once, while the timed download ends or saves the problem for its final message.
void RecordDownloads::recordStep(Origin origin)
{
    Ui::frmMain *ui = m_ctx.form.ui;
    const bool timed = origin == Origin::Timer;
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
        if (m_running == Download::Records)
            endRecordDownload(QString());
        return;
    }
    const QString numberText = ui->txtRecCount->text();
    const qint64 recordNumber = bound.number;
    if (!m_ctx.line.isOpen())
        return fail(m_running == Download::Records ? message::portLost() : message::portClosed());
    if (!m_ctx.link.stationId())
        return fail(message::badStation());
    // Record 3 starts at (3 - 1) * 28 = 56. Record 2341 starts at 65520 and is the last that fits.
    // Computing in double keeps a huge typed number from overflowing before the range check.
    const double start = (double(recordNumber) - 1) * kRecordBytes;
    if (start < 0 || start > kLastByteAddress)
        return fail(message::recordOutOfRange(numberText.trimmed(), plainDecimal(start)));
    // Keeps the fraction that the record number drops: 3.5 reads record 3 and leaves 4.5 in the
    // box.
    const double number = *number::parse(numberText);

    m_stepRunning = true;
    const PageRead read = ReadPage(m_ctx, qint64(start), kRecordRegisters);
    m_stepRunning = false;
    if (m_ctx.link.waiter().stopped())
        return;
    // Nothing was sent and the number has not moved, so a timed download tries the same record
    // again at its next tick.
    if (read.reads == 0) {
        if (!timed)
            tell(message::linkBusy());
        return;
    }

    ui->lblSearchAdd->setText(plainDecimal(start));
    // A record that cannot be decoded still adds its line break.
    appendText(ui->txtHaveDone, DoneData(read.text) + QLatin1Char('\n'));
    QString error;
    // data.txt gets the whole display after every step.
    if (!appendToFile(m_ctx.folder.file(QStringLiteral("data.txt")),
                      fileItem(ui->txtHaveDone->toPlainText()), &error)) {
        if (timed && m_running == Download::Records) {
            // Keeps the first file error alone; a message at each tick would interrupt the
            // download.
            if (m_dataFileError.isEmpty())
                m_dataFileError = error;
        } else {
            tell(message::dataFileFailed(error));
        }
    }
    ui->lblCountIC->setText(numberText);
    m_ctx.form.setStateText(read.text);
    trimAndAppend(ui->txtReceive, read.text);
    ui->txtRecCount->setText(plainDecimal(number + 1));

    if (read.status != PageRead::Status::Good) {
        if (timed && m_running == Download::Records)
            m_missed.append(recordNumber);
        else if (!timed)
            tell(message::recordNotRead(numberText.trimmed()));
    }
    // Set by stop() while this step was waiting; the end comes here, after the record has been
    // shown and any miss noted.
    if (m_endAfterStep)
        endRecordDownload(QString());
}

// Checks the line and both numbers before clearing anything, then leaves the reading to Timer3.
// Whether the number lies within the count is decided by the first tick, through checkBound.
void RecordDownloads::startRecordDownload()
{
    Ui::frmMain *ui = m_ctx.form.ui;
    if (!mayStart(false))
        return;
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
    m_running = Download::Records;
    m_missed.clear();
    m_dataFileError.clear();
    m_endAfterStep = false;
    // The first step follows one interval later; txtRecCount is not reset.
    m_ctx.form.Timer3.start(kRecordTimerMs);
}

// Ends either download. The page loop notices the cleared flag before its next page, whereas a
// record download is closed from here.
void RecordDownloads::stop()
{
    m_ctx.state.continueFlag = false;
    m_ctx.form.ui->PicCounter->hide();
    m_ctx.form.Timer3.stop();
    if (m_running == Download::Records) {
        // A waiting step still needs m_running and m_missed to record its outcome, and ending now
        // would reset them under it.
        if (m_stepRunning)
            m_endAfterStep = true; // the step that waits ends the download
        else
            endRecordDownload(QString());
    }
}

// Closes the timed download and shows its one report: the cause, the missed records and the first
// file error. With none of these it ends without a message. When no record download is running,
// just the cause is told.
void RecordDownloads::endRecordDownload(const QString &cause)
{
    m_ctx.form.Timer3.stop();
    m_ctx.form.ui->PicCounter->hide();
    QStringList report;
    if (!cause.isEmpty())
        report.append(cause);
    if (m_running == Download::Records) {
        if (!m_missed.isEmpty())
            report.append(message::recordsMissed(m_missed));
        if (!m_dataFileError.isEmpty())
            report.append(message::dataFileFailed(m_dataFileError));
    }
    // Reset after the report is built from these fields but before it is shown, so the download
    // already counts as over while the message is up.
    m_running = Download::None;
    m_missed.clear();
    m_dataFileError.clear();
    m_endAfterStep = false;
    if (!report.isEmpty())
        tell(report.join(QLatin1Char('\n')));
}

} // namespace tq
