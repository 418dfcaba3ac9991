/*
 * Runs one download of the logger's record memory and turns its outcome into what a command works
 * with: the text, the gaps, a bound for processing and a result. The download lives only inside
 * the call, so the stop function set before the run refers to a local object and is emptied once
 * the run returns. What was read is copied first, whatever the ending; the ending then decides
 * between a failure, a flag and a notice.
 */
#include "cli/RecordFetch.h"

#include "cli/LoggerLink.h"

#include "core/link/QtSerialLine.h"
#include "core/records/FastDownload.h"
#include "core/records/PageDownload.h"
#include "core/records/RecordMessages.h"

namespace tq::cli {

Fetched fetchRecords(LoggerLink &logger, bool all,
                     const std::function<void(qint64 page, qint64 pages)> &progress,
                     std::function<void()> *stop)
{
    Fetched f;
    CoreContext &ctx = logger.context();
    records::FastDownload download(ctx, QtSerialLine::baudOf(ctx.line.settings()));
    download.onProgress = [&progress](const records::FastDownload::Progress &p) {
        progress(p.page, p.pages);
    };
    *stop = [&download] { download.stop(); };
    const records::FastDownload::Result r =
        download.run(all ? records::FastDownload::Extent::WholeMemory
                         : records::FastDownload::Extent::RecordPages);
    *stop = nullptr;

    f.dataText = r.dataText;
    f.missedPages = r.missedPages;
    f.pages = r.pages;
    // Processing of the whole memory is bounded by every record it can hold,
    // as in the window; else by the count read.
    f.recordCount = all ? records::PageDownload::kFixedRecords : r.recordCount;

    using End = records::FastDownload::Result::End;
    switch (r.end) {
    case End::Done:
        break;
    case End::NoRecords:
        f.noRecords = true;
        break;
    case End::Stopped:
        // A stop the logger itself knows of takes the logger's result; any other counts as an
        // interruption.
        f.result =
            logger.stopped() ? logger.notSent() : fail(kInterrupted, QStringLiteral("已中断"));
        break;
    case End::PortLost:
        f.result = logger.notSent();
        break;
    case End::FileFailed:
        f.result = fail(kFile, records::message::pageFileFailed(r.error));
        break;
    case End::InfoNotRead:
        f.result = fail(kReply, r.error);
        break;
    case End::LineSilent:
        // What was read is kept; the pages not asked for are missing too.
        f.notice = records::message::lineSilent(records::FastDownload::kSilentPages);
        // With 10 pages and 6 asked for, pages 7 to 10 are appended.
        for (qint64 p = r.pagesAsked + 1; p <= r.pages; ++p)
            f.missedPages.append(p);
        break;
    }
    return f;
}

} // namespace tq::cli
