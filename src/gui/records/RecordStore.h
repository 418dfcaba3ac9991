#pragma once

#include "core/records/RecordStoreReads.h"
#include "gui/window/AppContext.h"

#include <QObject>

namespace tq {

// The frame "有效记录总数（及指针）": reads the record count and pointer, and
// clears them or makes the logger take a record now.
class RecordStore : public QObject, private records::StoreView
{
    Q_OBJECT
public:
    RecordStore(AppContext &ctx, QObject *parent = nullptr);

    void readInformation(); // "读记录信息" (cmdPoint)
    void readPointer();     // "读指针" (cmdReadAddress, hidden)
    void clearCount();      // "清条数" (cmdClearRecCount)
    void clearPointer();    // "清指针" (cmdWriteREC)
    void manualRecord();    // "手动记录" (Command1)

    // The three boxes, for another command that reads the count and pointer.
    records::StoreView &boxes() { return *this; }

private:
    // records::StoreView, on the boxes of the frame.
    void showCount(std::optional<qint64> count) override;
    void showPointer(std::optional<quint16> pointer) override;
    void showPages(std::optional<qint64> pages) override;
    void clearCountNow();
    void clearPointerNow();
    void manualRecordNow();
    bool writeRefused(WriteResult result);
    // A write of a clearing: told when refused, its reply echo shown
    // otherwise; false when the clearing stops.
    bool shown(WriteResult result, const std::optional<QString> &echo);

    AppContext &m_ctx;
};

} // namespace tq
