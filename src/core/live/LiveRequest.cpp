#include "core/live/LiveRequest.h"

#include "core/link/Frame.h"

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
    const QByteArray request = frame::build(D1, d2, d5, d3, 0, d4);
    cycle->send(request);
    cycle->wait(kHalfWaitMs);
    cycle->wait(kHalfWaitMs);
    counted();
    const Reception reply = cycle->takeAnswer(request);
    link.display().showLamp(reply.answered() ? Lamp::Green : Lamp::Red);
    if (reply.answered())
        answered(reply.answer.frame);
    cycle->showReply(reply.received);
    return reply.answered() ? LiveOutcome::Answered : LiveOutcome::NoAnswer;
}

} // namespace tq::live
