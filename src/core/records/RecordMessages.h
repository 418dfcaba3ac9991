#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tq::records {
struct ReadingTally;
}

// What the record commands tell the operator. All in the "系统提示" box.
namespace tq::records::message {

QString portClosed();
QString downloadRunning();
QString linkBusy();
QString portLost();
// A download stopped after so many pages in a row that got no byte back.
QString lineSilent(int pages);
// The fast download found the record count 0.
QString noRecords();
QString badStation();
QString badWriteStation();
QString badRecordCount();
QString badRecordNumber();
QString badPageCount();

// A page or record whose byte address does not fit the request.
QString pageOutOfRange(const QString &page, const QString &address);
QString recordOutOfRange(const QString &record, const QString &address);
QString tooManyPages(const QString &pages);

// The end of a download that could not read everything (numbers from 1,
// as "单页" and "单条" count them).
// records: the records with a byte on those pages.
QString pagesMissed(const QList<qint64> &pages, const QList<qint64> &records);
// Pages a page loop did not get to, when it was stopped or cut short.
QString pagesNotAskedFor(const QList<qint64> &pages, const QList<qint64> &records);
QString pageFileFailed(const QString &reason);
QString recordsMissed(const QList<qint64> &records);
QString pageNotRead(const QString &page);
QString recordNotRead(const QString &record);
QString dataFileFailed(const QString &reason);
QString recordDownloadCut();

// What a raw text held besides its records: one sentence for each kind of
// thing left out (no closing mark, so that a window and a command line can
// join them as they need); nothing when the text held records only.
QStringList leftOut(const ReadingTally &tally);
// Records kept that look like more than one logger's; empty when none.
QString mixed(const ReadingTally &tally);

} // namespace tq::records::message
