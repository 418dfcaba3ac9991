#include "cli/RecordFetch.h"

#include "cli/LoggerLink.h"

#include "core/records/PageDownload.h"
#include "core/records/RecordMessages.h"
#include "core/records/RecordStoreReads.h"
#include "core/records/RecordText.h"

#include <QRegularExpression>

namespace tq::cli {

namespace {

// The window's boxes for a download, kept as texts.
class Boxes final : public tq::records::StoreView, public tq::records::DownloadView
{
public:
    std::function<void(qint64)> onPage;
    QString count, pointer, pages, data;
    QStringList told;

    void setCountText(const QString &t) override { count = t; }
    void setPointerText(const QString &t) override { pointer = t; }
    void setPagesText(const QString &t) override { pages = t; }

    QString recordCountText() const override { return count; }
    QString numberText() const override { return {}; }
    void setNumberText(const QString &) override {}
    QString pageCountText() const override { return pages; }
    void showWholeMemory(qint64 r, qint64 p, qint64 n) override
    {
        count = QString::number(r);
        pointer = QString::number(p);
        pages = QString::number(n);
    }
    void clearTexts() override { data.clear(); }
    void showProgress(bool) override {}
    void showCounter(const QString &text) override
    {
        if (onPage)
            onPage(text.toLongLong());
    }
    void showAddress(const QString &) override {}
    void appendData(const QString &text) override { data += text; }
    bool fillGap(qint64, int, const QString &) override { return false; }
    void trimAndAppendData(const QString &text) override { data = data.trimmed() + text; }
    QString appendDone(const QString &) override { return {}; }
    void startSteps(int) override {}
    void stopSteps() override {}
    void tell(const QString &text) override { told.append(text); }
};

QList<qint64> gapPages(const QString &text)
{
    static const QRegularExpression gap(QStringLiteral("\\[GAP:(\\d+)\\+\\d+\\]"));
    QList<qint64> pages;
    for (const QRegularExpressionMatch &m : gap.globalMatch(text))
        pages.append(m.captured(1).toLongLong() / tq::records::kPageBytes + 1);
    return pages;
}

} // namespace

// For the moment the timed page download of the window; the fast verified
// download takes its place.
Fetched fetchRecords(LoggerLink &logger, bool all,
                     const std::function<void(qint64 page, qint64 pages)> &progress,
                     std::function<void()> *stop)
{
    Fetched f;
    Boxes boxes;
    if (!all) {
        tq::records::readCountAndPointer(logger.link(), boxes);
        if (logger.stopped())
            return f.result = logger.notSent(), f;
        bool ok = false;
        f.recordCount = boxes.count.toLongLong(&ok);
        if (!ok || boxes.pages.isEmpty()) {
            f.result = fail(kReply, QStringLiteral("记录条数和记录指针没有读到"));
            return f;
        }
        if (f.recordCount == 0) {
            f.noRecords = true;
            return f;
        }
    }
    tq::records::PageDownload download(logger.context(), boxes);
    *stop = [&download] { download.stop(); };
    const qint64 pages = all ? tq::records::PageDownload::kFixedPages : boxes.pages.toLongLong();
    boxes.onPage = [&](qint64 i) { progress(i + 1, pages); };
    download.readPages(all);
    *stop = nullptr;
    f.pages = pages;
    if (all)
        f.recordCount = tq::records::PageDownload::kFixedRecords;
    f.dataText = boxes.data;
    f.missedPages = gapPages(boxes.data);
    if (logger.stopped())
        f.result = logger.notSent();
    else if (boxes.told.contains(tq::records::message::portLost()))
        f.result = logger.notSent();
    else
        for (const QString &t : std::as_const(boxes.told))
            if (t.startsWith(QStringLiteral("无法写入 page.txt")))
                f.result = fail(kFile, t);
    return f;
}

} // namespace tq::cli
