#pragma once

#include "core/alarms/AlarmEvaluator.h"
#include "core/alarms/AlarmEvent.h"
#include "core/alarms/AlarmSettings.h"
#include "core/history/HistoryTypes.h"

namespace tq::history {
class HistoryStore;
}

#include <QList>
#include <QString>

#include <optional>

namespace tq::alarms {

// How alarms live in the history: every start, end and acknowledgement is
// an event of the hash chain (alarm.start, alarm.end, alarm.ack), never
// changed afterwards, so the alarm list and the evaluator's state after a
// restart are both read back from those events.
//
// The events' payload is JSON: "id" (the alarm's number among the alarms of
// its logger), "kind" (high, low, comm), "value" (1#温度 …; absent for the
// communication alarm), "limit", "reading", "extreme" (numbers, absent when
// there is none) and "comment" for an acknowledgement, whose user is the
// event's user.

// The history's event for an alarm event of a logger. The user is the one
// who acknowledged, or who was logged in when the alarm started or ended
// (empty for the unattended monitor).
history::Event historyEvent(const AlarmEvent &event, qint64 logger, const QString &user);

// The history's event for changed alarm settings: who changed them, when,
// and each item's settings before and after in the file's words. The
// settings are the program folder's, so the event belongs to no logger.
history::Event settingsEvent(const QList<SettingChange> &changes, const QDateTime &time,
                             const QString &user);

// The values of a live read as the evaluator takes them: a channel without a
// reading, or one the reply did not carry, has none.
Reading readingOf(const history::LiveReading &reading);

// One alarm as the history tells it, with the logger it belongs to.
struct StoredAlarm {
    qint64 logger = 0;
    Alarm alarm;

    bool operator==(const StoredAlarm &) const = default;
};

// The alarms the events tell, in the order they started. An end or an
// acknowledgement without its start (the start lies before the events read)
// is left out; an event that cannot be understood is counted in *skipped.
QList<StoredAlarm> alarmsFromEvents(const QList<history::Event> &events, int *skipped = nullptr);

// Every alarm of a logger the history holds, with its end and
// acknowledgement when they are stored. Nothing, with *error, when the
// history cannot be read.
std::optional<QList<StoredAlarm>> storedAlarms(history::HistoryStore &store, qint64 logger,
                                               QString *error);

// The alarms that ran at some time from..to (instants, both included): those
// that started before to and had not ended before from.
QList<StoredAlarm> alarmsDuring(const QList<StoredAlarm> &alarms, const QDateTime &from,
                                const QDateTime &to);

// The state a logger's evaluator goes on from after a restart: its alarms
// still running or not acknowledged, with ids going on after every id the
// logger's alarms ever had.
EvaluatorState stateFromAlarms(const QList<StoredAlarm> &alarms, qint64 logger);

} // namespace tq::alarms
