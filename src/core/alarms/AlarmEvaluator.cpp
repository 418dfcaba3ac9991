/*
 * Turns live readings and cycle results into alarm events. addReading counts, for a value, the
 * readings in a row outside its limits and starts an alarm when the run reaches the delay;
 * addCycle does the same for the communication alarm with its count of failed cycles. Both go
 * through startAlarm and endAlarm. The alarm list, the active ids and the counts of ended alarms
 * in m_state describe the same alarms, so a change to one has to carry the others. An alarm leaves
 * the list once it is both ended and acknowledged, whichever comes last.
 */
#include "core/alarms/AlarmEvaluator.h"

#include <algorithm>
#include <cmath>

namespace tq::alarms {

namespace {
std::optional<double> hundredths(const std::optional<double> &v)
{
    return v ? std::optional<double>(std::round(*v * 100)) : std::nullopt;
}

// The alarm with the id. Ids grow with each alarm, and the list keeps their
// order: a station left alone may gather thousands of unacknowledged alarms.
template <typename List> auto findIn(List &alarms, qint64 id) -> decltype(&*alarms.begin())
{
    // The binary search works only while ids ascend, which startAlarm keeps by appending rising
    // ones. For an absent id it stops at the next larger, hence the test for equality.
    auto it = std::lower_bound(alarms.begin(), alarms.end(), id,
                               [](const Alarm &a, qint64 wanted) { return a.id < wanted; });
    return it != alarms.end() && it->id == id ? &*it : nullptr;
}

// Further out on the side of the kind.
bool beyond(Kind kind, double v, double than)
{
    return kind == Kind::Low ? v < than : v > than;
}
} // namespace

// Rebuilds the active ids and counts from the alarms alone. Alarms both ended and acknowledged are
// dropped without raising nextId, so a caller that knows higher ids has to raise it afterwards, as
// stateFromAlarms does.
EvaluatorState EvaluatorState::fromAlarms(const QList<Alarm> &alarms)
{
    EvaluatorState state;
    for (const Alarm &a : alarms) {
        // An index past the last value is dropped as well, since it would reach outside the values
        // array below.
        if ((!a.running() && !a.marked()) || a.value >= kValueCount)
            continue;
        state.alarms.append(a);
        state.nextId = std::max(state.nextId, a.id + 1);
        if (a.value < 0) {
            if (a.running())
                state.commActive = a.id;
            else
                ++state.commEndedUnacknowledged;
        } else {
            ValueTrack &track = state.values[a.value];
            if (a.running())
                track.active = a.id;
            else
                ++track.endedUnacknowledged;
        }
    }
    // The alarms may be passed in any order, but findIn needs ascending ids.
    std::sort(state.alarms.begin(), state.alarms.end(),
              [](const Alarm &x, const Alarm &y) { return x.id < y.id; });
    return state;
}

AlarmEvaluator::AlarmEvaluator(AlarmSettings settings, EvaluatorState state)
    : m_state(std::move(state))
{
    takeSettings(settings);
}

// addReading compares with the rounded copies but takes the delay and the reported limit from
// m_settings, so both have to change together.
void AlarmEvaluator::takeSettings(const AlarmSettings &settings)
{
    m_settings = settings;
    for (int i = 0; i < kValueCount; ++i) {
        m_low[i] = hundredths(settings.limits(i).low);
        m_high[i] = hundredths(settings.limits(i).high);
    }
}

const Alarm *AlarmEvaluator::find(qint64 id) const
{
    return findIn(m_state.alarms, id);
}

Alarm *AlarmEvaluator::find(qint64 id)
{
    return findIn(m_state.alarms, id); // detaches before anything is changed
}

// The caller has to keep the returned id as the active one. Ids start at 1, which leaves 0 free to
// mean that no alarm runs.
qint64 AlarmEvaluator::startAlarm(int value, Kind kind, const QDateTime &time,
                                  const std::optional<double> &reading,
                                  const std::optional<double> &limit,
                                  const std::optional<double> &extreme, EventType type,
                                  QList<AlarmEvent> &events)
{
    Alarm a;
    a.id = m_state.nextId++;
    a.value = value;
    a.kind = kind;
    a.start = time;
    a.limit = limit;
    a.extreme = extreme;
    m_state.alarms.append(a);
    events.append({type, time, reading, a});
    return a.id;
}

// Leaves the active id for the caller to clear. The event copies the alarm after its end is set
// and before a possible removal, which would make the pointer invalid.
void AlarmEvaluator::endAlarm(qint64 id, EventType type, const QDateTime &time,
                              const std::optional<double> &reading, QList<AlarmEvent> &events)
{
    Alarm *a = find(id);
    if (!a)
        return;
    a->end = time;
    events.append({type, time, reading, *a});
    // Ended and acknowledged: only the history keeps it now.
    if (a->marked())
        ++endedUnacknowledged(a->value);
    else
        m_state.alarms.removeAt(a - m_state.alarms.data());
}

int &AlarmEvaluator::endedUnacknowledged(int value)
{
    return value < 0 ? m_state.commEndedUnacknowledged : m_state.values[value].endedUnacknowledged;
}

QList<AlarmEvent> AlarmEvaluator::addReading(const QDateTime &time, const Reading &values)
{
    QList<AlarmEvent> events;
    for (int i = 0; i < kValueCount; ++i) {
        const std::optional<double> &v = values[i];
        // NaN has to be caught here: it fails both comparisons below, so it would pass for a
        // reading inside the limits and end a running alarm.
        if (!v || std::isnan(*v))
            continue;
        const double h = std::round(*v * 100);
        std::optional<Kind> side;
        if (m_high[i] && h > *m_high[i])
            side = Kind::High;
        else if (m_low[i] && h < *m_low[i])
            side = Kind::Low;

        ValueTrack &track = m_state.values[i];
        // A state rebuilt by hand may name an alarm it does not hold.
        if (Alarm *a = track.active != 0 ? find(track.active) : nullptr) {
            // An empty side equals no kind, so a reading back inside the limits also falls through
            // to endAlarm.
            if (side == a->kind) {
                if (!a->extreme || beyond(a->kind, *v, *a->extreme))
                    a->extreme = *v;
                continue;
            }
            // Back inside, or straight over the other limit.
            endAlarm(track.active, EventType::End, time, v, events);
        }
        // The same reading goes on from here: with a delay of 1, a jump from above the high limit
        // to below the low one gives an End and a Start in one call.
        track.active = 0;
        if (!side) {
            track.run = 0;
            track.runExtreme.reset();
            continue;
        }
        if (track.run > 0 && track.side == *side) {
            ++track.run;
            if (beyond(*side, *v, *track.runExtreme))
                track.runExtreme = *v;
        } else {
            // A first reading outside, or one that changed sides, begins a new run; the extreme of
            // the other side must not carry over.
            track.side = *side;
            track.run = 1;
            track.runExtreme = *v;
        }
        // With a high limit of 23.5 and a delay of 3, the readings 23.6, 23.9 and 23.7 start the
        // alarm at the third, with that reading's time and an extreme of 23.9.
        if (track.run >= m_settings.limits(i).delay) {
            const ValueLimits &limits = m_settings.limits(i);
            track.active =
                startAlarm(i, *side, time, v, *side == Kind::High ? limits.high : limits.low,
                           track.runExtreme, EventType::Start, events);
            track.run = 0;
            track.runExtreme.reset();
        }
    }
    return events;
}

// NoReply and PortGone count alike, and a single reply sets the count back to 0 even if no alarm
// had started yet.
QList<AlarmEvent> AlarmEvaluator::addCycle(const QDateTime &time, CycleResult result)
{
    QList<AlarmEvent> events;
    if (result == CycleResult::Reply) {
        m_state.failedCycles = 0;
        if (m_state.commActive != 0) {
            endAlarm(m_state.commActive, EventType::CommBack, time, std::nullopt, events);
            m_state.commActive = 0;
        }
        return events;
    }
    // Counted no further than any delay can ask for: a logger may stay away
    // for years.
    m_state.failedCycles = std::min(m_state.failedCycles + 1, kMaxDelay);
    // The count goes on meeting the delay while the outage lasts, so the test of commActive is
    // what stops a further failed cycle from starting a second alarm.
    if (m_state.commActive == 0 && m_state.failedCycles >= m_settings.commDelay()) {
        m_state.commActive = startAlarm(-1, Kind::CommLost, time, std::nullopt, std::nullopt,
                                        std::nullopt, EventType::CommLost, events);
    }
    return events;
}

QList<AlarmEvent> AlarmEvaluator::setSettings(const AlarmSettings &settings, const QDateTime &time)
{
    QList<AlarmEvent> events;
    for (int i = 0; i < kValueCount; ++i) {
        const ValueLimits &now = settings.limits(i);
        if (now == m_settings.limits(i))
            continue;
        ValueTrack &track = m_state.values[i];
        track.run = 0;
        track.runExtreme.reset();
        const Alarm *a = track.active != 0 ? find(track.active) : nullptr;
        if (a && (a->kind == Kind::High ? !now.high : !now.low)) {
            endAlarm(track.active, EventType::End, time, std::nullopt, events);
            track.active = 0;
        }
    }
    // Comes after the loop because the loop tells changed values by comparing with the old
    // m_settings. The count of failed cycles is kept, so a shorter communication delay takes
    // effect at the next failed cycle.
    takeSettings(settings);
    return events;
}

std::optional<AlarmEvent>
AlarmEvaluator::acknowledge(qint64 id, const Acknowledgement &acknowledgement, QString *why)
{
    Alarm *a = find(id);
    QString cause;
    if (!a)
        cause = QStringLiteral("没有待确认的报警 %1").arg(id);
    else if (!a->marked())
        cause = QStringLiteral("报警 %1 已由 %2 确认").arg(id).arg(a->acknowledgement->user);
    else if (acknowledgement.user.isEmpty())
        cause = QStringLiteral("确认报警需要用户名");
    // A refused acknowledgement leaves the state as it was.
    if (!cause.isEmpty()) {
        if (why)
            *why = cause;
        return std::nullopt;
    }
    a->acknowledgement = acknowledgement;
    // Takes its copy before removeAt below drops the alarm. One that still runs stays in the list,
    // and endAlarm removes it later.
    AlarmEvent event{EventType::Acknowledged, acknowledgement.time, std::nullopt, *a};
    if (!a->running()) {
        --endedUnacknowledged(a->value);
        m_state.alarms.removeAt(a - m_state.alarms.data());
    }
    return event;
}

// A running alarm outranks ended ones that wait for acknowledgement, so those show only once
// nothing runs for the value.
PanelState AlarmEvaluator::panelOf(qint64 active, int endedUnacknowledged) const
{
    if (const Alarm *a = active != 0 ? find(active) : nullptr) {
        switch (a->kind) {
        case Kind::High:
            return PanelState::AlarmHigh;
        case Kind::Low:
            return PanelState::AlarmLow;
        case Kind::CommLost:
            return PanelState::CommLost;
        }
    }
    return endedUnacknowledged > 0 ? PanelState::EndedUnacknowledged : PanelState::Normal;
}

PanelState AlarmEvaluator::panel(int index) const
{
    const ValueTrack &track = m_state.values.at(index);
    return panelOf(track.active, track.endedUnacknowledged);
}

PanelState AlarmEvaluator::commPanel() const
{
    return panelOf(m_state.commActive, m_state.commEndedUnacknowledged);
}

bool AlarmEvaluator::unacknowledged() const
{
    return std::any_of(m_state.alarms.begin(), m_state.alarms.end(),
                       [](const Alarm &a) { return a.marked(); });
}

} // namespace tq::alarms
