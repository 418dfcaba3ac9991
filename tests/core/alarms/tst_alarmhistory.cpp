// Alarms written to the history as events and read back: the list and the
// evaluator after a restart are the same as before.
#include "core/alarms/AlarmHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace tq::alarms;
using tq::history::Event;

namespace {
// Test times are this start plus a number of seconds. The fixed offset of eight hours keeps them
// independent of the time zone of the machine.
const QDateTime kT0(QDate(2024, 5, 1), QTime(10, 0), QTimeZone(8 * 3600));
constexpr qint64 kLogger = 7;

// Stops the whole run when the text does not parse, so a mistyped setting cannot pass as an
// evaluator without limits.
AlarmSettings settingsOf(const QString &text)
{
    QString cause;
    const auto s = AlarmSettings::fromBytes(text.toUtf8(), QStringLiteral("test"), &cause);
    if (!s)
        qFatal("%s", qPrintable(cause));
    return *s;
}

// Sets value 0, which is 1#温度, and leaves the other values empty, so a limit on that one value
// decides what happens.
Reading temperature(double t)
{
    Reading r{};
    r[0] = t;
    return r;
}

// Runs the evaluator and keeps every event as the history would.
struct Recorder {
    AlarmEvaluator evaluator;
    QList<Event> stored;

    // Converts the events in the order the evaluator gave them. Reading back depends on that
    // order, since an end finds its alarm by the id of an earlier start.
    void keep(const QList<AlarmEvent> &events)
    {
        for (const AlarmEvent &e : events)
            stored.append(historyEvent(e, kLogger, QStringLiteral("monitor")));
    }
    // One poll that got an answer. Without a temperature the reading is empty but the cycle still
    // counts as a reply, so a missing value is not mistaken for a lost connection.
    void reading(int second, std::optional<double> t)
    {
        keep(evaluator.addReading(kT0.addSecs(second), t ? temperature(*t) : Reading{}));
        keep(evaluator.addCycle(kT0.addSecs(second), CycleResult::Reply));
    }
    // Passes no reading at all; silent cycles alone must bring up the communication alarm.
    void silent(int second) { keep(evaluator.addCycle(kT0.addSecs(second), CycleResult::NoReply)); }
    void acknowledge(int second, qint64 id, const QString &user)
    {
        // QVERIFY returns from this helper, not from the test that called it. A refused
        // acknowledgement is recorded as a failure and stores nothing, and the calling test runs
        // on.
        const auto e =
            evaluator.acknowledge(id, {user, kT0.addSecs(second), QStringLiteral("已处理")});
        QVERIFY(e);
        keep({*e});
    }
};

// Builds an event by hand, past the evaluator, so that payloads it would not write can be tried.
// Passing std::nullopt makes an event that belongs to no logger.
Event eventOf(const QString &kind, const QString &payload, std::optional<qint64> logger = kLogger)
{
    return {kT0, logger, QStringLiteral("li"), kind, payload};
}
} // namespace

// Two tests drive an evaluator through Recorder and rebuild its alarms from the stored events; the
// others hand the history functions made-up input. A slot ending in _data fills the table for the
// slot of the same name, which Qt Test then runs once for each row.
class TstAlarmHistory : public QObject
{
    Q_OBJECT
private slots:
    void alarmsReadBackAsTheyHappened();
    void restartGoesOnWithTheSameAlarms();
    void eventsNotUnderstood_data();
    void eventsNotUnderstood();
    void settingsChangeNamesBeforeAndAfter();
    void liveReadingAsValues_data();
    void liveReadingAsValues();
};

void TstAlarmHistory::alarmsReadBackAsTheyHappened()
{
    // The limit has no delay of its own, so the first reading above 23.5 starts an alarm. The
    // communication alarm needs two silent cycles in a row.
    Recorder r{AlarmEvaluator(settingsOf(QStringLiteral("1#温度 high=23.5\ncomm delay=2"))), {}};
    r.reading(0, 23.4);
    r.reading(1, 23.7); // alarm 1 starts
    r.acknowledge(2, 1, QStringLiteral("张三"));
    // Raises the extreme after the alarm was stored as started at 23.7. Reading back 23.9
    // therefore needs an event later than the start to carry it.
    r.reading(3, 23.9);
    r.reading(4, std::nullopt); // a gap ends nothing
    r.reading(5, 23.5);         // on the limit: inside, alarm 1 ends
    // The first silent cycle is one short of the delay of 2, so alarm 2 starts at second 7.
    r.silent(6);
    r.silent(7);        // the communication alarm starts
    r.reading(8, 23.6); // it ends, and alarm 3 starts

    // Starting at -1 shows whether the count is written at all, since 0 is the expected result.
    int skipped = -1;
    const QList<StoredAlarm> read = alarmsFromEvents(r.stored, &skipped);
    QCOMPARE(skipped, 0);
    QCOMPARE(read.size(), 3);
    for (const StoredAlarm &s : read)
        QCOMPARE(s.logger, kLogger);

    const Alarm &first = read[0].alarm;
    QCOMPARE(first.id, 1);
    QCOMPARE(first.value, 0);
    QCOMPARE(first.kind, Kind::High);
    QCOMPARE(first.start, kT0.addSecs(1));
    QCOMPARE(first.end, std::optional(kT0.addSecs(5)));
    QCOMPARE(first.limit, std::optional(23.5));
    QCOMPARE(first.extreme, std::optional(23.9));
    QVERIFY(first.acknowledgement);
    QCOMPARE(first.acknowledgement->user, QStringLiteral("张三"));
    QCOMPARE(first.acknowledgement->time, kT0.addSecs(2));
    QCOMPARE(first.acknowledgement->comment, QStringLiteral("已处理"));

    // What the evaluator still holds is exactly what the history tells.
    QList<Alarm> open;
    // The first alarm has ended and been acknowledged, so the evaluator has dropped it while the
    // history still tells of it. The filter has to leave it out before the two lists can match,
    // element by element and in the same order.
    for (const StoredAlarm &s : read) {
        if (s.alarm.running() || s.alarm.marked())
            open.append(s.alarm);
    }
    QCOMPARE(open, r.evaluator.alarms());
    QCOMPARE(read[1].alarm.kind, Kind::CommLost);
    // The communication alarm concerns no measured value, so -1 stands where an index from 0 would
    // be.
    QCOMPARE(read[1].alarm.value, -1);
    QCOMPARE(read[1].alarm.end, std::optional(kT0.addSecs(8)));
    QVERIFY(read[2].alarm.running());
}

void TstAlarmHistory::restartGoesOnWithTheSameAlarms()
{
    const AlarmSettings settings = settingsOf(QStringLiteral("1#温度 high=23.5"));
    Recorder before{AlarmEvaluator(settings), {}};
    before.reading(0, 23.7); // alarm 1
    before.reading(1, 23.0);
    before.acknowledge(2, 1, QStringLiteral("li")); // gone from the list
    before.reading(3, 23.8);                        // alarm 2, still running

    const auto read = alarmsFromEvents(before.stored);
    // Another logger's alarms never become this one's.
    QList<StoredAlarm> withOther = read;
    // A running alarm on the same value with the high id 50. If the logger were ignored, it would
    // show in the list and push the next id far beyond the 3 expected below.
    withOther.append({kLogger + 1, Alarm{50, 0, Kind::High, kT0, std::nullopt, 23.5, 24.0, {}}});
    const EvaluatorState state = stateFromAlarms(withOther, kLogger);
    QCOMPARE(state.alarms, before.evaluator.alarms());
    // Holds the id of the running alarm. With it the restarted evaluator can end alarm 2 instead
    // of taking the value as quiet.
    QCOMPARE(state.values[0].active, 2);
    QCOMPARE(state.nextId, 3);

    Recorder after{AlarmEvaluator(settings, state), {}};
    after.reading(10, 23.2); // ends the alarm that ran across the restart
    after.reading(11, 24.0); // a new one, with a new id
    // The second run stored the end of alarm 2 but not its start, so the events of both runs are
    // needed, older ones first. They give alarm 1, alarm 2 ended at second 10, and alarm 3.
    const auto again = alarmsFromEvents(before.stored + after.stored);
    QCOMPARE(again.size(), 3);
    QCOMPARE(again[1].alarm.end, std::optional(kT0.addSecs(10)));
    QCOMPARE(again[2].alarm.id, 3);

    // Ids go on past an alarm that ended and was acknowledged, even when it
    // was the last one.
    QList<StoredAlarm> done = read.mid(0, 1);
    QVERIFY(!done[0].alarm.marked() && !done[0].alarm.running());
    // The next id is one past the highest in the history, here 1 + 1. Counting from the open
    // alarms alone would give id 1 out again.
    QCOMPARE(stateFromAlarms(done, kLogger).nextId, 2);
}

// An event that cannot be used is left out and counted, and the rest are still read. The last two
// columns are the alarms that remain and the events counted.
void TstAlarmHistory::eventsNotUnderstood_data()
{
    QTest::addColumn<QList<Event>>("events");
    QTest::addColumn<int>("alarms");
    QTest::addColumn<int>("skipped");
    const QString start =
        QStringLiteral("{\"id\":1,\"kind\":\"high\",\"value\":\"1#温度\",\"limit\":8}");
    const Event good = eventOf(tq::history::kEventAlarmStart, start);
    QTest::newRow("not JSON") << QList<Event>{eventOf(tq::history::kEventAlarmStart,
                                                      QStringLiteral("{"))}
                              << 0 << 1;
    QTest::newRow("no id") << QList<Event>{eventOf(tq::history::kEventAlarmStart,
                                                   QStringLiteral("{\"kind\":\"high\"}"))}
                           << 0 << 1;
    QTest::newRow("unknown kind")
        << QList<Event>{eventOf(tq::history::kEventAlarmStart,
                                QStringLiteral("{\"id\":1,\"kind\":\"hot\",\"value\":\"1#温度\"}"))}
        << 0 << 1;
    QTest::newRow("unknown value")
        << QList<Event>{eventOf(tq::history::kEventAlarmStart,
                                QStringLiteral("{\"id\":1,\"kind\":\"low\",\"value\":\"9#温度\"}"))}
        << 0 << 1;
    QTest::newRow("no logger") << QList<Event>{eventOf(tq::history::kEventAlarmStart, start,
                                                       std::nullopt)}
                               << 0 << 1;
    // The first start stands and the repeat is counted, so one id gives one alarm.
    QTest::newRow("started twice") << QList<Event>{good, good} << 1 << 1;
    QTest::newRow("ended twice")
        << QList<Event>{good, eventOf(tq::history::kEventAlarmEnd, QStringLiteral("{\"id\":1}")),
                        eventOf(tq::history::kEventAlarmEnd, QStringLiteral("{\"id\":1}"))}
        << 1 << 1;
    // An end whose start is not among the events is passed over without being counted, unlike a
    // second end for an alarm that was read.
    QTest::newRow("end of a start not read")
        << QList<Event>{eventOf(tq::history::kEventAlarmEnd, QStringLiteral("{\"id\":4}"))} << 0
        << 0;
    // Events of other kinds are no alarms and are not counted as skipped, even when their payload
    // has no id.
    QTest::newRow("other events") << QList<Event>{eventOf(tq::history::kEventLoggerRenamed,
                                                          QStringLiteral("{}")),
                                                  good}
                                  << 1 << 0;
}

void TstAlarmHistory::eventsNotUnderstood()
{
    QFETCH(QList<Event>, events);
    QFETCH(int, alarms);
    QFETCH(int, skipped);
    int counted = -1;
    // This call fills the count, so it has to come before the comparison below.
    QCOMPARE(alarmsFromEvents(events, &counted).size(), alarms);
    QCOMPARE(counted, skipped);
}

void TstAlarmHistory::settingsChangeNamesBeforeAndAfter()
{
    const AlarmSettings before = settingsOf(QStringLiteral("1#温度 high=8"));
    const AlarmSettings after = settingsOf(QStringLiteral("1#温度 low=2 high=8\ncomm delay=5"));
    const Event e = settingsEvent(AlarmSettings::changes(before, after), kT0, QStringLiteral("li"));
    QCOMPARE(e.kind, tq::history::kEventLimitChanged);
    // The settings hold for no single logger, so the event names none.
    QVERIFY(!e.logger);
    QCOMPARE(e.user, QStringLiteral("li"));
    const QJsonObject o = QJsonDocument::fromJson(e.payload.toUtf8()).object();
    const QJsonArray changes = o.value(QStringLiteral("changes")).toArray();
    // One entry for 1#温度 and one for comm, whose delay goes from the default to 5. Values that did
    // not change are left out.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[0].toObject().value(QStringLiteral("item")).toString(),
             QStringLiteral("1#温度"));
    QCOMPARE(changes[0].toObject().value(QStringLiteral("before")).toString(),
             AlarmSettings::settingsText(before.limits(0)));
    QCOMPARE(changes[0].toObject().value(QStringLiteral("after")).toString(),
             AlarmSettings::settingsText(after.limits(0)));
}

void TstAlarmHistory::liveReadingAsValues_data()
{
    QTest::addColumn<bool>("replied");
    QTest::addColumn<QList<int>>("words");     // the first words of the reply
    QTest::addColumn<QList<double>>("values"); // NaN: no value
    const double none = qQNaN();
    // Words are hundredths. Up to 40000 they count as positive, so 40000 gives 400; above that
    // 65536 is taken off first, so 40001 gives -25535 hundredths, or -255.35, and 65036 gives -5.
    // The five words not set must come out empty, while a word of 0 is a real 0.
    QTest::newRow("values as the panel shows them")
        << true << QList<int>{2345, 0, 40000, 40001, 65036}
        << QList<double>{23.45, 0, 400, -255.35, -5, none, none, none, none, none};
    // 0xFFFF means no reading. Taken as a number it would be -0.01.
    QTest::newRow("a channel without a reading")
        << true << QList<int>{0xFFFF, 512}
        << QList<double>{none, 5.12, none, none, none, none, none, none, none, none};
    QTest::newRow("no reply: nothing, whatever the words")
        << false << QList<int>{2345} << QList<double>(10, none);
}

void TstAlarmHistory::liveReadingAsValues()
{
    QFETCH(bool, replied);
    QFETCH(QList<int>, words);
    QFETCH(QList<double>, values);
    tq::history::LiveReading live;
    live.replied = replied;
    for (int k = 0; k < words.size(); ++k)
        live.words[k] = quint16(words[k]);
    const Reading r = readingOf(live);
    // Runs over the full count of values, so a row must list that many expected ones, with NaN for
    // those that should be empty. NaN equals nothing, hence the separate check.
    for (int k = 0; k < kValueCount; ++k) {
        if (qIsNaN(values[k]))
            QVERIFY2(!r[k], qPrintable(QString::number(k)));
        else
            QCOMPARE(r[k], std::optional<double>(values[k]));
    }
}

QTEST_GUILESS_MAIN(TstAlarmHistory)
#include "tst_alarmhistory.moc"
