#pragma once

#include "core/ProgressView.h"

#include <QString>
#include <optional>

namespace tq::records {

// What the downloads of the record memory read and show: in the program the
// boxes of the tab "数据采集", the progress panel and the message boxes.
class DownloadView : public virtual ProgressView
{
public:
    virtual ~DownloadView() = default;

    // The records the logger holds, as shown (txtRecord), rounded down;
    // nothing when there is no such number.
    virtual std::optional<qint64> recordCount() const = 0;
    // The page or record to read next (txtRecCount), as given: a page
    // number is used unrounded. Nothing when there is none.
    virtual std::optional<double> number() const = 0;
    virtual void setNumber(double number) = 0;
    // The pages a download by count reads (txtRecPages); nothing when there
    // is no such number.
    virtual std::optional<double> pageCount() const = 0;
    // Count, pointer and pages of a download of the whole memory.
    virtual void showWholeMemory(qint64 records, qint64 pointer, qint64 pages) = 0;

    // Empties the data text and the decoded lines.
    virtual void clearTexts() = 0;
    // The byte address read last (a fraction when the number given had one).
    virtual void showAddress(double address) = 0;

    // The data text (txtReceive): text appended; the gap mark of a block
    // replaced by text (false, with nothing changed, when it holds no such
    // mark); its blanks at both ends removed and text appended.
    virtual void appendData(const QString &text) = 0;
    virtual bool fillGap(qint64 address, int bytes, const QString &text) = 0;
    virtual void trimAndAppendData(const QString &text) = 0;
    // A line appended to the decoded lines (txtHaveDone); returns all they
    // hold now.
    virtual QString appendDone(const QString &line) = 0;

    // The steps of the timed record download: one every ms from now, or none.
    virtual void startSteps(int ms) = 0;
    virtual void stopSteps() = 0;

    // Tells the operator.
    virtual void tell(const QString &text) = 0;
};

} // namespace tq::records
