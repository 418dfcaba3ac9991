#pragma once

#include "report/ReportData.h"

#include "core/alarms/AlarmHistory.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tq::history {
class HistoryStore;
}

namespace tq::report {

// The alarms as a report lists them, in the order they started; the
// communication alarm concerns every value of the logger.
QList<AlarmEvent> reportAlarms(const QList<alarms::StoredAlarm> &alarms);

// The alarms of a logger that ran at some time from..to. The range is the
// logger's own time, as the history's readings are asked for, and is taken
// as this computer's local time: the alarms were raised by this computer's
// clock while it read the logger. Nothing, with *error, when the history
// cannot be read.
std::optional<QList<AlarmEvent>> historyAlarms(history::HistoryStore &store, qint64 logger,
                                               const QDateTime &from, const QDateTime &to,
                                               QString *error);

} // namespace tq::report
