#pragma once

#include "core/link/RequestCycle.h"
#include "core/live/LiveValues.h"

#include <QByteArray>
#include <functional>

namespace tq::live {

// How one live request ended.
enum class LiveOutcome {
    Refused,    // another request cycle waits: nothing happened
    PortClosed, // nothing sent; the red lamp
    Answered,   // a frame answers the request; the green lamp
    NoAnswer,   // sent, but silence, a damaged reply or a refusal came; the red lamp
};

// One live request: request.count registers from register request.start - 1
// of request.device with request.function, with two half waits. The lamp turns green only when a
// frame answers the request, red when none does: a request that merely went out tells nothing about
// the logger. counted runs after the second wait; answered gets the frame that answers the request,
// before the reply echo shows every byte that came. Refused without a trace while another request
// cycle waits; on a closed port only the red lamp.
LiveOutcome readLiveValues(RequestCycle &link, const Request &request,
                           const std::function<void()> &counted,
                           const std::function<void(const QByteArray &)> &answered);

} // namespace tq::live
