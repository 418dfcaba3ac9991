#include "core/records/RecordStoreReads.h"

#include "core/device/DeviceReplies.h"
#include "core/device/Registers.h"
#include "core/link/Frame.h"
#include "core/records/RecordText.h"

namespace tq::records {

namespace {
// The pointer is a byte address, so all 16 bits count; nothing when no frame
// answered the request.
std::optional<quint16> pointerOf(const Reception &r)
{
    return r.answered() ? device::registerWord(r.answer.frame, 0) : std::nullopt;
}

void showPointer(StoreView &view, quint16 pointer)
{
    const QString text = QString::number(pointer);
    view.setPointerText(text);
    if (const auto pages = pagesFromPointer(text))
        view.setPagesText(QString::number(*pages));
}
} // namespace

void readCountAndPointer(RequestCycle &link, StoreView &view, const LineTiming *onReply)
{
    auto cycle = link.begin();
    if (!cycle)
        return;
    view.setCountText(QString());
    if (!cycle->portOpen())
        return;
    const quint8 station = link.stationId().value_or(0);

    const auto read = [&](const QByteArray &request, qint32 waitMs) {
        return onReply ? cycle->awaitRead(request, *onReply) : cycle->transactRead(request, waitMs);
    };
    cycle->prepare();
    const Reception count =
        read(frame::read(station, 0x03, device::kRecordCountRegister, 1), kCountWaitMs);
    if (link.waiter().stopped())
        return;
    cycle->showReply(count.received);
    // The count is a signed 16-bit number: a high byte of 0x80 or more does
    // not give one, and the count stays empty.
    if (const auto n =
            count.answered() ? device::registerValue(count.answer.frame, 0) : std::nullopt)
        view.setCountText(QString::number(*n));

    cycle->discardInput();
    const Reception reply =
        read(frame::read(station, 0x03, device::kRecordPointerRegister, 2), kPointerWaitMs);
    if (link.waiter().stopped())
        return;
    cycle->showReply(reply.received);
    if (const auto pointer = pointerOf(reply)) {
        showPointer(view, *pointer);
    } else {
        // A pointer and page count left over from an earlier read would send
        // the next page download to the wrong pages.
        view.setPointerText(QString());
        view.setPagesText(QString());
    }
}

void readPointer(RequestCycle &link, StoreView &view)
{
    auto cycle = link.begin();
    if (!cycle || !cycle->portOpen())
        return;
    view.setPointerText(QString());
    cycle->prepare();
    const Reception reply = cycle->transactRead(
        frame::read(link.stationId().value_or(0), 0x03, device::kRecordPointerRegister, 2),
        kPointerAloneWaitMs);
    if (link.waiter().stopped())
        return;
    cycle->showReply(reply.received);
    if (const auto pointer = pointerOf(reply))
        showPointer(view, *pointer);
}

} // namespace tq::records
