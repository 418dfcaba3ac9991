#pragma once

#include "core/alarms/AlarmEvaluator.h"
#include "core/alarms/AlarmHistory.h"
#include "core/history/HistoryTypes.h"
#include "gui/window/AppContext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QLabel;

namespace tq {

class AlarmBell;
class AlarmListWindow;
class AlarmSettingsDialog;
class HistoryKeeper;

// The alarms of the live reading on the tab "实时采集": one evaluator for
// the current logger, fed by every read of "单次" and "循环", with the
// limits of alarm.set in the program folder and, after a restart, the
// alarms the history still holds as running or not acknowledged.
// A value in alarm shows red with 超上限 or 超下限; one whose alarm ended
// unacknowledged keeps a red frame; the communication alarm marks the whole
// row of panels. Every start, end and acknowledgement goes into the
// history; one that cannot is named in the status line and tried again
// with the next, and the reading goes on. The bell rings every few seconds
// while an alarm waits to be acknowledged, unless "静音" is down; a new
// alarm lifts "静音" again.
class AlarmPanels : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRingIntervalMs = 3000;

    AlarmPanels(AppContext &ctx, HistoryKeeper &history, QObject *parent = nullptr);
    ~AlarmPanels() override;

    // A live read ended: its values (none without a valid reply) and how the
    // cycle went.
    void addRead(const history::LiveReading &reading, alarms::CycleResult result);

    const alarms::AlarmEvaluator &evaluator() const { return m_evaluator; }
    // The logger the evaluator watches; none until the history knows it.
    std::optional<qint64> logger() const { return m_logger; }

    // New limits: alarm.set written whole, the evaluator told, and the
    // change stored in the history with the logged-in user. False, with
    // *error, when the file could not be written (then nothing changed).
    bool applySettings(const alarms::AlarmSettings &settings, QString *error);

    // Open and past alarms of every logger: the history's, with the
    // evaluator's own for the current logger (its extremes are the newest),
    // newest start first. Nothing, with *error, when the history cannot be
    // read; the evaluator's alarms are then the list.
    QList<alarms::StoredAlarm> alarmList(QString *error);
    // Acknowledges the alarms as the logged-in user. Each one counts once
    // its event is in the history. The number acknowledged; *error names
    // what failed.
    int acknowledge(const QList<alarms::StoredAlarm> &alarms, const QString &comment,
                    QString *error);

    // The bell rings while some alarm is unacknowledged and it is not muted.
    bool sounding() const { return m_ringTimer.isActive(); }
    bool muted() const;
    void setMuted(bool muted);
    void setBell(std::unique_ptr<AlarmBell> bell);

    // "报警设置" and "报警记录".
    void showSettings();
    void showList();
    AlarmSettingsDialog *settingsDialog() const;
    AlarmListWindow *listWindow() const;

    // How many history events wait to be stored.
    int pendingEvents() const { return int(m_pending.size()); }

signals:
    // The evaluator's alarms changed: a start, an end, an acknowledgement.
    void alarmsChanged();

private:
    void loadSettings();
    void bindLogger(std::optional<qint64> logger);
    void followPlace();
    void keep(const QList<alarms::AlarmEvent> &events);
    void keep(const history::Event &event);
    bool flush(QString *error);
    void showPanels();
    void updateBell();
    void ring();

    AppContext &m_ctx;
    HistoryKeeper &m_history;
    alarms::AlarmEvaluator m_evaluator;
    std::optional<qint64> m_logger;
    QString m_loggerError;           // why the history did not name the logger of the last read
    QList<history::Event> m_pending; // in order; the first failed last time
    QList<QLabel *> m_valueLabels;   // beside each value box
    QLabel *m_commLabel = nullptr;   // under the row of panels
    std::unique_ptr<AlarmBell> m_bell;
    QTimer m_ringTimer;
    QPointer<AlarmSettingsDialog> m_dialog;
    QPointer<AlarmListWindow> m_list;
};

} // namespace tq
