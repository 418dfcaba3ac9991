#pragma once

#include "core/link/RequestCycle.h"

#include <QString>
#include <optional>

namespace tq::records {

// The reads of the frame "有效记录总数（及指针）": the record count, and the
// record pointer with the pages it takes a download to reach it.
// Nothing shown empties the place.
class StoreView
{
public:
    virtual ~StoreView() = default;
    virtual void showCount(std::optional<qint64> count) = 0;      // txtRecord
    virtual void showPointer(std::optional<quint16> pointer) = 0; // txtRecPoint
    virtual void showPages(std::optional<qint64> pages) = 0;      // txtRecPages
};

inline constexpr qint32 kCountWaitMs = 200;
inline constexpr qint32 kPointerWaitMs = 400;      // after the count, in "读记录信息"
inline constexpr qint32 kPointerAloneWaitMs = 300; // "读指针"

// "读记录信息": the count, then the pointer, in one cycle, so that the
// command text shows both requests. The count is emptied first; a pointer
// that did not come empties the pointer and the pages. Each request waits its
// fixed time, or with onReply only as long as its reply needs.
void readCountAndPointer(RequestCycle &link, StoreView &view, const LineTiming *onReply = nullptr);

// "读指针": the pointer alone; the pages follow it only when it came.
void readPointer(RequestCycle &link, StoreView &view);

} // namespace tq::records
