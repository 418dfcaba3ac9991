/*
 * Gives the Chinese display text for an alarm kind, empty for a value outside the enumerators.
 */
#include "core/alarms/Alarm.h"

namespace tq::alarms {

QString kindText(Kind kind)
{
    switch (kind) {
    case Kind::High:
        return QStringLiteral("超上限");
    case Kind::Low:
        return QStringLiteral("超下限");
    case Kind::CommLost:
        return QStringLiteral("通信中断");
    }
    return {};
}

} // namespace tq::alarms
