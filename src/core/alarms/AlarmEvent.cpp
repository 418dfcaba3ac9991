/*
 * Puts alarm events into words for use outside the program: a fixed name for the event type, and
 * the environment variables of a hook command. hookVariables builds on the other two functions and
 * writes out each variable even when its text is empty, so a script finds the same set for any
 * event.
 */
#include "core/alarms/AlarmEvent.h"

#include "core/alarms/AlarmSettings.h"

namespace tq::alarms {

namespace {
// Two decimals whatever the value, so 23.5 becomes 23.50.
QString numberText(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'f', 2) : QString();
}
} // namespace

QString eventName(EventType type)
{
    switch (type) {
    case EventType::Start:
        return QStringLiteral("start");
    case EventType::End:
        return QStringLiteral("end");
    case EventType::Acknowledged:
        return QStringLiteral("acknowledged");
    case EventType::CommLost:
        return QStringLiteral("comm_lost");
    case EventType::CommBack:
        return QStringLiteral("comm_back");
    }
    return {};
}

QList<QPair<QString, QString>> hookVariables(const AlarmEvent &event, const QString &logger)
{
    const Alarm &a = event.alarm;
    // A script on another machine must know the instant without knowing our
    // time zone.
    const QDateTime t = event.time.toOffsetFromUtc(event.time.offsetFromUtc());
    // Qt::ISODate writes the offset because t carries one; a plain local time would be written
    // without it.
    return {
        {QStringLiteral("TQ_EVENT"), eventName(event.type)},
        {QStringLiteral("TQ_LOGGER"), logger},
        {QStringLiteral("TQ_VALUE_NAME"), a.value >= 0 ? valueName(a.value) : QString()},
        {QStringLiteral("TQ_VALUE"), numberText(event.reading)},
        {QStringLiteral("TQ_LIMIT"), numberText(a.limit)},
        {QStringLiteral("TQ_TIME"), t.toString(Qt::ISODate)},
    };
}

} // namespace tq::alarms
