/*
 * Turns stored alarms into the plain events that a report lists. historyAlarms reads the alarms of
 * one logger, narrows them to the asked range and passes them to reportAlarms. That function makes
 * one event per alarm and keeps the order it was given.
 */
#include "report/ReportAlarms.h"

#include "core/alarms/AlarmSettings.h"

namespace tq::report {

namespace {
// A wall time of the logger, held as UTC, as the same wall time here.
QDateTime asLocal(const QDateTime &wall)
{
    // Keeps the digits and changes the zone: 08:00 held as UTC becomes 08:00 local time, not the
    // same instant converted.
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
}
} // namespace

QList<AlarmEvent> reportAlarms(const QList<alarms::StoredAlarm> &alarms)
{
    QList<AlarmEvent> out;
    for (const alarms::StoredAlarm &s : alarms) {
        const alarms::Alarm &a = s.alarm;
        AlarmEvent e;
        // A negative number names no single value, so the alarm is listed for all of them.
        e.value = a.value >= 0 ? alarms::valueName(a.value) : QStringLiteral("全部");
        e.what = alarms::kindText(a.kind);
        e.start = a.start;
        if (a.end)
            e.end = *a.end;
        // For a lost connection extreme stays empty rather than showing a number.
        if (a.kind != alarms::Kind::CommLost)
            e.extreme = a.extreme;
        if (a.acknowledgement) {
            e.acknowledgedBy = a.acknowledgement->user;
            e.acknowledgedAt = a.acknowledgement->time;
            e.comment = a.acknowledgement->comment;
        }
        out.append(e);
    }
    return out;
}

std::optional<QList<AlarmEvent>> historyAlarms(history::HistoryStore &store, qint64 logger,
                                               const QDateTime &from, const QDateTime &to,
                                               QString *error)
{
    const auto stored = alarms::storedAlarms(store, logger, error);
    if (!stored)
        return std::nullopt;
    return reportAlarms(alarms::alarmsDuring(*stored, asLocal(from), asLocal(to)));
}

} // namespace tq::report
