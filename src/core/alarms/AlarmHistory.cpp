/*
 * Carries alarms into the history and back. historyEvent and settingsEvent write an event with a
 * compact JSON payload; alarmsFromEvents reads start, end and acknowledgement events in order and
 * joins them into alarms by logger and id. After a restart, storedAlarms fetches a logger's events
 * and stateFromAlarms makes the evaluator's state from the result. The JSON keys and kind words
 * are shared by the writing and the reading side, so a change to one has to be matched in the
 * other, and events already stored keep the old words.
 */
#include "core/alarms/AlarmHistory.h"

#include "core/history/HistoryStore.h"
#include "core/history/ValueScale.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tq::alarms {

namespace {

QString kindWord(Kind kind)
{
    switch (kind) {
    case Kind::High:
        return QStringLiteral("high");
    case Kind::Low:
        return QStringLiteral("low");
    case Kind::CommLost:
        return QStringLiteral("comm");
    }
    return {};
}

// The inverse of kindWord; an unknown word gives nothing, and alarmsFromEvents then counts the
// start as bad.
std::optional<Kind> kindOf(const QString &word)
{
    if (word == QLatin1String("high"))
        return Kind::High;
    if (word == QLatin1String("low"))
        return Kind::Low;
    if (word == QLatin1String("comm"))
        return Kind::CommLost;
    return std::nullopt;
}

// Leaves the key out when there is no value, which number reads back as none, so an absent limit
// is not mistaken for 0.
void putNumber(QJsonObject &o, const char *key, const std::optional<double> &v)
{
    if (v)
        o.insert(QLatin1String(key), *v);
}

std::optional<double> number(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return v.toDouble();
    return std::nullopt;
}

// The communication alarm shares the start and end kinds with the limit alarms; the payload's
// "kind" tells them apart again.
QString historyKind(EventType type)
{
    switch (type) {
    case EventType::Start:
    case EventType::CommLost:
        return history::kEventAlarmStart;
    case EventType::End:
    case EventType::CommBack:
        return history::kEventAlarmEnd;
    case EventType::Acknowledged:
        return history::kEventAlarmAcknowledged;
    }
    return {};
}

} // namespace

history::Event historyEvent(const AlarmEvent &event, qint64 logger, const QString &user)
{
    const Alarm &a = event.alarm;
    QJsonObject o;
    o.insert(QStringLiteral("id"), a.id);
    o.insert(QStringLiteral("kind"), kindWord(a.kind));
    if (a.value >= 0)
        o.insert(QStringLiteral("value"), valueName(a.value));
    putNumber(o, "limit", a.limit);
    putNumber(o, "reading", event.reading);
    putNumber(o, "extreme", a.extreme);
    QString who = user;
    if (event.type == EventType::Acknowledged && a.acknowledgement) {
        who = a.acknowledgement->user;
        o.insert(QStringLiteral("comment"), a.acknowledgement->comment);
    }
    history::Event e;
    // An acknowledgement takes its time and user from the alarm, not from the user passed in,
    // because alarmsFromEvents restores both from the event itself.
    e.time = event.type == EventType::Acknowledged && a.acknowledgement ? a.acknowledgement->time
                                                                        : event.time;
    e.logger = logger;
    e.user = who;
    e.kind = historyKind(event.type);
    e.payload = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    return e;
}

history::Event settingsEvent(const QList<SettingChange> &changes, const QDateTime &time,
                             const QString &user)
{
    QJsonArray list;
    for (const SettingChange &c : changes)
        list.append(QJsonObject{{QStringLiteral("item"), c.item},
                                {QStringLiteral("before"), c.before},
                                {QStringLiteral("after"), c.after}});
    history::Event e;
    e.time = time;
    e.user = user;
    e.kind = history::kEventLimitChanged;
    e.payload = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("changes"), list}})
                                      .toJson(QJsonDocument::Compact));
    return e;
}

// Without a reply all values stay empty, and a short reply leaves the rest empty. The evaluator
// passes over such values, so they neither start nor end an alarm.
Reading readingOf(const history::LiveReading &reading)
{
    Reading values{};
    if (!reading.replied)
        return values;
    for (int i = 0; i < kValueCount && i < int(reading.words.size()); ++i)
        values[i] = history::scaledValue(reading.words[i], history::Source::Live);
    return values;
}

// Expects the events in the order they happened: an end or acknowledgement that comes before its
// start finds no entry and is passed over without being counted.
QList<StoredAlarm> alarmsFromEvents(const QList<history::Event> &events, int *skipped)
{
    QList<StoredAlarm> out;
    QHash<QPair<qint64, qint64>, qsizetype> where; // (logger, id) -> index in out
    int bad = 0;
    for (const history::Event &e : events) {
        const bool start = e.kind == history::kEventAlarmStart;
        const bool end = e.kind == history::kEventAlarmEnd;
        const bool ack = e.kind == history::kEventAlarmAcknowledged;
        if (!start && !end && !ack)
            continue;
        QJsonParseError parse;
        const QJsonDocument doc = QJsonDocument::fromJson(e.payload.toUtf8(), &parse);
        const QJsonObject o = doc.object();
        const qint64 id = o.value(QLatin1String("id")).toInteger(0);
        // A payload that does not parse gives an empty object and so an id of 0. Ids are unique
        // only within a logger, so an event without one cannot be assigned.
        if (parse.error != QJsonParseError::NoError || !e.logger || id <= 0) {
            ++bad;
            continue;
        }
        const QPair<qint64, qint64> key{*e.logger, id};
        if (start) {
            const auto kind = kindOf(o.value(QLatin1String("kind")).toString());
            int value = -1;
            if (kind && *kind != Kind::CommLost) {
                const auto index = valueIndex(o.value(QLatin1String("value")).toString());
                // -2 marks a name that valueIndex does not know, kept apart from -1, which is the
                // valid index of the communication alarm.
                value = index ? *index : -2;
            }
            // A second start with the same logger and id is counted as bad, and the first one
            // stands.
            if (!kind || value == -2 || where.contains(key)) {
                ++bad;
                continue;
            }
            StoredAlarm s;
            s.logger = *e.logger;
            s.alarm.id = id;
            s.alarm.value = value;
            s.alarm.kind = *kind;
            s.alarm.start = e.time;
            s.alarm.limit = number(o, "limit");
            s.alarm.extreme = number(o, "extreme");
            where.insert(key, out.size());
            // The index was taken from out.size() before this append, so it points at the new
            // entry. An index stays valid as the list grows, where a pointer might not.
            out.append(s);
            continue;
        }
        const auto at = where.constFind(key);
        if (at == where.constEnd())
            continue; // its start lies before the events read
        Alarm &a = out[*at].alarm;
        if (end) {
            if (a.end) {
                ++bad;
                continue;
            }
            a.end = e.time;
            // An end without an extreme keeps the one stored at the start.
            if (const auto x = number(o, "extreme"))
                a.extreme = x;
        } else {
            if (a.acknowledgement) {
                ++bad;
                continue;
            }
            a.acknowledgement =
                Acknowledgement{e.user, e.time, o.value(QLatin1String("comment")).toString()};
        }
    }
    if (skipped)
        *skipped = bad;
    return out;
}

std::optional<QList<StoredAlarm>> storedAlarms(history::HistoryStore &store, qint64 logger,
                                               QString *error)
{
    // Acknowledgements may come long after; the clock of the computer that
    // stored them may even have been ahead.
    const auto events = store.events(
        logger,
        {history::kEventAlarmStart, history::kEventAlarmEnd, history::kEventAlarmAcknowledged},
        QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), QDateTime::currentDateTimeUtc().addYears(100),
        error);
    if (!events)
        return std::nullopt;
    return alarmsFromEvents(*events);
}

// Both bounds count: an alarm from 10:00 to 10:20 belongs to a span that begins at 10:20. One
// without an end belongs to any span that ends at or after its start.
QList<StoredAlarm> alarmsDuring(const QList<StoredAlarm> &alarms, const QDateTime &from,
                                const QDateTime &to)
{
    QList<StoredAlarm> out;
    for (const StoredAlarm &s : alarms) {
        if (s.alarm.start <= to && (!s.alarm.end || *s.alarm.end >= from))
            out.append(s);
    }
    return out;
}

EvaluatorState stateFromAlarms(const QList<StoredAlarm> &alarms, qint64 logger)
{
    QList<Alarm> mine;
    qint64 highest = 0;
    for (const StoredAlarm &s : alarms) {
        if (s.logger != logger)
            continue;
        mine.append(s.alarm);
        highest = std::max(highest, s.alarm.id);
    }
    EvaluatorState state = EvaluatorState::fromAlarms(mine);
    // fromAlarms passes over finished alarms when it sets nextId. If alarm 5 still runs and 7 is
    // finished, it gives 6, and this line makes it 8. A reused id would be taken for a duplicate
    // start when the events are read again.
    state.nextId = std::max(state.nextId, highest + 1);
    return state;
}

} // namespace tq::alarms
