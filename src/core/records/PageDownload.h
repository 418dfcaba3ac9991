#pragma once

#include "core/CoreContext.h"
#include "core/records/DownloadView.h"

namespace tq::records {

// The downloads of the record memory page by page into the data text, and
// the single page read. The view shows their progress (the page under way,
// each page's text as it arrives) and their outcome; stop() ends a download
// before its next page.
class PageDownload
{
public:
    // What "读取所有记录" takes the record memory to hold, whatever the logger
    // reports.
    static constexpr int kFixedRecords = 1638;
    static constexpr int kFixedPointer = 65520;
    static constexpr int kFixedPages = 327;
    static constexpr int kPagePauseMs = 600;
    // Pages in a row that got not one byte back before a loop stops.
    static constexpr int kSilentPages = 3;

    PageDownload(CoreContext &ctx, DownloadView &view) : m_ctx(ctx), m_view(view) {}

    // "读取所有记录" (every page the memory can hold) or "按页读取所有记录"
    // (the pages of the page count). Commands clicked meanwhile run between
    // two pages. Pages that could not be read keep their place as gap marks
    // and are named at the end, with the records on them.
    enum class Extent { PageCount, WholeMemory };
    void readPages(Extent extent);
    // "单页": the page the number box names, into the place of its gap mark
    // when it has one; the number goes on by one.
    void readOnePage();
    // "停止".
    void stop();

private:
    CoreContext &m_ctx;
    DownloadView &m_view;
    bool m_stopped = false; // "停止" came during the download under way
};

} // namespace tq::records
