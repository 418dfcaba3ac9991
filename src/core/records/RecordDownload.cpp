/*
 * Downloads the record memory one record per step, either on a timer or singly. start() checks the
 * inputs, marks the download in the gate and starts the timed steps; step() reads the record the
 * number box names, shows and saves it, and moves the number on by one. The gate holds whether a
 * download runs, so each way of finishing one goes through end(), which clears that mark and
 * reports the records missed.
 */
#include "core/records/RecordDownload.h"

#include "core/link/CommandGate.h"
#include "core/link/NumberText.h"
#include "core/link/RequestCycle.h"
#include "core/link/SerialLine.h"
#include "core/records/DownloadSteps.h"
#include "core/records/RecordMessages.h"
#include "core/records/RecordText.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/ProgramState.h"

#include <QStringList>

namespace tq::records {

bool RecordDownload::running() const
{
    return m_ctx.gate.running(CommandGate::Activity::RecordDownload);
}

void RecordDownload::start()
{
    if (!lineReady(m_ctx, m_view))
        return;
    if (!m_view.recordCount())
        return m_view.tell(message::badRecordCount());
    const auto given = m_view.number();
    if (!given || !number::round(*given, number::Rounding::Floor))
        return m_view.tell(message::badRecordNumber());

    // Nothing is cleared until the checks above have passed, so a refused start leaves the earlier
    // texts in place.
    m_view.clearTexts();
    m_view.showProgress(true);
    m_ctx.gate.begin(CommandGate::Activity::RecordDownload);
    m_missed.clear();
    m_endAfterStep = false;
    // The number box is not reset: the download goes on from where it stands.
    m_view.startSteps(kStepMs);
}

void RecordDownload::step(Step kind)
{
    const bool timed = kind == Step::Timed;
    const bool downloading = running();
    // A timed step that fails ends the whole download; a single one only tells the operator.
    const auto fail = [&](const QString &why) {
        if (timed)
            end(why);
        else
            m_view.tell(why);
    };

    const StepBound bound = checkBound(m_view);
    if (bound.kind == StepBound::Bad)
        return fail(bound.why);
    if (bound.kind == StepBound::Past) {
        // The normal end of a timed download: the number passed the count.
        if (downloading)
            end(QString());
        return;
    }
    const double number = *m_view.number();
    const QString numberText = plainDecimal(number);
    const qint64 recordNumber = bound.number;
    if (!m_ctx.line.isOpen())
        return fail(downloading ? message::portLost() : message::portClosed());
    if (!m_ctx.link.stationId())
        return fail(message::badStation());
    // The rounded-down number sets the address, while the unrounded one goes on in the box: 2.5
    // reads record 2 at byte 28 and leaves 3.5. Number 0 gives -28 and is refused.
    const double start = (double(recordNumber) - 1) * kRecordBytes;
    if (start < 0 || start > kLastByteAddress)
        return fail(message::recordOutOfRange(numberText, plainDecimal(start)));

    const PageRead read = [&] {
        // Marked only while the read is under way, which is how stop() knows that a step is still
        // waiting. This form of ReadPage does not ask again after silence, so a dead line costs
        // one request per step.
        const CommandGate::Mark reading(m_ctx.gate, CommandGate::Activity::RecordRead);
        return ReadPage(m_ctx, qint64(start), kRecordRegisters);
    }();
    if (m_ctx.link.waiter().stopped())
        return;
    if (read.reads == 0)
        return fail(downloading ? message::portLost() : message::portClosed());

    m_view.showAddress(start);
    const QString done = m_view.appendDone(recordLine(read.text) + QLatin1Char('\n'));
    QString dataError;
    // data.txt gets all the decoded lines after every step.
    const bool dataSaved =
        m_ctx.append(m_ctx.folder.file(QStringLiteral("data.txt")), fileItem(done), &dataError);
    m_view.showCounter(number);
    m_ctx.link.display().setStateText(read.text);
    placeBlock(m_view, qint64(start), 2 * kRecordRegisters, read);
    // Moves on even when the record was not read, so a timed download does not stick at one
    // record; the gap mark keeps the place for a later single read.
    m_view.setNumber(number + 1);

    QStringList trouble;
    if (read.fileFailed)
        trouble.append(message::pageFileFailed(read.fileError));
    if (!dataSaved)
        trouble.append(message::dataFileFailed(dataError));
    // Misses of a timed download are collected for end() to name together; that of a single step
    // is told at once, ahead of any file trouble.
    if (!read.good()) {
        if (timed && downloading)
            m_missed.append(recordNumber);
        else if (!timed)
            trouble.prepend(message::recordNotRead(numberText));
    }
    // A file that cannot take its line ends the download: what is read from
    // now on could not be kept.
    if (downloading && (read.fileFailed || !dataSaved)) {
        trouble.append(message::recordDownloadCut());
        return end(trouble.join(QLatin1Char('\n')));
    }
    if (!timed && !trouble.isEmpty())
        m_view.tell(trouble.join(QLatin1Char('\n')));
    if (m_endAfterStep)
        end(QString());
}

void RecordDownload::stop()
{
    m_view.showProgress(false);
    m_view.stopSteps();
    if (running()) {
        if (m_ctx.gate.running(CommandGate::Activity::RecordRead))
            m_endAfterStep = true; // the step that waits ends the download
        else
            end(QString());
    }
}

void RecordDownload::end(const QString &cause)
{
    m_view.stopSteps();
    m_view.showProgress(false);
    QStringList report;
    if (!cause.isEmpty())
        report.append(cause);
    // Has to come before the gate and the list are cleared below, as the report needs both.
    if (running() && !m_missed.isEmpty())
        report.append(message::recordsMissed(m_missed));
    m_ctx.gate.end(CommandGate::Activity::RecordDownload);
    m_missed.clear();
    m_endAfterStep = false;
    // Told last, when the download is already closed and its state reset.
    if (!report.isEmpty())
        m_view.tell(report.join(QLatin1Char('\n')));
}

} // namespace tq::records
