// The alarms on the real window, against the fake logger on a virtual
// clock: the panels through sequences of reads, the bell and "静音", the
// events in the history, the state after a restart, the list "报警记录"
// with its acknowledgement, and the dialog "报警设置".
#include "Clicks.h"
#include "TestRig.h"

#include "core/alarms/AlarmHistory.h"
#include "core/history/HistoryStore.h"
#include "gui/alarms/AlarmBell.h"
#include "gui/alarms/AlarmListWindow.h"
#include "gui/alarms/AlarmPanels.h"
#include "gui/alarms/AlarmSettingsDialog.h"
#include "gui/history/HistoryKeeper.h"
#include "ui_frmMain.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace tq;

namespace {

// Drives the real main window one read at a time and checks the panels, the bell, the history and
// alarm.set after it. A test sets limits through Rig, then calls step(), which moves the virtual
// clock by a second, prepares the fake logger and clicks the read button. shown() condenses the
// resulting alarm state into one string, while events() and storedAlarms() read back what the
// history holds. The limits have to be set before the steps, because a reading is judged by the
// settings in force when it arrives. restart() replaces the window but keeps the folder, the
// logger and the clock, so what the new window knows of earlier alarms comes from disk.
const QString kUser = QStringLiteral("admin");

// Counts in place of making a sound. The counter belongs to the Rig and is held by reference,
// because the bell itself is handed over to the panels and a restart replaces it.
struct CountingBell final : AlarmBell {
    explicit CountingBell(int &rings) : m_rings(rings) {}
    void ring() override { ++m_rings; }
    int &m_rings;
};

struct Rig : TestRig {
    Rig() { prepare(); }

    // Run again after a restart, because the login name, the bell and the data length belong to
    // the window that was just replaced. The constructor can call it since the base class is
    // complete by then.
    void prepare()
    {
        ctx().state.loggedInName = kUser;
        alarms().setBell(std::make_unique<CountingBell>(rings));
        form().ui->txtDataLength->setText(QStringLiteral("10"));
    }
    AlarmPanels &alarms() { return window->alarms(); }
    Ui::frmMain *ui() { return form().ui; }

    // Takes text in the form of alarm.set. Applying it also writes the file and adds a
    // limit.change event, which tests that count events have to allow for. A failed QVERIFY2
    // leaves just this helper: the failure is recorded, but the calling test runs on.
    void setLimits(const QByteArray &text)
    {
        QString why;
        const auto s =
            tq::alarms::AlarmSettings::fromBytes(text, QStringLiteral("alarm.set"), &why);
        QVERIFY2(s, qPrintable(why));
        QVERIFY2(alarms().applySettings(*s, &why), qPrintable(why));
    }

    // The program closed and started again on the same folder and line.
    void restart()
    {
        // The old window goes first, so that two windows never hold the same folder and line at
        // once.
        window.reset();
        waiter.restart();
        MainWindowServices s;
        s.folder = dir.path();
        s.line = &logger;
        s.waiter = &waiter;
        s.messages = &messages;
        // The clock is read through the Rig at each call, so time goes on across the restart
        // instead of starting over.
        s.now = [this] { return now; };
        window = std::make_unique<MainWindow>(s);
        prepare();
    }

    // One step of a sequence: "23.60" (1#温度 reads that), "-" (1#温度 has no
    // reading), "silent" (no reply), "closed" (the port is closed), "ack"
    // (every unacknowledged alarm acknowledged).
    void step(const QString &what)
    {
        // "ack" takes a second too. The first step of a fresh Rig falls on 08:44:25, the third on
        // 08:44:27; the times expected below are counted this way.
        now = now.addSecs(1);
        if (what == QLatin1String("ack")) {
            QString why;
            QList<tq::alarms::StoredAlarm> open;
            for (const auto &s : alarms().alarmList(&why)) {
                if (!s.alarm.acknowledgement)
                    open.append(s);
            }
            // Returns without a read, so what shown() gives after an "ack" comes from the
            // acknowledgement alone.
            alarms().acknowledge(open, QString(), &why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            return;
        }
        // Set anew at each read, so a silence lasts for one step and the next value is answered
        // again.
        logger.fault =
            what == QLatin1String("silent") ? FakeLogger::Fault::Silent : FakeLogger::Fault::None;
        // A closed or silent step leaves the register as it was. Otherwise it gets hundredths,
        // "23.60" becoming 2360, or 0xFFFF for no reading. Rounding matters, as a product a hair
        // below a whole number would be cut to the hundredth beneath it.
        if (what == QLatin1String("closed"))
            logger.close();
        else if (what != QLatin1String("silent"))
            logger.holding[0] =
                what == QLatin1String("-") ? 0xFFFF : quint16(qRound(what.toDouble() * 100));
        click(ui()->comDoOnce);
        // The next step starts with an open port again, whatever this one did.
        if (!logger.isOpen())
            logger.open();
    }

    // What the tab shows: 1#温度's word, the word under the panels, and
    // whether the bell rings: "超上限/-/bell".
    QString shown()
    {
        // isHidden() is asked rather than isVisible(): most tests never show the window, and a
        // child of an unshown window is not visible even when it was not hidden itself.
        const QLabel *value = form().findChild<QLabel *>(QStringLiteral("lblAlarm_0"));
        const QLabel *comm = form().findChild<QLabel *>(QStringLiteral("lblCommAlarm"));
        const QString v = value->text();
        const QString c = comm->isHidden() ? QString() : comm->text();
        return (v.isEmpty() ? QStringLiteral("-") : v) + u'/' +
               (c.isEmpty() ? QStringLiteral("-") : c) + u'/' +
               (alarms().sounding() ? QStringLiteral("bell") : QStringLiteral("quiet"));
    }

    // Reads from the epoch to 2100, so the virtual clock's dates fall inside. A history that
    // cannot be opened or read gives a warning and an empty list, which makes the counts in a test
    // fail instead of crashing it.
    QList<history::Event> events()
    {
        QString why;
        history::HistoryStore *store = window->history().store(&why);
        const auto all = store ? store->events(std::nullopt, {}, QDateTime::fromMSecsSinceEpoch(0),
                                               QDateTime(QDate(2100, 1, 1), QTime(0, 0)), &why)
                               : std::nullopt;
        if (!all)
            qWarning() << why;
        // The alarms' and the limits' events, not the loggers'.
        QList<history::Event> out;
        for (const history::Event &e : all.value_or(QList<history::Event>{})) {
            if (!e.kind.startsWith(QLatin1String("logger.")))
                out.append(e);
        }
        return out;
    }

    // Rebuilt from the stored events, not taken from the running evaluator, so it proves what was
    // really written.
    QList<tq::alarms::StoredAlarm> storedAlarms() { return tq::alarms::alarmsFromEvents(events()); }

    // Goes on counting over a restart.
    int rings = 0;
};

// Grabs the widget with its children as drawn and counts strongly red pixels. The thresholds leave
// out white, grey and black, where the three channels are alike, as well as pale mixtures at the
// edges of digits.
int redPixels(QWidget *w)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 60 && c.blue() < 60;
        }
    return red;
}

} // namespace

// Each test builds a Rig of its own, so no alarm, file or event passes from one to the next.
class TstAlarmGui : public QObject
{
    Q_OBJECT
private slots:
    void panelSequence_data();
    void panelSequence();
    void panelsPainted();
    void muteSilencesTheBell();
    void eventsInTheHistory();
    void restartRestoresTheAlarms();
    void historyFailureNamedReadingGoesOn();
    void listAndAcknowledgement();
    void acknowledgementNeedsTheHistory();
    void settingsDialogRefuses_data();
    void settingsDialogRefuses();
    void settingsDialogWrites();
};

// One word is expected per step, in the form shown() returns. Readings without a limit in the row,
// such as the 20 in the communication rows, draw nothing.
void TstAlarmGui::panelSequence_data()
{
    QTest::addColumn<QByteArray>("limits");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown"); // after each step

    // The first reading above the limit is only counted, the second raises the alarm. Going back
    // inside ends it, but it waits for an acknowledgement with the bell still on.
    QTest::newRow("delay 2, back inside")
        << QByteArray("1#温度 high=23.5 delay=2\n") << QStringList{"23.60", "23.70", "23.40"}
        << QStringList{"-/-/quiet", "超上限/-/bell", "待确认/-/bell"};
    // The comparison is strict: 23.51, one hundredth more, is the smallest reading that counts as
    // over.
    QTest::newRow("on the limit is inside")
        << QByteArray("1#温度 high=23.5\n") << QStringList{"23.50", "23.51", "23.50"}
        << QStringList{"-/-/quiet", "超上限/-/bell", "待确认/-/bell"};
    QTest::newRow("lower limit") << QByteArray("1#温度 low=2 high=8\n")
                                 << QStringList{"2.00", "1.99", "8.00"}
                                 << QStringList{"-/-/quiet", "超下限/-/bell", "待确认/-/bell"};
    // Two alarms exist after the second step, the upper one ended and the lower one running. The
    // panel names the one that runs.
    QTest::newRow("straight over the other limit")
        << QByteArray("1#温度 low=2 high=8\n") << QStringList{"9", "1"}
        << QStringList{"超上限/-/bell", "超下限/-/bell"};
    QTest::newRow("a missing reading ends nothing")
        << QByteArray("1#温度 high=23.5\n") << QStringList{"24", "-", "23"}
        << QStringList{"超上限/-/bell", "超上限/-/bell", "待确认/-/bell"};
    // The gap neither counts nor clears the count: 24 makes one, the missing reading leaves it at
    // one, the next 24 makes two.
    QTest::newRow("a missing reading does not break the delay")
        << QByteArray("1#温度 high=23.5 delay=2\n") << QStringList{"24", "-", "24"}
        << QStringList{"-/-/quiet", "-/-/quiet", "超上限/-/bell"};
    // With a communication delay of 3, the single silent cycle raises no alarm of its own and the
    // temperature's alarm can be watched alone.
    QTest::newRow("a silent logger ends nothing")
        << QByteArray("1#温度 high=23.5\ncomm delay=3\n") << QStringList{"24", "silent", "23"}
        << QStringList{"超上限/-/bell", "超上限/-/bell", "待确认/-/bell"};
    // The second failure raises the alarm and the third belongs to the same one. The reply ends
    // it, but it still has to be acknowledged.
    QTest::newRow("communication alarm")
        << QByteArray("comm delay=2\n") << QStringList{"silent", "silent", "silent", "20"}
        << QStringList{"-/-/quiet", "-/通信中断/bell", "-/通信中断/bell",
                       "-/通信中断已恢复，待确认/bell"};
    // Both kinds of failure go into one count: closed is one, silent is two, and the alarm is
    // there.
    QTest::newRow("a closed port is a failed cycle")
        << QByteArray("comm delay=2\n") << QStringList{"closed", "silent", "20", "ack"}
        << QStringList{"-/-/quiet", "-/通信中断/bell", "-/通信中断已恢复，待确认/bell",
                       "-/-/quiet"};
    // The count goes 1, 0, 1 and never reaches 2.
    QTest::newRow("a reply between resets the count")
        << QByteArray("comm delay=2\n") << QStringList{"silent", "20", "silent"}
        << QStringList{"-/-/quiet", "-/-/quiet", "-/-/quiet"};
    // Acknowledging stops the bell but not the word, since the value is still over. The higher 25
    // is no new alarm, and with the acknowledgement already given the end clears the panel at
    // once.
    QTest::newRow("acknowledged while running")
        << QByteArray("1#温度 high=23.5\n") << QStringList{"24", "ack", "25", "23"}
        << QStringList{"超上限/-/bell", "超上限/-/quiet", "超上限/-/quiet", "-/-/quiet"};
    QTest::newRow("acknowledged after the end")
        << QByteArray("1#温度 high=23.5\n") << QStringList{"24", "23", "ack", "23"}
        << QStringList{"超上限/-/bell", "待确认/-/bell", "-/-/quiet", "-/-/quiet"};
    // An acknowledgement holds for one alarm. Once that has ended, the next crossing starts
    // another, which rings again.
    QTest::newRow("a new alarm after an acknowledged one")
        << QByteArray("1#温度 high=23.5\n") << QStringList{"24", "ack", "23", "24"}
        << QStringList{"超上限/-/bell", "超上限/-/quiet", "-/-/quiet", "超上限/-/bell"};
}

void TstAlarmGui::panelSequence()
{
    QFETCH(QByteArray, limits);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    Rig rig;
    rig.setLimits(limits);
    for (int k = 0; k < steps.size(); ++k) {
        // The state is compared after each step, not just at the end, so a failure names the step,
        // counted from 0, at which the two part.
        rig.step(steps[k]);
        QVERIFY2(rig.shown() == shown[k], qPrintable(QStringLiteral("step %1 (%2): %3, not %4")
                                                         .arg(k)
                                                         .arg(steps[k], rig.shown(), shown[k])));
    }
    // The reading never stopped for an alarm.
    QVERIFY(rig.messages.shown.isEmpty());
}

// What the operator sees: red behind the digits while the alarm runs, a red
// frame once it ended, the other values untouched.
void TstAlarmGui::panelsPainted()
{
    Rig rig;
    rig.setLimits("1#温度 high=23.5\n");
    // The window has to be on screen with the live tab in front before anything is grabbed, so
    // that the boxes have their final size when their area is compared.
    rig.window->show();
    rig.ui()->SSTab1->setCurrentWidget(rig.ui()->tabLive);
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QLineEdit *box = rig.form().txtValue1[0];
    QLineEdit *other = rig.form().txtValue1[1];
    rig.step("20");
    // The reading inside the limit is the baseline: no red at all, so the red counted later comes
    // from the alarm.
    QCOMPARE(redPixels(box), 0);

    rig.step("24");
    const int area = box->width() * box->height();
    // Filled means more than half, as digits and border cover part of the box.
    QVERIFY2(redPixels(box) > area / 2, qPrintable(QString::number(redPixels(box))));
    QCOMPARE(redPixels(other), 0);

    rig.step("23");
    const int frame = redPixels(box);
    // Some red, but under a third of the box: this tells a frame from the fill of a running alarm.
    QVERIFY2(frame > 0 && frame < area / 3, qPrintable(QString::number(frame)));
    QCOMPARE(redPixels(other), 0);
}

void TstAlarmGui::muteSilencesTheBell()
{
    Rig rig;
    rig.setLimits("1#温度 high=23.5\n");
    rig.step("24");
    QVERIFY(rig.alarms().sounding());
    QCOMPARE(rig.rings, 1); // at once, then every few seconds

    click(rig.ui()->cmdAlarmMute);
    QVERIFY(rig.alarms().muted());
    QVERIFY(!rig.alarms().sounding());
    QCOMPARE(rig.ui()->cmdAlarmMute->text(), QStringLiteral("已静音"));
    // Silenced, not acknowledged: the panel still says so.
    QCOMPARE(rig.shown(), QStringLiteral("超上限/-/quiet"));

    // The second click takes the silence back, and the bell rings at once instead of waiting for
    // its next turn: the second ring.
    click(rig.ui()->cmdAlarmMute);
    QVERIFY(rig.alarms().sounding());
    QCOMPARE(rig.ui()->cmdAlarmMute->text(), QStringLiteral("静音"));
    QCOMPARE(rig.rings, 2);

    // Silencing covers the alarms there were: a new one is heard again.
    click(rig.ui()->cmdAlarmMute);
    rig.step("25");
    // 25 continues the alarm that was silenced, so the silence stays.
    QVERIFY(rig.alarms().muted());
    // With a delay of 1, one silent cycle is enough for a second alarm. That one was not there
    // when the bell was silenced, so it lifts the silence and gives the third ring.
    rig.setLimits("1#温度 high=23.5\ncomm delay=1\n");
    rig.step("silent");
    QVERIFY(!rig.alarms().muted());
    QVERIFY(rig.alarms().sounding());
    QCOMPARE(rig.ui()->cmdAlarmMute->text(), QStringLiteral("静音"));
    QCOMPARE(rig.rings, 3);
}

// Every start and end, of a value and of the communication, is an event of
// the history with the logger and the user logged in.
void TstAlarmGui::eventsInTheHistory()
{
    Rig rig;
    // Five steps from 08:44:25 on: the value's alarm starts with 24 and ends with 23, the
    // communication's starts with the silence and ends with the 20.
    rig.setLimits("1#温度 high=23.5\ncomm delay=1\n");
    for (const char *s : {"24", "24.5", "23", "silent", "20"})
        rig.step(s);

    QStringList kinds;
    for (const history::Event &e : rig.events()) {
        kinds << e.kind;
        QCOMPARE(e.user, kUser);
    }
    // limit.change comes from setLimits. The 24.5 adds no event, as the alarm was already running.
    QCOMPARE(kinds,
             (QStringList{"limit.change", "alarm.start", "alarm.end", "alarm.start", "alarm.end"}));
    const auto stored = rig.storedAlarms();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].logger, *rig.alarms().logger());
    QCOMPARE(stored[0].alarm.kind, tq::alarms::Kind::High);
    // The extreme is the 24.5 of the second step, not the 24 that raised the alarm.
    QCOMPARE(stored[0].alarm.extreme, std::optional<double>(24.5));
    QCOMPARE(stored[0].alarm.limit, std::optional<double>(23.5));
    QCOMPARE(stored[0].alarm.start, QDateTime(QDate(2015, 7, 30), QTime(8, 44, 25)));
    // The end is the time of the first reading back inside, the third step.
    QCOMPARE(stored[0].alarm.end,
             std::optional<QDateTime>(QDateTime(QDate(2015, 7, 30), QTime(8, 44, 27))));
    QCOMPARE(stored[1].alarm.kind, tq::alarms::Kind::CommLost);
    QVERIFY(stored[1].alarm.end);
    // No event is left waiting to be written.
    QVERIFY(rig.alarms().pendingEvents() == 0);
}

// Started again, the window goes on from the alarms the history holds: one
// still running ends with the next reading inside, one that ended waits to be
// acknowledged, and the bell rings for them.
void TstAlarmGui::restartRestoresTheAlarms()
{
    Rig rig;
    rig.setLimits("1#温度 high=23.5\n3#温度 low=2\n");
    // Register 4 is 3#温度: 1.00 is below its limit of 2, and the 3.00 set next is inside. At the
    // restart one alarm is therefore still running and the other has ended unacknowledged.
    rig.logger.holding[4] = 100;
    rig.step("24");
    rig.logger.holding[4] = 300;
    rig.step("24");

    rig.restart();
    // No read has happened since the restart, so these words can come only from the stored events.
    QCOMPARE(rig.shown(), QStringLiteral("超上限/-/bell"));
    QCOMPARE(rig.form().findChild<QLabel *>(QStringLiteral("lblAlarm_4"))->text(),
             QStringLiteral("待确认"));
    // The limits came back from alarm.set in the same folder.
    QCOMPARE(rig.alarms().evaluator().settings().limits(0).high, std::optional<double>(23.5));

    rig.step("23");
    QCOMPARE(rig.shown(), QStringLiteral("待确认/-/bell"));
    const auto stored = rig.storedAlarms();
    // Still two: the restored alarm was carried on, where a window that had forgotten it would
    // have nothing to end.
    QCOMPARE(stored.size(), 2);
    QVERIFY(stored[0].alarm.end); // the alarm that ran through the restart ended once
    QVERIFY(stored[1].alarm.end);
    // A new alarm gets a number of its own.
    rig.step("24");
    QCOMPARE(rig.storedAlarms().size(), 3);
    // Numbers 1 and 2 were given before the restart. Counting from 1 again would let the events of
    // two different alarms be taken for one.
    QCOMPARE(rig.storedAlarms().last().alarm.id, qint64(3));
}

// A history that cannot be written is named in the status line; the reading
// and the alarms on the panels go on.
void TstAlarmGui::historyFailureNamedReadingGoesOn()
{
    Rig rig;
    // Bytes that are no SQLite database stand in the history's place, and the restart makes a new
    // window meet them from its start.
    rig.writeFile(QStringLiteral("history.sqlite"), QByteArray(4096, 'x'));
    rig.restart();
    rig.setLimits("1#温度 high=23.5\n");
    rig.step("24");
    QCOMPARE(rig.shown(), QStringLiteral("超上限/-/bell"));
    // The read counter shows that the cycle was completed in spite of the failed write; the second
    // step takes it to 2.
    QCOMPARE(rig.ui()->lblCounter->text(), QStringLiteral("1"));
    const QString status = rig.window->history().statusText();
    QVERIFY2(status.contains(QStringLiteral("报警事件没有存入历史数据")), qPrintable(status));
    QVERIFY2(status.contains(rig.file(QStringLiteral("history.sqlite"))), qPrintable(status));
    rig.step("23");
    QCOMPARE(rig.shown(), QStringLiteral("待确认/-/bell"));
    QCOMPARE(rig.ui()->lblCounter->text(), QStringLiteral("2"));
}

// "报警记录" lists the history's alarms with the running ones, and "确认"
// acknowledges the chosen ones as the user logged in, with the comment.
void TstAlarmGui::listAndAcknowledgement()
{
    Rig rig;
    rig.setLimits("1#温度 high=23.5\n1#湿度 low=40\n");
    // 50.00 is above the lower limit of 40, so the humidity has no alarm until it is set to 39.00
    // before the fourth step.
    rig.logger.holding[1] = 5000;
    rig.step("24");
    rig.step("24.8");
    rig.step("23");
    rig.logger.holding[1] = 3900;
    rig.step("23");
    // Lets the running alarm age: started at 08:44:28 and looked at by 08:45:28, it lasts 0:01:00
    // in the list.
    rig.now = rig.now.addSecs(60);

    click(rig.ui()->cmdAlarmList);
    AlarmListWindow *list = rig.alarms().listWindow();
    QVERIFY(list && list->isVisible());
    QTableWidget *table = list->table();
    QCOMPARE(table->rowCount(), 2);
    // Reads the cells at the time of the call, so it can be used again once the acknowledgement
    // has changed the table.
    const auto row = [table](int r) {
        QStringList out;
        for (int c = 0; c < table->columnCount(); ++c)
            out << table->item(r, c)->text();
        return out;
    };
    const QString logger = rig.window->history().currentName();
    // Newest first: the humidity's alarm still runs.
    QCOMPARE(row(0), (QStringList{logger, "1#湿度", "超下限", "2015-07-30 08:44:28", "未结束",
                                  "39.00", "0:01:00", "", "", ""}));
    // The highest reading, 24.80, and the two seconds from the first step to the third. The last
    // three columns are empty until the alarm is acknowledged.
    QCOMPARE(row(1), (QStringList{logger, "1#温度", "超上限", "2015-07-30 08:44:25",
                                  "2015-07-30 08:44:27", "24.80", "0:00:02", "", "", ""}));

    // Replaces the question for a comment, which would otherwise wait for somebody to type.
    list->askComment = [] { return std::optional<QString>(QStringLiteral("门已关好")); };
    table->selectAll();
    click(list->findChild<QPushButton *>(QStringLiteral("cmdAcknowledge")));
    QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.lastText()));
    QVERIFY(!rig.alarms().sounding());
    QCOMPARE(rig.shown(), QStringLiteral("-/-/quiet")); // the ended one is gone from the panel
    QCOMPARE(rig.form().findChild<QLabel *>(QStringLiteral("lblAlarm_1"))->text(),
             QStringLiteral("超下限")); // the running one stays red

    // Read back from the history, as another program would.
    const auto stored = rig.storedAlarms();
    QCOMPARE(stored.size(), 2);
    for (const auto &s : stored) {
        QVERIFY(s.alarm.acknowledgement);
        QCOMPARE(s.alarm.acknowledgement->user, kUser);
        QCOMPARE(s.alarm.acknowledgement->comment, QStringLiteral("门已关好"));
        // The clock has not moved since the minute was added, so this is 08:45:28, as the list
        // shows below.
        QCOMPARE(s.alarm.acknowledgement->time, rig.now);
    }
    // Columns 7 to 9 hold the user, the time and the comment.
    QCOMPARE(row(1).mid(7), (QStringList{kUser, "2015-07-30 08:45:28", "门已关好"}));

    // Nothing left to acknowledge: the operator is told, nothing is stored.
    const int events = rig.events().size();
    table->selectAll();
    click(list->findChild<QPushButton *>(QStringLiteral("cmdAcknowledge")));
    // This is the first message of the test, since the successful acknowledgement gave none.
    QCOMPARE(rig.messages.shown.size(), 1);
    QCOMPARE(rig.events().size(), events);
}

// An acknowledgement counts only once the history holds it.
void TstAlarmGui::acknowledgementNeedsTheHistory()
{
    Rig rig;
    rig.writeFile(QStringLiteral("history.sqlite"), QByteArray(4096, 'x'));
    rig.restart();
    rig.setLimits("1#温度 high=23.5\n");
    rig.step("25");
    QCOMPARE(rig.shown(), QStringLiteral("超上限/-/bell"));
    QString why;
    const auto list = rig.alarms().alarmList(&why);
    // The error and the list come back together: the failed history does not hide the alarm that
    // is running.
    QVERIFY(!why.isEmpty());
    QCOMPARE(list.size(), 1); // the running one, from the evaluator
    // The result is the number acknowledged. Nothing could be stored, so it is 0, and the panel
    // and bell stay as they were.
    QCOMPARE(rig.alarms().acknowledge(list, QString(), &why), 0);
    QVERIFY2(why.contains(rig.file(QStringLiteral("history.sqlite"))), qPrintable(why));
    QCOMPARE(rig.shown(), QStringLiteral("超上限/-/bell"));
}

// The number in a box's name is the value's index, temperature and humidity in turn: 0 is 1#温度, 3
// is 2#湿度, 9 is 5#湿度.
void TstAlarmGui::settingsDialogRefuses_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named"); // in the message
    QTest::newRow("not a number") << "txtAlarmHigh_0"
                                  << "abc"
                                  << "1#温度 上限";
    // Readings come in hundredths, so a third decimal could never be met.
    QTest::newRow("three decimals") << "txtAlarmLow_3"
                                    << "40.125"
                                    << "2#湿度 下限";
    QTest::newRow("far beyond any reading") << "txtAlarmHigh_9"
                                            << "10000"
                                            << "5#湿度 上限";
    // The upper limit is still 8 from the settings in force, so 30 is refused against it. The
    // message names the value, as neither box is wrong by itself.
    QTest::newRow("lower above upper") << "txtAlarmLow_0"
                                       << "30"
                                       << "1#温度";
    QTest::newRow("delay 0") << "txtAlarmDelay_2"
                             << "0"
                             << "2#温度 延迟";
    QTest::newRow("delay a fraction") << "txtAlarmDelay_2"
                                      << "1.5"
                                      << "2#温度 延迟";
    // Nothing is typed and the box stays cleared. A limit may be left empty, this delay may not.
    QTest::newRow("communication delay empty") << "txtCommDelay"
                                               << ""
                                               << "通信中断延迟";
}

void TstAlarmGui::settingsDialogRefuses()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, named);
    Rig rig;
    rig.setLimits("1#温度 low=2 high=8\n");
    // Taken after setLimits, which itself writes the file and an event.
    const QByteArray before = rig.readFile(QStringLiteral("alarm.set"));
    const int events = rig.events().size();
    click(rig.ui()->cmdAlarmSettings);
    AlarmSettingsDialog *dialog = rig.alarms().settingsDialog();
    QVERIFY(dialog && dialog->isVisible());
    QLineEdit *edit = dialog->findChild<QLineEdit *>(box);
    edit->clear();
    QTest::keyClicks(edit, text);
    click(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));

    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY2(rig.messages.lastText().contains(named), qPrintable(rig.messages.lastText()));
    // The dialog stays open, so the entry can be corrected.
    QVERIFY(dialog->isVisible());
    QCOMPARE(rig.readFile(QStringLiteral("alarm.set")), before);
    QCOMPARE(rig.events().size(), events);
    // Nothing was applied in part: the old limit is still watched.
    QCOMPARE(rig.alarms().evaluator().settings().limits(0).high, std::optional<double>(8));
}

// Good settings: the file written whole, watched from the next reading, and
// the change kept in the history with the user.
void TstAlarmGui::settingsDialogWrites()
{
    Rig rig;
    // Differs from the name the Rig logs in with, so the event must have taken the user at the
    // moment of the change.
    rig.ctx().state.loggedInName = QStringLiteral("质检员");
    click(rig.ui()->cmdAlarmSettings);
    AlarmSettingsDialog *dialog = rig.alarms().settingsDialog();
    // Without an alarm.set the dialog shows the defaults: no limit, a delay of 1 and 3 for the
    // communication.
    QCOMPARE(dialog->highBox(0)->text(), QString());
    QCOMPARE(dialog->delayBox(0)->text(), QStringLiteral("1"));
    QCOMPARE(dialog->commDelayBox()->text(), QStringLiteral("3"));
    QTest::keyClicks(dialog->highBox(0), QStringLiteral("23.5"));
    // The box already holds the default 1, which has to go before the 2 is typed.
    dialog->delayBox(0)->clear();
    QTest::keyClicks(dialog->delayBox(0), QStringLiteral("2"));
    click(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.lastText()));
    QVERIFY(!dialog->isVisible());

    QString why;
    const auto file =
        tq::alarms::AlarmSettings::readFile(rig.file(QStringLiteral("alarm.set")), &why);
    QVERIFY2(file, qPrintable(why));
    QCOMPARE(file->limits(0).high, std::optional<double>(23.5));
    QCOMPARE(file->limits(0).delay, 2);
    QCOMPARE(*file, rig.alarms().evaluator().settings());

    const auto events = rig.events();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].kind, history::kEventLimitChanged);
    QCOMPARE(events[0].user, QStringLiteral("质检员"));
    // The limits belong to the program as a whole, so the event names no logger.
    QVERIFY(!events[0].logger);
    // The payload is an object whose "changes" array has an entry per changed item; "after" is
    // written in the form of a line in alarm.set.
    const QJsonObject change = QJsonDocument::fromJson(events[0].payload.toUtf8())
                                   .object()
                                   .value(QStringLiteral("changes"))
                                   .toArray()
                                   .at(0)
                                   .toObject();
    QCOMPARE(change.value(QStringLiteral("item")).toString(), QStringLiteral("1#温度"));
    QCOMPARE(change.value(QStringLiteral("after")).toString(), QStringLiteral("high=23.5 delay=2"));

    // With the delay of 2 that was typed, one reading above 23.5 shows nothing and the second
    // raises the alarm, so both the limit and the delay have reached the evaluator.
    rig.step("24");
    QCOMPARE(rig.shown(), QStringLiteral("-/-/quiet"));
    rig.step("24");
    QCOMPARE(rig.shown(), QStringLiteral("超上限/-/bell"));
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TstAlarmGui)
#include "tst_alarmgui.moc"
