#include "core/records/RecordStoreReads.h"

#include "core/device/DeviceReplies.h"
#include "core/device/Registers.h"
#include "core/link/RegisterRead.h"
#include "core/records/RecordText.h"

namespace tq::records {

namespace {
// The pointer is a byte address, so all 16 bits count; nothing when no frame
// answered the request.
std::optional<quint16> pointerOf(const RegisterReply &r)
{
    return r.word(0);
}

// Reads count registers at reg, for waitMs or with onReply only as long as
// its reply needs, and shows every byte that came; nothing when the program
// closed during the wait.
std::optional<RegisterReply> readShown(RequestCycle &link, Cycle &cycle, quint16 reg, quint16 count,
                                       qint32 waitMs, const LineTiming *onReply)
{
    const RegisterReply r =
        readRegisters(cycle, {link.stationId().value_or(0), 0x03, reg, count},
                      onReply ? ReplyWait::untilAnswered(*onReply) : ReplyWait::fixed(waitMs));
    if (link.waiter().stopped())
        return std::nullopt;
    cycle.showReply(r.received);
    return r;
}

void showPointer(StoreView &view, quint16 pointer)
{
    view.showPointer(pointer);
    view.showPages(pagesFromPointer(pointer));
}
} // namespace

void readCountAndPointer(RequestCycle &link, StoreView &view, const LineTiming *onReply)
{
    auto cycle = link.begin();
    if (!cycle)
        return;
    view.showCount(std::nullopt);
    if (!cycle->portOpen())
        return;
    cycle->prepare();
    const auto count =
        readShown(link, *cycle, device::kRecordCountRegister, 1, kCountWaitMs, onReply);
    if (!count)
        return;
    // The count is a signed 16-bit number: a high byte of 0x80 or more does
    // not give one, and the count stays empty.
    if (const auto n = count->ok() ? device::registerValue(count->frame, 0) : std::nullopt)
        view.showCount(*n);

    cycle->discardInput();
    const auto reply =
        readShown(link, *cycle, device::kRecordPointerRegister, 2, kPointerWaitMs, onReply);
    if (!reply)
        return;
    if (const auto pointer = pointerOf(*reply)) {
        showPointer(view, *pointer);
    } else {
        // A pointer and page count left over from an earlier read would send
        // the next page download to the wrong pages.
        view.showPointer(std::nullopt);
        view.showPages(std::nullopt);
    }
}

void readPointer(RequestCycle &link, StoreView &view)
{
    auto cycle = link.begin();
    if (!cycle || !cycle->portOpen())
        return;
    view.showPointer(std::nullopt);
    cycle->prepare();
    const auto reply =
        readShown(link, *cycle, device::kRecordPointerRegister, 2, kPointerAloneWaitMs, nullptr);
    if (!reply)
        return;
    if (const auto pointer = pointerOf(*reply))
        showPointer(view, *pointer);
}

} // namespace tq::records
