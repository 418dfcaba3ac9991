/*
 * Runs one live register read and reports its end through the lamp, a callback and the returned
 * outcome. The cycle object is held until the function returns, so the lamp and the echo are set
 * while it exists.
 */
#include "core/live/LiveRequest.h"

#include "core/link/RegisterRead.h"

namespace tq::live {

namespace {
constexpr qint32 kHalfWaitMs = 100;
}

// request.start must be at least 1: it goes out as start - 1 in a quint8, so 1 reads register 0
// and 0 would wrap to 255.
LiveOutcome readLiveValues(RequestCycle &link, const Request &request,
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
    const RegisterRequest read{request.device, request.function, quint8(request.start - 1),
                               request.count};
    const RegisterReply reply =
        readRegisters(*cycle, read, ReplyWait{kHalfWaitMs, 2, counted, nullptr});
    link.display().showLamp(reply.ok() ? Lamp::Green : Lamp::Red);
    if (reply.ok())
        answered(reply.frame);
    cycle->showReply(reply.received);
    return reply.ok() ? LiveOutcome::Answered : LiveOutcome::NoAnswer;
}

} // namespace tq::live
