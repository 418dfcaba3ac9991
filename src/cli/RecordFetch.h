#pragma once

#include "cli/ExitStatus.h"

#include <QList>
#include <QString>
#include <functional>

namespace tq::cli {

class LoggerLink;

// The record memory as a download leaves it: the data text (gap marks where
// a page could not be read), as the window's 数据源 box would hold it.
struct Fetched {
    Result result; // the port lost, interrupted, page.txt not written, count not read
    QString dataText;
    QList<qint64> missedPages; // counted from 1
    qint64 recordCount = 0;
    qint64 pages = 0;
    bool noRecords = false;
    QString notice; // why the download ended early, when it still gave data
};

// The fast verified download: the record count and pointer, then the pages
// that hold records, or with all every page of the memory; each read
// appended to page.txt. progress(page, pages) after each
// page; stop (set here) ends the download before its next page.
Fetched fetchRecords(LoggerLink &logger, bool all,
                     const std::function<void(qint64 page, qint64 pages)> &progress,
                     std::function<void()> *stop);

} // namespace tq::cli
