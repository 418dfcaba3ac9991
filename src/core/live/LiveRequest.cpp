#include "core/live/LiveRequest.h"

#include "core/link/RegisterRead.h"

namespace tq::live {

namespace {
constexpr qint32 kHalfWaitMs = 100;
}

LiveOutcome readModule(RequestCycle &link, quint8 D1, quint8 d2, quint8 d3, quint8 d4, quint8 d5,
                       const std::function<void()> &counted,
                       const std::function<void(const QByteArray &)> &answered)
{
    auto cycle = link.begin();
    if (!cycle)
        return LiveOutcome::Refused;
    if (!cycle->portOpen()) {
        link.display().showLamp(Lamp::Red);
        return LiveOutcome::PortClosed;
    }
    cycle->prepare();
    // Two half waits, and the count of requests goes on between the wait and
    // the reply.
    const RegisterReply reply = readRegisters(
        *cycle, {D1, d2, quint16(d5 << 8 | d3), d4}, ReplyWait{kHalfWaitMs, 2, counted, nullptr});
    link.display().showLamp(reply.ok() ? Lamp::Green : Lamp::Red);
    if (reply.ok())
        answered(reply.frame);
    cycle->showReply(reply.received);
    return reply.ok() ? LiveOutcome::Answered : LiveOutcome::NoAnswer;
}

} // namespace tq::live
