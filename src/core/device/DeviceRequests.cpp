#include "core/device/DeviceRequests.h"

#include "core/link/RegisterRead.h"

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
    const RegisterReply r =
        readRegisters(*cycle, {device, 0x03, reg, count}, ReplyWait::fixed(kReadWaitMs));
    if (echo == Echo::BeforeDecode)
        cycle->showReply(r.received);
    if (r.ok())
        decode(r.frame);
    if (echo == Echo::AfterDecode)
        cycle->showReply(r.received);
}

} // namespace tq::device
