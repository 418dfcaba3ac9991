#pragma once

#include "gui/window/AppContext.h"

#include <QObject>

namespace tq {

enum class WriteResult;
struct Reception;

// The frame "有效记录总数（及指针）": reads the record count and pointer, and
// clears them or makes the logger take a record now.
class RecordStore : public QObject
{
    Q_OBJECT
public:
    RecordStore(AppContext &ctx, QObject *parent = nullptr);

    void readInformation(); // "读记录信息" (cmdPoint)
    void readPointer();     // "读指针" (cmdReadAddress, hidden)
    void clearCount();      // "清条数" (cmdClearRecCount)
    void clearPointer();    // "清指针" (cmdWriteREC)
    void manualRecord();    // "手动记录" (Command1)

    static constexpr int kCountWaitMs = 200;
    static constexpr int kPointerWaitMs = 400;      // after the count, in "读记录信息"
    static constexpr int kPointerAloneWaitMs = 300; // "读指针"

private:
    void readInformationNow();
    void readPointerNow();
    void clearCountNow();
    void clearPointerNow();
    void manualRecordNow();
    void showPointer(const Reception &reply);
    bool writeRefused(WriteResult result);

    AppContext &m_ctx;
};

} // namespace tq
