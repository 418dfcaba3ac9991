#pragma once

#include "core/CoreContext.h"
#include "core/link/LineTiming.h"
#include "core/records/RecordStoreReads.h"

#include <QList>
#include <QString>

#include <functional>

namespace tq::records {

// The download that waits only for the replies themselves: the record count
// and pointer first, then the pages that hold records (or every page of the
// memory), each request ending as soon as its reply is whole and checked
// instead of after a fixed wait. Damaged or missing pages are read again,
// twice at most; the data text and page.txt come out exactly as the page
// download leaves them for the same pages, gap marks included.
class FastDownload
{
public:
    struct Progress {
        qint64 page; // counted from 1
        qint64 pages;
    };
    struct Result {
        enum class End { Done, NoRecords, Stopped, PortLost, FileFailed, InfoNotRead, LineSilent };
        End end = End::Done;
        qint64 recordCount = 0;
        qint64 pointer = 0;
        qint64 pages = 0;          // the pages to read
        qint64 pagesAsked = 0;     // the pages asked for before the download ended
        QString dataText;          // what the page download leaves for the same pages
        QList<qint64> missedPages; // pages not read, counted from 1
        QString error;             // the cause, for FileFailed and InfoNotRead
    };

    FastDownload(CoreContext &ctx, qint32 baud);

    // The page under way, before it is asked for.
    std::function<void(const Progress &)> onProgress;
    // Each page's data text (or gap mark) as it comes.
    std::function<void(qint64 page, const QString &text)> onPage;
    // The count and pointer as they are read, for a window to show them.
    StoreView *storeView = nullptr;

    // Ends the download before its next page.
    void stop();
    // All 327 pages of the memory, or the pages holding records.
    enum class Extent { RecordPages, WholeMemory };
    Result run(Extent extent);

    // Reads of the count and pointer before the download gives up.
    static constexpr int kInfoReads = 3;
    // Pages in a row that got not one byte back before the download stops:
    // the line is dead, or the logger gone.
    static constexpr int kSilentPages = 3;

private:
    CoreContext &m_ctx;
    LineTiming m_timing;
    bool m_stopped = false;
};

} // namespace tq::records
