#pragma once

#include "core/link/RequestCycle.h"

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

// One live request: device D1, function d2, register d5:d3, d4 registers,
// with two half waits. The lamp turns green only when a frame answers the
// request, red when none does: a request that merely went out tells nothing
// about the logger. counted runs after the second wait; answered gets the
// frame that answers the request, before the reply echo shows every byte
// that came. Refused without a trace while another request cycle waits; on
// a closed port only the red lamp.
LiveOutcome readModule(RequestCycle &link, quint8 D1, quint8 d2, quint8 d3, quint8 d4, quint8 d5,
                       const std::function<void()> &counted,
                       const std::function<void(const QByteArray &)> &answered);

} // namespace tq::live
