#pragma once

#include "core/alarms/Alarm.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tq::alarms {

enum class EventType {
    Start,
    End,
    Acknowledged,
    CommLost, // the communication alarm started
    CommBack, // the communication alarm ended
};

// The event's name for hooks and the history: start, end, acknowledged,
// comm_lost, comm_back.
QString eventName(EventType type);

// Something that happened to an alarm, with the alarm as it stands after it.
struct AlarmEvent {
    EventType type = EventType::Start;
    QDateTime time;
    // The reading that started or ended the alarm; none for the communication
    // alarm, an acknowledgement, or an end brought by a change of the limits.
    std::optional<double> reading;
    Alarm alarm;

    bool operator==(const AlarmEvent &) const = default;
};

// The environment a hook command gets for the event: TQ_EVENT, TQ_LOGGER,
// TQ_VALUE_NAME (1#温度 …; empty for the communication alarm), TQ_VALUE
// (the reading, two decimals; empty without one), TQ_LIMIT (the limit
// crossed; empty for the communication alarm) and TQ_TIME (ISO 8601 with
// the offset from UTC).
QList<QPair<QString, QString>> hookVariables(const AlarmEvent &event, const QString &logger);

} // namespace tq::alarms
