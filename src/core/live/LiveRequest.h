#pragma once

#include "core/link/RequestCycle.h"

#include <QByteArray>
#include <functional>

namespace tq::live {

// One live request: device D1, function d2, register d5:d3, d4 registers,
// with two half waits. The green lamp after the first tells that the
// request went out on an open port, not that the logger answered; counted
// runs after the second; answered gets the frame that answers the request,
// before the reply echo shows every byte that came. Refused without a trace
// while another request cycle waits; on a closed port only the red lamp.
void readModule(RequestCycle &link, quint8 D1, quint8 d2, quint8 d3, quint8 d4, quint8 d5,
                const std::function<void()> &counted,
                const std::function<void(const QByteArray &)> &answered);

} // namespace tq::live
