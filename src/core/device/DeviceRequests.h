#pragma once

#include "core/link/RequestCycle.h"

#include <QByteArray>
#include <functional>

// The read cycle every configuration command shares.
namespace tq::device {

constexpr qint32 kReadWaitMs = 200;

enum class Echo { BeforeDecode, AfterDecode };

// One read of count registers at reg: the request cycle with a 200 ms wait,
// then decode(reply) with the reply echo before or after it. decode runs
// only for a frame that answers this request (station, function, byte count
// and CRC); the echo shows every byte that came. Nothing at all when another
// cycle waits; nothing after the port test when it is closed.
void readRegisters(RequestCycle &link, quint8 device, quint16 reg, quint16 count,
                   const std::function<void(const QByteArray &)> &decode,
                   Echo echo = Echo::BeforeDecode);

} // namespace tq::device
