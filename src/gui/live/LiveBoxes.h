#pragma once

#include "core/live/LiveValues.h"

#include <QString>
#include <optional>

namespace tq::live {

// A box of the request that does not hold a usable number.
struct BadBox {
    QString caption;
    QString expected;
};

// The four request boxes of the tab "实时采集" (设备地址, 功能号, 起始地址,
// 数据长度) as read before each request. Each text is rounded down to a
// whole number; all must lie in 0-255 and the start address in 1-255.
// Returns the first bad box when one is unusable.
std::optional<Request> parseRequest(const QString &device, const QString &function,
                                    const QString &start, const QString &count,
                                    BadBox *bad = nullptr);

// The interval of the cycle (定时(ms)) in milliseconds: a whole number
// 1-65535.
std::optional<int> parseInterval(const QString &text);

} // namespace tq::live
