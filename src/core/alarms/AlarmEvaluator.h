#pragma once

#include "core/alarms/Alarm.h"
#include "core/alarms/AlarmEvent.h"
#include "core/alarms/AlarmSettings.h"

#include <QList>

#include <array>
#include <optional>

namespace tq::alarms {

// One live reading: a value per panel, none where the logger gave none.
using Reading = std::array<std::optional<double>, kValueCount>;

// How a cycle of the live reading went, for the communication alarm.
enum class CycleResult {
    Reply,    // a valid reply
    NoReply,  // no reply, or none that answered the request
    PortGone, // the port is closed or its device disappeared
};

// What a value's panel (or, for the communication alarm, the panel row)
// should show.
enum class PanelState {
    Normal,
    AlarmHigh,           // 超上限: an alarm runs
    AlarmLow,            // 超下限
    CommLost,            // 通信中断
    EndedUnacknowledged, // the alarm ended but nobody has acknowledged it yet
};

// Where one value stands between two readings.
struct ValueTrack {
    Kind side = Kind::High; // the side of the limits the run is on
    int run = 0;            // readings in a row outside on that side, before an alarm
    std::optional<double> runExtreme;
    qint64 active = 0;           // the running alarm's id; 0: none
    int endedUnacknowledged = 0; // of the value's alarms in the list

    bool operator==(const ValueTrack &) const = default;
};

// Everything the evaluator knows, as a plain value: it can be kept, compared
// and rebuilt from the alarms the history holds.
struct EvaluatorState {
    std::array<ValueTrack, kValueCount> values{};
    int failedCycles = 0; // cycles in a row without a valid reply
    qint64 commActive = 0;
    int commEndedUnacknowledged = 0;
    QList<Alarm> alarms; // running, or ended and not yet acknowledged; ids ascending
    qint64 nextId = 1;

    // The state to go on from after a restart, from the alarms stored as
    // running or not yet acknowledged: a running one stays running until a
    // reading (or a reply) ends it. Runs toward new alarms start afresh.
    static EvaluatorState fromAlarms(const QList<Alarm> &alarms);

    bool operator==(const EvaluatorState &) const = default;
};

// Watches the live values against their limits and the replies of the
// logger. A value equal to a limit is inside. An alarm starts when a value
// has been outside on one side for its delay of readings in a row, and ends
// with the first reading that is not on that side (the reading then may
// start a run on the other side). A missing reading is neither inside nor
// outside: it neither starts, advances, interrupts nor ends anything.
// Values are compared in hundredths, the logger's resolution, so a reading
// of 2350 hundredths is on a limit of 23.5 however it was converted.
class AlarmEvaluator
{
public:
    explicit AlarmEvaluator(AlarmSettings settings = {}, EvaluatorState state = {});

    const AlarmSettings &settings() const { return m_settings; }
    const EvaluatorState &state() const { return m_state; }
    // The alarms that run or are not yet acknowledged, in the order of their
    // ids, which is the order they started in.
    const QList<Alarm> &alarms() const { return m_state.alarms; }

    // The values of a valid reply, read at time.
    QList<AlarmEvent> addReading(const QDateTime &time, const Reading &values);
    // The end of a cycle of the live reading.
    QList<AlarmEvent> addCycle(const QDateTime &time, CycleResult result);
    // New limits from time on. A running alarm whose limit no longer exists
    // ends at time; any other runs on until a reading inside the new limits
    // ends it. A value whose settings changed starts counting its delay
    // afresh.
    QList<AlarmEvent> setSettings(const AlarmSettings &settings, const QDateTime &time);
    // Acknowledges a running or ended alarm. Nothing, with *why, when no
    // such alarm waits for it.
    std::optional<AlarmEvent> acknowledge(qint64 id, const Acknowledgement &acknowledgement,
                                          QString *why = nullptr);

    PanelState panel(int index) const;
    PanelState commPanel() const;
    // Whether some alarm is not yet acknowledged: the sound goes on.
    bool unacknowledged() const;

private:
    const Alarm *find(qint64 id) const;
    Alarm *find(qint64 id);
    void takeSettings(const AlarmSettings &settings);
    void endAlarm(qint64 id, EventType type, const QDateTime &time,
                  const std::optional<double> &reading, QList<AlarmEvent> &events);
    qint64 startAlarm(int value, Kind kind, const QDateTime &time,
                      const std::optional<double> &reading, const std::optional<double> &limit,
                      const std::optional<double> &extreme, EventType type,
                      QList<AlarmEvent> &events);
    int &endedUnacknowledged(int value);
    PanelState panelOf(qint64 active, int endedUnacknowledged) const;

    AlarmSettings m_settings;
    EvaluatorState m_state;
    // The limits in hundredths (whole numbers in a double); none: no limit.
    std::array<std::optional<double>, kValueCount> m_low{};
    std::array<std::optional<double>, kValueCount> m_high{};
};

} // namespace tq::alarms
