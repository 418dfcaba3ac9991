#include "core/live/LiveRequest.h"

#include "core/link/Frame.h"

namespace tq::live {

namespace {
constexpr qint32 kHalfWaitMs = 100;
}

void readModule(RequestCycle &link, quint8 D1, quint8 d2, quint8 d3, quint8 d4, quint8 d5,
                const std::function<void()> &counted,
                const std::function<void(const QByteArray &)> &answered)
{
    auto cycle = link.begin();
    if (!cycle)
        return;
    if (!cycle->portOpen()) {
        link.display().showLamp(Lamp::Red);
        return;
    }
    cycle->prepare();
    const QByteArray request = frame::build(D1, d2, d5, d3, 0, d4);
    cycle->send(request);
    cycle->wait(kHalfWaitMs);
    link.display().showLamp(Lamp::Green);
    cycle->wait(kHalfWaitMs);
    counted();
    const Reception reply = cycle->takeAnswer(request);
    if (reply.answered())
        answered(reply.answer.frame);
    cycle->showReply(reply.received);
}

} // namespace tq::live
