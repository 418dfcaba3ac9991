/*
 * Downloads the record memory in one call: run() reads the record count and pointer, works out how
 * many pages to ask for, then reads them in order through ReadPage and gathers text, missed pages
 * and the reason for ending in one Result. The callbacks pass each page on as it comes. stop()
 * only sets a flag, which run() clears at its start and looks at between pages, so it has to come
 * while run() is under way.
 */
#include "core/records/FastDownload.h"

#include "core/link/CommandGate.h"
#include "core/link/NumberText.h"
#include "core/link/RequestCycle.h"
#include "core/records/PageDownload.h"
#include "core/records/PageReader.h"
#include "core/records/RecordText.h"
#include "core/settings/ProgramState.h"

#include <optional>

namespace tq::records {

namespace {
// The count and pointer as read, passed on to a window when there is one.
struct StoreCapture final : StoreView {
    StoreView *shown = nullptr;
    std::optional<qint64> count;
    std::optional<qint64> pointer;

    void showCount(std::optional<qint64> n) override
    {
        // An empty value overwrites an earlier one; run() asks again until count and pointer are
        // both present.
        count = n;
        if (shown)
            shown->showCount(n);
    }
    void showPointer(std::optional<quint16> p) override
    {
        pointer = p;
        if (shown)
            shown->showPointer(p);
    }
    void showPages(std::optional<qint64> pages) override
    {
        if (shown)
            shown->showPages(pages);
    }
};
} // namespace

FastDownload::FastDownload(CoreContext &ctx, qint32 baud) : m_ctx(ctx)
{
    m_timing.baud = baud;
}

void FastDownload::stop()
{
    m_stopped = true;
}

FastDownload::Result FastDownload::run(Extent extent)
{
    Result r;
    Waiter &waiter = m_ctx.link.waiter();
    m_stopped = false;
    const CommandGate::Mark downloading(m_ctx.gate, CommandGate::Activity::PageDownload);

    StoreCapture store;
    store.shown = storeView;
    for (int read = 0; read < kInfoReads && !(store.count && store.pointer); ++read) {
        if (!m_ctx.line.isOpen()) {
            r.end = Result::End::PortLost;
            return r;
        }
        readCountAndPointer(m_ctx.link, store, &m_timing);
        // Looked at before the test for missing values below, so a stop is not reported as
        // InfoNotRead.
        if (waiter.stopped() || m_stopped) {
            r.end = Result::End::Stopped;
            return r;
        }
    }
    if (!store.count || !store.pointer) {
        r.end = Result::End::InfoNotRead;
        r.error = QStringLiteral("记录条数或指针没有读到（无应答或数据损坏）。");
        return r;
    }
    r.recordCount = *store.count;
    r.pointer = *store.pointer;
    if (extent == Extent::WholeMemory) {
        r.pages = PageDownload::kFixedPages;
    } else if (r.recordCount == 0) {
        r.end = Result::End::NoRecords;
        return r;
    } else {
        // The page the pointer lies on counts too: pointer 0 still gives one page. The upper limit
        // keeps each page's start address at or below kLastByteAddress, beyond which ReadPage
        // sends nothing.
        r.pages = qMin(r.pointer / kPageBytes + 1, kLastByteAddress / kPageBytes + 1);
    }

    int silentPages = 0; // pages in a row with no byte back
    for (qint64 page = 1; page <= r.pages; ++page) {
        if (m_stopped || waiter.stopped()) {
            r.end = Result::End::Stopped;
            break;
        }
        if (onProgress)
            onProgress({page, r.pages});
        // After a page that got no byte at all, the next is asked once: a
        // dead line then ends the download within a few timeouts.
        const PageRead read =
            ReadPage(m_ctx, (page - 1) * kPageBytes, kPageRegisters,
                     ReadPlan{&m_timing, silentPages > 0 ? 1 : kReadsPerPage, true});
        if (waiter.stopped()) {
            r.end = Result::End::Stopped;
            break;
        }
        if (read.reads == 0) {
            r.end = Result::End::PortLost;
            break;
        }
        r.pagesAsked = page;
        if (!read.good())
            r.missedPages.append(page);
        // Added before the file test below, so a page that page.txt could not take is still in the
        // result.
        r.dataText += read.text;
        if (onPage)
            onPage(page, read.text);
        if (read.fileFailed) {
            r.end = Result::End::FileFailed;
            r.error = read.fileError;
            break;
        }
        // Damaged bytes also reset the count, as the line is then not silent. On a dead line the
        // first page is asked three times and the next two once each: five requests, then
        // LineSilent.
        silentPages = read.silent ? silentPages + 1 : 0;
        if (silentPages >= kSilentPages) {
            r.end = Result::End::LineSilent;
            break;
        }
        // Commands clicked meanwhile run between two pages.
        m_ctx.gate.letWaitingRun();
    }
    return r;
}

} // namespace tq::records
