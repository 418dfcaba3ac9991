#include "core/device/DeviceRequests.h"

#include "core/link/Frame.h"

namespace tq::device {

void readRegisters(RequestCycle &link, quint8 device, quint16 reg, quint16 count,
                   const std::function<void(const QByteArray &)> &decode, Echo echo)
{
    auto cycle = link.begin();
    if (!cycle || !cycle->portOpen())
        return;
    cycle->prepare();
    // txtState shows every byte that came; only the answer to this request
    // is decoded.
    const Reception r = cycle->transactRead(frame::read(device, 0x03, reg, count), kReadWaitMs);
    if (echo == Echo::BeforeDecode)
        cycle->showReply(r.received);
    if (r.answered())
        decode(r.answer.frame);
    if (echo == Echo::AfterDecode)
        cycle->showReply(r.received);
}

} // namespace tq::device
