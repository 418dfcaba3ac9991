// The alarm states as sequences of readings, cycles, acknowledgements and
// changed limits, one second apart, without a port or a window.
#include "core/alarms/AlarmEvaluator.h"

#include <QTest>
#include <QTimeZone>

using namespace tq::alarms;

namespace {
// A fixed offset of 28800 s rather than the machine's zone, so the time texts that hookVariables()
// compares, such as "+08:00", come out alike wherever the test runs.
const QDateTime kT0(QDate(2024, 5, 1), QTime(10, 0), QTimeZone(8 * 3600));

// Goes through the parser for alarm.set's text, so the tests write limits in the file's own words.
// A text it rejects aborts the whole run with the parser's cause, as a mistake in the test's own
// data. An empty text is accepted and gives the defaults.
AlarmSettings settingsOf(const QString &text)
{
    QString cause;
    const auto s = AlarmSettings::fromBytes(text.toUtf8(), QStringLiteral("test"), &cause);
    if (!s)
        qFatal("%s", qPrintable(cause));
    return *s;
}

// Two decimals, so a step written 23.6 reads back as "23.60"; a missing value becomes "-", as in
// the end of an alarm whose limit was cleared.
QString number(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'f', 2) : QStringLiteral("-");
}

// "start@2 high 23.60 limit 23.5", "end@5 23.40 extreme 23.70",
// "acknowledged@6 li", "comm_lost@3", "comm_back@4".
QString eventText(const AlarmEvent &e)
{
    // Whole seconds since kT0, which equal the index of the step that caused the event, because
    // run() spaces its steps one second apart.
    QString t = eventName(e.type) + u'@' + QString::number(kT0.secsTo(e.time));
    const Alarm &a = e.alarm;
    switch (e.type) {
    // Dereferences the limit, so a start event must carry one. The limit is printed in the default
    // short form, 23.5 or 24, unlike the readings with their two decimals.
    case EventType::Start:
        t += (a.kind == Kind::High ? QStringLiteral(" high ") : QStringLiteral(" low ")) +
             number(e.reading) + QStringLiteral(" limit ") + QString::number(*a.limit);
        break;
    case EventType::End:
        // The reading that ended the alarm comes first, then the alarm's extreme. The reading is
        // "-" when changed settings ended it and no reading did.
        t += u' ' + number(e.reading) + QStringLiteral(" extreme ") + number(a.extreme);
        break;
    case EventType::Acknowledged:
        // Relies on the event's copy of the alarm already holding the acknowledgement.
        t += u' ' + a.acknowledgement->user;
        break;
    case EventType::CommLost:
    case EventType::CommBack:
        break;
    }
    return t;
}

QString panelText(PanelState s)
{
    switch (s) {
    case PanelState::Normal:
        return QStringLiteral("normal");
    case PanelState::AlarmHigh:
        return QStringLiteral("high");
    case PanelState::AlarmLow:
        return QStringLiteral("low");
    case PanelState::CommLost:
        return QStringLiteral("comm");
    case PanelState::EndedUnacknowledged:
        return QStringLiteral("ended");
    }
    // Reached only by a value outside the enumerators. Its empty text matches no expected panel
    // column, so such a state fails the row.
    return {};
}

Reading firstValue(const std::optional<double> &v)
{
    // Value-initialised, so the other values start out missing and only index 0, 1#温度, can cause
    // events.
    Reading r{};
    r[0] = v;
    return r;
}

// Runs the steps, one a second from kT0, on 1#温度:
//   23.6   a reading (the other values missing)
//   f23.45 the reading as a float gives it, widened to double
//   -      a reading without 1#温度
//   r x g  a cycle with a valid reply, without one, with the port gone
//   ack    the newest alarm acknowledged by "li"
//   set:…  1#温度's settings from now on, in the file's words joined by ','

QStringList run(AlarmEvaluator &ev, const QString &steps)
{
    QStringList log;
    const auto take = [&log](const QList<AlarmEvent> &events) {
        for (const AlarmEvent &e : events)
            log << eventText(e);
    };
    const QStringList words = steps.split(u' ', Qt::SkipEmptyParts);
    // The index is also the clock: each word takes one second, "ack" and "set:" included. In "23.6
    // ack 23.7 23.4" the acknowledgement falls at 1 and the end at 3.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &w = words[i];
        const QDateTime t = kT0.addSecs(i);
        if (w == u"-") {
            // Passed on as a real reading with nothing in it rather than skipped, so the
            // evaluator's handling of missing values is what gets tested.
            take(ev.addReading(t, firstValue(std::nullopt)));
        } else if (w == u"r" || w == u"x" || w == u"g") {
            take(ev.addCycle(t, w == u"r"   ? CycleResult::Reply
                                : w == u"x" ? CycleResult::NoReply
                                            : CycleResult::PortGone));
        } else if (w == u"ack") {
            QString why;
            // Takes the last alarm in the list, so an "ack" step needs an earlier step that left
            // one there; constLast() must not meet an empty list.
            const auto e =
                ev.acknowledge(ev.alarms().constLast().id,
                               {QStringLiteral("li"), t, QStringLiteral("查看过")}, &why);
            // Returns the refusal alone and drops the log so far, so the row fails with the reason
            // in the compared text.
            if (!e)
                return {QStringLiteral("ack refused: ") + why};
            take({*e});
        } else if (w.startsWith(u"set:")) {
            // Steps are split at spaces, so the limits use commas: "set:high=23.5,delay=2" becomes
            // "1#温度 high=23.5 delay=2". The settings are replaced as a whole, so a limit left out
            // is cleared.
            const QString limits = w.mid(4).replace(u',', u' ');
            take(ev.setSettings(settingsOf(QStringLiteral("1#温度 ") + limits), t));
        } else if (w.startsWith(u'f')) {
            take(ev.addReading(t, firstValue(double(w.mid(1).toFloat()))));
        } else {
            // A misspelt step stops the run; without the check it would count as a reading of 0
            // and could start a low alarm.
            bool ok = false;
            const double v = w.toDouble(&ok);
            if (!ok)
                qFatal("bad step %s", qPrintable(w));
            take(ev.addReading(t, firstValue(v)));
        }
    }
    return log;
}
} // namespace

// Qt Test calls the private slots in turn and feeds sequences() the rows of sequences_data(). Each
// test builds its own evaluators, so no alarm carries over from one to the next.
class TstAlarmEvaluator : public QObject
{
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void valuesAlarmApart();
    void acknowledgeRefusals();
    void rebuiltStateGoesOn();
    void hookVariables();
};

void TstAlarmEvaluator::sequences_data()
{
    QTest::addColumn<QString>("settings"); // alarm.set's text
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("events"); // joined by "; "
    QTest::addColumn<QString>("panel");  // of 1#温度 at the end
    QTest::addColumn<QString>("comm");   // of the panel row at the end
    QTest::addColumn<bool>("sound");     // an alarm waits for its acknowledgement

    // The closing line break lets this text follow another settings line, as in the last row. No
    // delay is given, and the rows below show that the first reading outside then starts the
    // alarm.
    const QString high = QStringLiteral("1#温度 high=23.5\n");
    const QString both = QStringLiteral("1#温度 low=22 high=23.5\n");

    QTest::newRow("delay 1: the first reading above starts, one on the limit ends")
        << high << "23.4 23.6 23.5"
        << "start@1 high 23.60 limit 23.5; end@2 23.50 extreme 23.60"
        << "ended"
        << "normal" << true;
    // 23.4 at second 2 breaks the first run. The second run is 23.6, 23.9, 23.8 at seconds 3 to 5,
    // so the alarm starts at 5 with 23.80, while its extreme is 23.90 from second 4, before the
    // start.
    QTest::newRow("delay 3: three in a row, the extreme counts from the first")
        << "1#温度 high=23.5 delay=3"
        << "23.6 23.7 23.4 23.6 23.9 23.8 23.4"
        << "start@5 high 23.80 limit 23.5; end@6 23.40 extreme 23.90"
        << "ended"
        << "normal" << true;
    QTest::newRow("on either limit is inside") << both << "23.5 22 23.50 22.00 f23.5 f22"
                                               << ""
                                               << "normal"
                                               << "normal" << false;
    // float(23.45) is 23.4500007…: still the logger's 2345 hundredths.
    QTest::newRow("on a limit through a float") << "1#温度 low=23.45 high=23.45"
                                                << "f23.45 23.45"
                                                << ""
                                                << "normal"
                                                << "normal" << false;
    // One reading can give two events: 21.99 ends the high alarm and starts the low one in the
    // same second, with the end listed first.
    QTest::newRow("a hundredth outside") << both << "23.51 21.99"
                                         << "start@0 high 23.51 limit 23.5; end@1 21.99 "
                                            "extreme 23.51; start@1 low 21.99 limit 22"
                                         << "low"
                                         << "normal" << true;
    QTest::newRow("below the lower limit")
        << both << "21.9 21.5 22.1"
        << "start@0 low 21.90 limit 22; end@2 22.10 extreme 21.50"
        << "ended"
        << "normal" << true;
    // 23.6 and 23.7 count as two in a row across the gap and start the alarm at 2. The gaps at 3,
    // 4 and 6 leave it running until 23.4 at 7.
    QTest::newRow("a missing reading neither advances, breaks nor ends")
        << "1#温度 high=23.5 delay=2"
        << "23.6 - 23.7 - - 23.8 - 23.4"
        << "start@2 high 23.70 limit 23.5; end@7 23.40 extreme 23.80"
        << "ended"
        << "normal" << true;
    // The one failed cycle is below the default communication delay of three, so that panel stays
    // normal too.
    QTest::newRow("missing readings alone start nothing") << high << "- - - x"
                                                          << ""
                                                          << "normal"
                                                          << "normal" << false;
    QTest::newRow("both limits crossed in turn, delay 1")
        << both << "23.6 21.0 21.5 23.0"
        << "start@0 high 23.60 limit 23.5; end@1 21.00 extreme 23.60; "
           "start@1 low 21.00 limit 22; end@3 23.00 extreme 21.00"
        << "ended"
        << "normal" << true;
    // Ending needs no delay: 21.0 at 2 ends the high alarm at once but is only the first of two
    // low readings. The low alarm starts at 3 with 21.50, and its extreme is 21.00 from the run's
    // first reading.
    QTest::newRow("both limits crossed in turn, delay 2")
        << "1#温度 low=22 high=23.5 delay=2"
        << "23.6 23.7 21.0 21.5 23.0"
        << "start@1 high 23.70 limit 23.5; end@2 21.00 extreme 23.70; "
           "start@3 low 21.50 limit 22; end@4 23.00 extreme 21.00"
        << "ended"
        << "normal" << true;
    // Each change of side starts the count again at 1, so the delay of 2 is never reached,
    // although all four readings lie outside.
    QTest::newRow("runs on different sides do not add up") << "1#温度 low=22 high=23.5 delay=2"
                                                           << "23.6 21.0 23.6 21.0"
                                                           << ""
                                                           << "normal"
                                                           << "normal" << false;
    QTest::newRow("acknowledged while it runs, gone at its end")
        << high << "23.6 ack 23.7 23.4"
        << "start@0 high 23.60 limit 23.5; acknowledged@1 li; end@3 23.40 extreme 23.70"
        << "normal"
        << "normal" << false;
    // Acknowledging stops only the sound; the panel follows the alarm until a reading ends it.
    QTest::newRow("acknowledged while it runs, the panel stays red")
        << high << "23.6 ack 23.7"
        << "start@0 high 23.60 limit 23.5; acknowledged@1 li"
        << "high"
        << "normal" << false;
    QTest::newRow("acknowledged after its end")
        << high << "23.6 23.4 ack"
        << "start@0 high 23.60 limit 23.5; end@1 23.40 extreme 23.60; acknowledged@2 li"
        << "normal"
        << "normal" << false;
    // The second alarm does not replace the first, which still waits for its acknowledgement; the
    // panel shows the running one before the ended one.
    QTest::newRow("a new alarm over an unacknowledged one")
        << high << "23.6 23.4 23.7"
        << "start@0 high 23.60 limit 23.5; end@1 23.40 extreme 23.60; "
           "start@2 high 23.70 limit 23.5"
        << "high"
        << "normal" << true;
    // The change at second 1 gives no event, although 23.6 would lie inside 24; the missing
    // reading at 2 decides nothing either. 23.8 at 3 is the first reading judged by the new limit.
    QTest::newRow("a raised limit ends the alarm with the next reading inside")
        << high << "23.6 set:high=24 - 23.8 23.9 24.1"
        << "start@0 high 23.60 limit 23.5; end@3 23.80 extreme 23.60; "
           "start@5 high 24.10 limit 24"
        << "high"
        << "normal" << true;
    // 23.4 is still above the new limit of 23, so the alarm runs on; 23.0 lies on the limit,
    // counts as inside and ends it.
    QTest::newRow("a lowered limit keeps the alarm and its first limit")
        << high << "23.6 set:high=23 23.4 23.0"
        << "start@0 high 23.60 limit 23.5; end@3 23.00 extreme 23.60"
        << "ended"
        << "normal" << true;
    // The new settings hold only a lower limit, so no later reading could end the high alarm. It
    // ends with the change itself, at second 1 and without a reading; 23.9 then crosses nothing.
    QTest::newRow("a cleared limit ends the alarm at once")
        << high << "23.6 set:low=20 23.9"
        << "start@0 high 23.60 limit 23.5; end@1 - extreme 23.60"
        << "ended"
        << "normal" << true;
    // Two of three readings are counted before the change. Had the count been kept, 23.7 at 3
    // would start the alarm under the delay of 2; counted afresh, 23.8 at 4 does.
    QTest::newRow("a changed delay counts afresh") << "1#温度 high=23.5 delay=3"
                                                   << "23.6 23.9 set:high=23.5,delay=2 23.7 23.8"
                                                   << "start@4 high 23.80 limit 23.5"
                                                   << "high"
                                                   << "normal" << true;
    // The reply at 2 clears the first two failures. Seconds 3, 4 and 5 then make three, with "x"
    // and "g" adding up in one count; the further failure at 6 gives no second event.
    QTest::newRow("comm: three cycles in a row without a reply") << "comm delay=3"
                                                                 << "x x r x g x g r"
                                                                 << "comm_lost@5; comm_back@7"
                                                                 << "normal"
                                                                 << "ended" << true;
    QTest::newRow("comm: the port gone counts as a failed cycle") << "comm delay=2"
                                                                  << "g g"
                                                                  << "comm_lost@1"
                                                                  << "normal"
                                                                  << "comm" << true;
    // The empty settings show the default delay of three cycles. Since the loss is acknowledged
    // before the reply at 5, the panel goes straight back to normal instead of "ended".
    QTest::newRow("comm: acknowledged while lost") << QString() << "x x x ack x r"
                                                   << "comm_lost@2; acknowledged@3 li; comm_back@5"
                                                   << "normal"
                                                   << "normal" << false;
    // Neither the lost connection nor the empty reading at 3 ends the high alarm; only 23.4 at 6
    // does. Both alarms end unacknowledged, so both panels read "ended".
    QTest::newRow("comm: value alarms stay while the logger is away")
        << QStringLiteral("comm delay=1\n") + high << "23.6 r x - x r 23.4"
        << "start@0 high 23.60 limit 23.5; comm_lost@2; comm_back@5; "
           "end@6 23.40 extreme 23.60"
        << "ended"
        << "ended" << true;
}

void TstAlarmEvaluator::sequences()
{
    QFETCH(QString, settings);
    QFETCH(QString, steps);
    QFETCH(QString, events);
    QFETCH(QString, panel);
    QFETCH(QString, comm);
    QFETCH(bool, sound);

    AlarmEvaluator ev(settingsOf(settings));
    const QStringList log = run(ev, steps);
    // Compared first because QCOMPARE leaves the test on a mismatch, and the event log tells more
    // about what went wrong than the final panels.
    QCOMPARE(log.join(QStringLiteral("; ")), events);
    QCOMPARE(panelText(ev.panel(0)), panel);
    QCOMPARE(panelText(ev.commPanel()), comm);
    QCOMPARE(ev.unacknowledged(), sound);
    // Only index 0 ever gets a reading, so the other panels must stay normal whatever happens to
    // 1#温度 or the connection.
    for (int i = 1; i < kValueCount; ++i)
        QCOMPARE(ev.panel(i), PanelState::Normal);
}

// Each value keeps its own limits, delay, alarm and panel.
void TstAlarmEvaluator::valuesAlarmApart()
{
    AlarmEvaluator ev(settingsOf(QStringLiteral("1#温度 high=8\n1#湿度 low=30 delay=2\n"
                                                "5#湿度 low=40 high=60\n")));
    Reading r{};
    r[0] = 9;  // 1#温度 above
    r[1] = 20; // 1#湿度 below, but with a delay of 2
    r[2] = 99; // 2#温度 has no limits
    r[9] = 61; // 5#湿度 above
    const QList<AlarmEvent> first = ev.addReading(kT0, r);
    // Only indexes 0 and 9 start now: index 1 has one of its two low readings, and index 2 has no
    // limits to cross. The events come in index order.
    QCOMPARE(first.size(), 2);
    QCOMPARE(first[0].alarm.value, 0);
    QCOMPARE(first[1].alarm.value, 9);
    QCOMPARE(first[1].alarm.kind, Kind::High);
    QVERIFY(first[0].alarm.id != first[1].alarm.id);

    // Missing from here on, which must leave the alarm of 5#湿度 running: its panel is still
    // expected high below.
    r[9] = std::nullopt;
    const QList<AlarmEvent> second = ev.addReading(kT0.addSecs(1), r);
    // The second reading of 20 completes the delay of 1#湿度. 1#温度 is still at 9, but its alarm
    // already runs and gives no new event.
    QCOMPARE(second.size(), 1);
    QCOMPARE(second[0].alarm.value, 1);
    QCOMPARE(second[0].alarm.kind, Kind::Low);

    // Indexed by value, so it needs an entry for every index below kValueCount.
    const QList<PanelState> expected{
        PanelState::AlarmHigh, PanelState::AlarmLow, PanelState::Normal, PanelState::Normal,
        PanelState::Normal,    PanelState::Normal,   PanelState::Normal, PanelState::Normal,
        PanelState::Normal,    PanelState::AlarmHigh};
    for (int i = 0; i < kValueCount; ++i)
        QCOMPARE(ev.panel(i), expected[i]);
    QCOMPARE(ev.alarms().size(), 3);
}

void TstAlarmEvaluator::acknowledgeRefusals()
{
    AlarmEvaluator ev(settingsOf(QStringLiteral("1#温度 high=8")));
    // 9 is above 8 and starts the alarm at once, so the list has a first event to take the id
    // from.
    const qint64 id = ev.addReading(kT0, firstValue(9)).constFirst().alarm.id;
    const Acknowledgement byLi{QStringLiteral("li"), kT0.addSecs(5), QString()};
    QString why;

    // The id is valid here, so the missing user name alone causes the refusal.
    QVERIFY(!ev.acknowledge(id, {QString(), kT0, QString()}, &why));
    QCOMPARE(why, QStringLiteral("确认报警需要用户名"));
    QVERIFY(!ev.acknowledge(id + 1, byLi, &why));
    QCOMPARE(why, QStringLiteral("没有待确认的报警 %1").arg(id + 1));

    const auto e = ev.acknowledge(id, byLi, &why);
    QVERIFY(e);
    QCOMPARE(e->time, byLi.time);
    QCOMPARE(e->alarm.acknowledgement, byLi);
    QVERIFY(e->alarm.running());
    // Tried while the alarm still runs: once acknowledged and ended it leaves the list, and the
    // refusal could no longer name who acknowledged it.
    QVERIFY(!ev.acknowledge(id, {QStringLiteral("wang"), kT0, QString()}, &why));
    QCOMPARE(why, QStringLiteral("报警 %1 已由 li 确认").arg(id));

    // Ended and acknowledged: nothing is left to acknowledge.
    ev.addReading(kT0.addSecs(6), firstValue(7));
    QVERIFY(ev.alarms().isEmpty());
    QVERIFY(!ev.acknowledge(id, byLi, &why));
}

// The state rebuilt from the alarms the history keeps goes on as the
// evaluator that made them would.
void TstAlarmEvaluator::rebuiltStateGoesOn()
{
    // With a delay of 1, the single failed cycle below is enough for a communication alarm.
    const AlarmSettings settings =
        settingsOf(QStringLiteral("1#温度 high=8\n2#温度 low=2\ncomm delay=1\n"));
    AlarmEvaluator original(settings);
    Reading r{};
    r[0] = 9;
    r[2] = 1;
    original.addReading(kT0, r);
    r[2] = 3; // 2#温度 ends, unacknowledged
    original.addReading(kT0.addSecs(1), r);
    original.addCycle(kT0.addSecs(2), CycleResult::NoReply);
    // One alarm of each sort to rebuild: 1#温度 running, 2#温度 ended but unacknowledged, and the lost
    // connection.
    QCOMPARE(original.alarms().size(), 3);

    const EvaluatorState kept = original.state(); // a plain value, whatever happens next
    AlarmEvaluator rebuilt(settings, EvaluatorState::fromAlarms(original.alarms()));
    QCOMPARE(rebuilt.alarms(), original.alarms());
    for (int i = 0; i < kValueCount; ++i)
        QCOMPARE(rebuilt.panel(i), original.panel(i));
    QCOMPARE(rebuilt.commPanel(), PanelState::CommLost);

    // The same steps for every evaluator, so their event lists can be compared whole. The reading
    // of 10 gives no event and shows only in the extreme of the later end.
    const auto goOn = [](AlarmEvaluator &ev) {
        QList<AlarmEvent> events = ev.addCycle(kT0.addSecs(3), CycleResult::Reply);
        Reading next{};
        next[0] = 10; // a new extreme, then back inside
        events += ev.addReading(kT0.addSecs(3), next);
        next[0] = 7;
        events += ev.addReading(kT0.addSecs(4), next);
        next[0] = 9; // a new alarm with a new id
        events += ev.addReading(kT0.addSecs(5), next);
        return events;
    };
    const QList<AlarmEvent> expected = goOn(original);
    // The reply brings comm_back, 7 ends the alarm and 9 starts another; index 1 is therefore the
    // end, with the extreme of 10.
    QCOMPARE(expected.size(), 3);
    QCOMPARE(expected[1].alarm.extreme, 10.0);
    // Whole events are compared, ids included, so the rebuilt state must also hand out the same
    // next id as the original.
    QCOMPARE(goOn(rebuilt), expected);
    // The original has moved on to an extreme of 10, while the copy taken earlier still holds 9.
    QCOMPARE(kept.alarms.constFirst().extreme, 9.0);
    AlarmEvaluator fromKept(settings, kept);
    QCOMPARE(goOn(fromKept), expected);
}

void TstAlarmEvaluator::hookVariables()
{
    AlarmEvaluator ev(settingsOf(QStringLiteral("3#湿度 high=75.5\ncomm delay=1")));
    Reading r{};
    // Index 5 is 3#湿度: temperature and humidity alternate, so sensor n has its humidity at 2n - 1.
    r[5] = 80.25;
    const AlarmEvent start = ev.addReading(kT0.addSecs(61), r).constFirst();
    using Vars = QList<QPair<QString, QString>>;
    // The qualified name is needed because this test slot has the same name and would hide the
    // free function. The limit of 75.5 is expected with two decimals, and 61 s after 10:00:00
    // gives 10:01:01.
    QCOMPARE(tq::alarms::hookVariables(start, QStringLiteral("冷库1")),
             (Vars{{"TQ_EVENT", "start"},
                   {"TQ_LOGGER", "冷库1"},
                   {"TQ_VALUE_NAME", "3#湿度"},
                   {"TQ_VALUE", "80.25"},
                   {"TQ_LIMIT", "75.50"},
                   {"TQ_TIME", "2024-05-01T10:01:01+08:00"}}));

    // The same moment as kT0 but held in UTC: 10:00 at +08:00 is 02:00, written with "Z", so the
    // text keeps the zone of the time passed in.
    const AlarmEvent lost = ev.addCycle(kT0.toUTC(), CycleResult::NoReply).constFirst();
    // A communication event has no value, yet the three value variables are still present, set to
    // empty texts.
    QCOMPARE(tq::alarms::hookVariables(lost, QStringLiteral("A")),
             (Vars{{"TQ_EVENT", "comm_lost"},
                   {"TQ_LOGGER", "A"},
                   {"TQ_VALUE_NAME", ""},
                   {"TQ_VALUE", ""},
                   {"TQ_LIMIT", ""},
                   {"TQ_TIME", "2024-05-01T02:00:00Z"}}));
}

// Runs with a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(TstAlarmEvaluator)
#include "tst_alarmevaluator.moc"
