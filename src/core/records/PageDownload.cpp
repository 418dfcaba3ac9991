#include "core/records/PageDownload.h"

#include "core/link/CommandGate.h"
#include "core/link/NumberText.h"
#include "core/link/RequestCycle.h"
#include "core/records/DownloadSteps.h"
#include "core/records/PageReader.h"
#include "core/records/RecordMessages.h"
#include "core/records/RecordText.h"
#include "core/settings/ProgramState.h"

#include <QStringList>

namespace tq::records {

void PageDownload::stop()
{
    m_stopped = true;
}

void PageDownload::readPages(Extent extent)
{
    const bool wholeMemory = extent == Extent::WholeMemory;
    if (!lineReady(m_ctx, m_view))
        return;

    qint64 last = kFixedPages - 1;
    if (!wholeMemory) {
        const auto pages = m_view.pageCount();
        const auto rounded =
            pages ? number::round(*pages - 1, number::Rounding::HalfEven) : std::nullopt;
        if (!rounded)
            return m_view.tell(message::badPageCount());
        if (*rounded > kLastByteAddress / kPageBytes)
            return m_view.tell(message::tooManyPages(plainDecimal(*pages)));
        last = *rounded;
    }

    m_stopped = false;
    m_view.clearTexts();
    m_view.showProgress(true);
    if (wholeMemory)
        m_view.showWholeMemory(kFixedRecords, kFixedPointer, kFixedPages);

    QList<qint64> missed;
    QString cause;
    qint64 next = 0;     // the first page not asked for
    int silentPages = 0; // pages in a row with no byte back
    Waiter &waiter = m_ctx.link.waiter();
    {
        const CommandGate::Mark downloading(m_ctx.gate, CommandGate::Activity::PageDownload);
        for (qint64 i = 0; i <= last; ++i) {
            m_view.showCounter(double(i));
            if (m_stopped)
                break;
            // A page lost for one missing reply is asked again; after a page
            // that got no byte at all, the next is asked once.
            const PageRead page =
                ReadPage(m_ctx, i * kPageBytes, kPageRegisters,
                         ReadPlan{nullptr, silentPages > 0 ? 1 : kReadsPerPage, true});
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
            m_view.appendData(page.text);
            if (page.fileFailed) {
                cause = message::pageFileFailed(page.fileError);
                break;
            }
            silentPages = page.silent ? silentPages + 1 : 0;
            if (silentPages >= kSilentPages) {
                cause = message::lineSilent(kSilentPages);
                break;
            }
            m_ctx.gate.letWaitingRun();
            if (waiter.stopped())
                break;
            m_ctx.link.DelayMs(kPagePauseMs);
            if (waiter.stopped())
                break;
        }
    }
    if (waiter.stopped())
        return; // the program is closing: nothing more to show
    m_view.showProgress(false);

    QStringList report;
    if (!cause.isEmpty())
        report.append(cause);
    const qint64 records = m_view.recordCount().value_or(0);
    if (!missed.isEmpty())
        report.append(message::pagesMissed(missed, recordsOnPages(missed, records)));
    if (next <= last) {
        QList<qint64> unread;
        for (qint64 p = next + 1; p <= last + 1; ++p)
            unread.append(p);
        report.append(message::pagesNotAskedFor(unread, recordsOnPages(unread, records)));
    }
    if (!report.isEmpty())
        m_view.tell(report.join(QLatin1Char('\n')));
}

void PageDownload::readOnePage()
{
    // The bound is the record count, not the page count.
    const StepBound bound = checkBound(m_view);
    if (bound.kind == StepBound::Bad)
        return m_view.tell(bound.why);
    if (bound.kind == StepBound::Past)
        return;
    // The page number is used as given here, not rounded down.
    const double number = *m_view.number();
    const QString numberText = plainDecimal(number);
    if (!lineReady(m_ctx, m_view))
        return;

    const double start = (number - 1) * kPageBytes;
    const auto address = number::round(start, number::Rounding::HalfEven);
    if (!address || *address < 0 || *address > kLastByteAddress)
        return m_view.tell(message::pageOutOfRange(numberText, plainDecimal(start)));

    const PageRead read =
        ReadPage(m_ctx, *address, kPageRegisters, ReadPlan{nullptr, kReadsPerPage, true});
    if (m_ctx.link.waiter().stopped())
        return;
    if (read.reads == 0)
        return m_view.tell(read.status == PageRead::Status::Busy ? message::linkBusy()
                                                                 : message::portClosed());

    m_view.showAddress(start);
    m_view.showCounter(number);
    m_ctx.link.display().setStateText(read.text);
    placeBlock(m_view, *address, 2 * kPageRegisters, read);
    m_view.setNumber(number + 1);
    QStringList report;
    if (!read.good())
        report.append(message::pageNotRead(numberText));
    if (read.fileFailed)
        report.append(message::pageFileFailed(read.fileError));
    if (!report.isEmpty())
        m_view.tell(report.join(QLatin1Char('\n')));
}

} // namespace tq::records
