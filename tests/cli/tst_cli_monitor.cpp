// tq8860m-cli alarms and monitor: the limits changed by an operator, and the
// unattended monitor against the logger simulator, with its hook.
#include "CliProcess.h"
#include "SimProcess.h"

#include "cli/AlarmHook.h"

#include "core/history/HistoryStore.h"
#include "core/history/HistoryUrl.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

bool matches(const QString &pattern, const QString &text)
{
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

// The events of one kind the folder's history holds.
QList<tq::history::Event> storedEvents(const CliFolder &folder, const QString &kind)
{
    tq::history::HistoryStore store;
    QString why;
    if (!store.open(tq::history::HistoryUrl::sqliteFile(folder.file("history.sqlite")), &why))
        return {};
    const auto events = store.events(std::nullopt, {kind}, QDateTime::fromMSecsSinceEpoch(0),
                                     QDateTime::currentDateTime().addDays(1), &why);
    return events.value_or(QList<tq::history::Event>{});
}

// history list as rows "name" -> the count of live readings.
QHash<QString, qint64> liveCounts(const CliFolder &folder)
{
    QHash<QString, qint64> counts;
    const CliFolder::Run list = folder.run({"history", "list", "--format", "csv"}, false);
    const QStringList rows = list.out.split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < rows.size(); ++i)
        counts.insert(rows.at(i).section(u',', 0, 0), rows.at(i).section(u',', 6, 6).toLongLong());
    return counts;
}

// A monitor run in the background, as systemd runs it.
class MonitorRun
{
public:
    MonitorRun(const CliFolder &folder, const QStringList &args)
    {
        m_process.start(qEnvironmentVariable("TQ_CLI"),
                        QStringList{"monitor"} + args +
                            QStringList{"--folder", folder.path(), "--user", "demo",
                                        "--password-file", folder.file("password")});
    }
    ~MonitorRun()
    {
        if (m_process.state() != QProcess::NotRunning)
            m_process.kill(), m_process.waitForFinished(2000);
    }
    // Waits until the standard output holds text.
    bool waitForOutput(const QString &text, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!out().contains(text) && !deadline.hasExpired())
            m_process.waitForReadyRead(200);
        return out().contains(text);
    }
    // SIGTERM; the exit code once it ended, -1 when it did not.
    int terminate(int timeoutMs = 10000)
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(timeoutMs))
            return -1;
        out();
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QString out()
    {
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_out;
    }
    QString err()
    {
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_err;
    }
    // "监测结束：N 个周期" from the standard error.
    qint64 cycles()
    {
        const auto m = QRegularExpression(QStringLiteral("监测结束：(\\d+) 个周期")).match(err());
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    }
    qint64 longestMs()
    {
        const auto m = QRegularExpression(QStringLiteral("最长 (\\d+) 毫秒")).match(err());
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    }
    qint64 averageMs()
    {
        const auto m = QRegularExpression(QStringLiteral("平均 (\\d+) 毫秒")).match(err());
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    }

private:
    QProcess m_process;
    QString m_out;
    QString m_err;
};

bool waitForFile(const QString &path, const QByteArray &content, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(content))
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace

class TestCliMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariable("TQ_CLI").isEmpty(), "TQ_CLI is not set");
    }

    void alarms_data();
    void alarms();
    void alarmChangeIsInTheHistory();

    void hookHasTheEventInItsEnvironmentOnly();
    void hangingHookIsCutOffWithWhatItStarted();

    void monitorRunsTheHookOnEachEvent();
    void failingHookIsSurvived();
    void alarmGoesOnAfterARestart();
    void siteOnTwoLines();
    void loggersSetWithABadLine();
    void droppedServerIsWaitedFor();
    void scanBehindAServer();
};

void TestCliMonitor::alarms_data()
{
    QTest::addColumn<QByteArray>("before"); // alarm.set; empty: none
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("account");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");      // a pattern of the standard output or error
    QTest::addColumn<QByteArray>("holds"); // a line alarm.set holds after; empty: unchanged

    const QByteArray limits("1#温度 low=2 high=8 delay=3\ncomm delay=4\n");
    QTest::newRow("shown, no file: no limits")
        << QByteArray() << QStringList{"alarms"} << false << 0
        << QStringLiteral("1#温度 +-- +-- +1\n.*5#湿度 +-- +-- +1\n通信中断：连续 3 个周期")
        << QByteArray();
    QTest::newRow("shown from the file")
        << limits << QStringList{"alarms"} << false << 0
        << QStringLiteral("1#温度 +2 +8 +3\n1#湿度 +-- +-- +1\n.*通信中断：连续 4 个周期")
        << QByteArray();
    QTest::newRow("upper limit set, the rest kept")
        << limits << QStringList{"alarms", "--set", "1#温度", "--high", "23.5"} << true << 0
        << QStringLiteral("^1#温度：low=2 high=8 delay=3 → low=2 high=23.5 delay=3\n$")
        << QByteArray("1#温度 low=2 high=23.5 delay=3\n");
    QTest::newRow("a limit taken away with an empty value")
        << limits << QStringList{"alarms", "--set", "1#温度", "--low", ""} << true << 0 << QString()
        << QByteArray("1#温度 high=8 delay=3\n");
    QTest::newRow("a humidity set in full")
        << QByteArray() << QStringList{"alarms", "--set", "3#湿度",  "--low", "-5.25",
                                       "--high", "85",    "--delay", "2"}
        << true << 0 << QString() << QByteArray("3#湿度 low=-5.25 high=85 delay=2\n");
    QTest::newRow("cleared") << limits << QStringList{"alarms", "--clear", "1#温度"} << true << 0
                             << QString() << QByteArray("1#温度 delay=1\n");
    QTest::newRow("communication delay") << limits << QStringList{"alarms", "--comm-delay", "10"}
                                         << true << 0 << QString() << QByteArray("comm delay=10\n");

    QTest::newRow("no account") << limits << QStringList{"alarms", "--set", "1#温度", "--high", "9"}
                                << false << 2 << QStringLiteral("需要 --user NAME") << QByteArray();
    QTest::newRow("a value that does not exist")
        << limits << QStringList{"alarms", "--set", "6#温度", "--high", "9"} << true << 2
        << QStringLiteral("--set 应为 1#温度、1#湿度 … 5#湿度 之一，而不是“6#温度”")
        << QByteArray();
    QTest::newRow("not a number") << limits
                                  << QStringList{"alarms", "--set", "1#温度", "--high", "nine"}
                                  << true << 2 << QStringLiteral("--high “nine”不能用")
                                  << QByteArray();
    QTest::newRow("three decimals")
        << limits << QStringList{"alarms", "--set", "1#温度", "--high", "8.125"} << true << 2
        << QStringLiteral("最多两位小数") << QByteArray();
    QTest::newRow("lower above upper")
        << limits << QStringList{"alarms", "--set", "1#温度", "--low", "9"} << true << 2
        << QStringLiteral("1#温度：") << QByteArray();
    QTest::newRow("delay 0") << limits << QStringList{"alarms", "--set", "1#温度", "--delay", "0"}
                             << true << 2 << QStringLiteral("--delay 应为 1 到 100000 的整数")
                             << QByteArray();
    QTest::newRow("communication delay not a number")
        << limits << QStringList{"alarms", "--comm-delay", "3x"} << true << 2
        << QStringLiteral("--comm-delay 应为") << QByteArray();
    QTest::newRow("a limit without --set")
        << limits << QStringList{"alarms", "--high", "9"} << true << 2
        << QStringLiteral("要与 --set 值名 一起用") << QByteArray();
    QTest::newRow("a bad file is named, not replaced")
        << QByteArray("1#温度 high=x\n") << QStringList{"alarms", "--comm-delay", "5"} << true << 6
        << QStringLiteral("alarm.set 第1行") << QByteArray();
}

void TestCliMonitor::alarms()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, args);
    QFETCH(bool, account);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QByteArray, holds);
    CliFolder folder;
    if (!before.isEmpty())
        folder.put("alarm.set", before);
    const CliFolder::Run r = folder.run(args, account);
    QVERIFY2(r.exitCode == status, qPrintable(QString::number(r.exitCode) + u' ' + r.err));
    QVERIFY2(matches(out, status == 0 ? r.out : r.err), qPrintable(r.out + r.err));
    if (holds.isEmpty()) {
        QCOMPARE(folder.read("alarm.set"), before);
        QVERIFY(!QFile::exists(folder.file("history.sqlite")) ||
                storedEvents(folder, tq::history::kEventLimitChanged).isEmpty());
        return;
    }
    QVERIFY2(folder.read("alarm.set").contains(holds), folder.read("alarm.set").constData());
    QCOMPARE(storedEvents(folder, tq::history::kEventLimitChanged).size(), 1);
}

// Who changed what, when: one event for the change, none for a change to
// the same settings.
void TestCliMonitor::alarmChangeIsInTheHistory()
{
    CliFolder folder;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QCOMPARE(folder.run({"alarms", "--set", "2#湿度", "--high", "70"}).exitCode, 0);
    const CliFolder::Run again = folder.run({"alarms", "--set", "2#湿度", "--high", "70"});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QStringLiteral("报警设置没有变化\n"));
    const auto events = storedEvents(folder, tq::history::kEventLimitChanged);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).user, QStringLiteral("demo"));
    QVERIFY(events.at(0).time >= before && events.at(0).time <= QDateTime::currentDateTime());
    const QString change = QStringLiteral(
        "{\"after\":\"high=70 delay=1\",\"before\":\"delay=1\",\"item\":\"2#湿度\"}");
    QVERIFY2(events.at(0).payload.contains(change), qPrintable(events.at(0).payload));
    QCOMPARE(folder.run({"history", "verify"}, false).exitCode, 0);
}

// The event reaches the command as variables, never as text of the command:
// a value that looks like shell code stays a value.
void TestCliMonitor::hookHasTheEventInItsEnvironmentOnly()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    const QString pwned = dir.filePath("pwned");
    tq::cli::AlarmHook hook(QStringLiteral("printf '%s|%s' \"$TQ_EVENT\" \"$TQ_LOGGER\" > ") + out);
    QSignalSpy ended(&hook, &tq::cli::AlarmHook::allEnded);
    hook.run(
        {{"TQ_EVENT", "start"}, {"TQ_LOGGER", "$(touch " + pwned + ");`touch " + pwned + "`"}});
    QVERIFY(ended.wait(10000));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), "start|$(touch " + pwned + ");`touch " + pwned + "`");
    QVERIFY(!QFile::exists(pwned));

    // A command that fails ends like any other; the next runs again.
    tq::cli::AlarmHook failing(QStringLiteral("echo ran >> ") + out + QStringLiteral("; exit 3"));
    QSignalSpy failed(&failing, &tq::cli::AlarmHook::allEnded);
    failing.run({{"TQ_EVENT", "start"}});
    QVERIFY(failed.wait(10000));
    failing.run({{"TQ_EVENT", "end"}});
    QVERIFY(failed.wait(10000));
    QVERIFY(f.seek(0));
    QVERIFY(f.readAll().endsWith("ran\nran\n"));
}

// A command that hangs is killed at its limit with what it started, and
// the monitor's loop was never held up meanwhile.
void TestCliMonitor::hangingHookIsCutOffWithWhatItStarted()
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    tq::cli::AlarmHook hook(
        QStringLiteral("sleep 60 & echo $! > ") + pidFile + QStringLiteral("; wait"), 500);
    QSignalSpy ended(&hook, &tq::cli::AlarmHook::allEnded);
    QElapsedTimer t;
    t.start();
    hook.run({{"TQ_EVENT", "start"}});
    QVERIFY(t.elapsed() < 400); // run() returned at once
    QCOMPARE(hook.running(), 1);
    QVERIFY(ended.wait(10000));
    QVERIFY(t.elapsed() >= 450); // a coarse timer may fire a little early
    QFile f(pidFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const qint64 child = f.readAll().trimmed().toLongLong();
    QVERIFY(child > 0);
    // The sleep it started is gone too (or a zombie nobody reaped yet).
    QDeadlineTimer deadline(3000);
    QByteArray stat;
    do {
        QFile s(QStringLiteral("/proc/%1/stat").arg(child));
        stat = s.open(QIODevice::ReadOnly) ? s.readAll() : QByteArray();
        if (stat.isEmpty() || stat.contains(") Z "))
            break;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    QVERIFY2(stat.isEmpty() || stat.contains(") Z "), stat.constData());
}

// The simulator's 1#温度 stays near 23.7-24.0 ℃ for its first minute (seed
// 1): an upper limit of 23.5 starts an alarm at the first reading; a limit
// raised meanwhile ends it at the next. Each event runs the hook with its
// variables; SIGTERM ends the run with every reading stored.
void TestCliMonitor::monitorRunsTheHookOnEachEvent()
{
    CliFolder folder;
    SimProcess sim({}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    folder.put("alarm.set", "1#温度 high=23.5\n");
    const QString events = folder.file("events.txt");
    folder.put("hook.sh", "printf '%s|%s|%s|%s|%s|%s\\n' \"$TQ_EVENT\" \"$TQ_LOGGER\" "
                          "\"$TQ_VALUE_NAME\" \"$TQ_VALUE\" \"$TQ_LIMIT\" \"$TQ_TIME\" >> " +
                              events.toUtf8() + "\n");
    MonitorRun monitor(folder, {"--every", "1", "--on-alarm", "sh " + folder.file("hook.sh")});
    QVERIFY2(waitForFile(events, "start|", 15000), qPrintable(monitor.err()));
    QVERIFY(monitor.waitForOutput(QStringLiteral("报警开始  1#温度 超上限"), 5000));
    QCOMPARE(folder.run({"alarms", "--set", "1#温度", "--high", "30"}).exitCode, 0);
    QVERIFY2(waitForFile(events, "end|", 15000), qPrintable(monitor.err()));
    QCOMPARE(monitor.terminate(), 0);

    QFile f(events);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList start = lines.at(0).split(u'|');
    QCOMPARE(start.mid(0, 3), (QStringList{"start", "COM1-2", "1#温度"}));
    QVERIFY2(start.at(3).toDouble() > 23.5 && start.at(3).contains(u'.'), qPrintable(lines.at(0)));
    QCOMPARE(start.at(4), QStringLiteral("23.50"));
    QVERIFY2(QDateTime::fromString(start.at(5), Qt::ISODate).isValid(), qPrintable(start.at(5)));
    QCOMPARE(lines.at(1).section(u'|', 0, 2), QStringLiteral("end|COM1-2|1#温度"));

    // Every cycle's reading is stored, the last one too; the alarm's start
    // and end with them.
    const qint64 cycles = monitor.cycles();
    QVERIFY2(cycles >= 2, qPrintable(monitor.err()));
    QCOMPARE(liveCounts(folder).value("COM1-2"), cycles);
    QCOMPARE(storedEvents(folder, tq::history::kEventAlarmStart).size(), 1);
    QCOMPARE(storedEvents(folder, tq::history::kEventAlarmEnd).size(), 1);
    QCOMPARE(folder.run({"history", "verify"}, false).exitCode, 0);
}

// A hook that fails is named on the standard error and run again at the
// next event; the monitor goes on.
void TestCliMonitor::failingHookIsSurvived()
{
    CliFolder folder;
    SimProcess sim({}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    folder.put("alarm.set", "1#温度 high=23.5\n");
    const QString ran = folder.file("ran.txt");
    MonitorRun monitor(folder,
                       {"--every", "1", "--on-alarm", "echo \"$TQ_EVENT\" >> " + ran + "; exit 3"});
    QVERIFY2(waitForFile(ran, "start", 15000), qPrintable(monitor.err()));
    QCOMPARE(folder.run({"alarms", "--set", "1#温度", "--high", "30"}).exitCode, 0);
    QVERIFY2(waitForFile(ran, "end", 15000), qPrintable(monitor.err()));
    QCOMPARE(monitor.terminate(), 0);
    QVERIFY2(monitor.err().count(QStringLiteral("失败，退出状态 3")) == 2,
             qPrintable(monitor.err()));
}

// An alarm running when the monitor stopped is still running when it
// starts again: no second start, and its end closes the first.
void TestCliMonitor::alarmGoesOnAfterARestart()
{
    CliFolder folder;
    SimProcess sim({}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    folder.put("alarm.set", "1#温度 high=23.5\n");
    {
        MonitorRun first(folder, {"--every", "1"});
        QVERIFY2(first.waitForOutput(QStringLiteral("报警开始"), 15000), qPrintable(first.err()));
        QCOMPARE(first.terminate(), 0);
    }
    MonitorRun second(folder, {"--every", "1"});
    QTest::qWait(2500);
    QCOMPARE(folder.run({"alarms", "--set", "1#温度", "--high", "30"}).exitCode, 0);
    QVERIFY2(second.waitForOutput(QStringLiteral("报警结束"), 15000), qPrintable(second.err()));
    QCOMPARE(second.terminate(), 0);
    QVERIFY2(!second.out().contains(QStringLiteral("报警开始")), qPrintable(second.out()));
    const auto starts = storedEvents(folder, tq::history::kEventAlarmStart);
    const auto ends = storedEvents(folder, tq::history::kEventAlarmEnd);
    QCOMPARE(starts.size(), 1);
    QCOMPARE(ends.size(), 1);
    const auto id = [](const tq::history::Event &e) {
        return QJsonDocument::fromJson(e.payload.toUtf8()).object().value("id").toInteger();
    };
    QCOMPARE(id(ends.at(0)), id(starts.at(0)));
}

// loggers.set with loggers on two lines (two TCP servers), one logger on
// each line silent: every logger that answers is read every cycle, the
// silent ones raise their communication alarm, each line is asked one
// request at a time, and the lines run side by side.
void TestCliMonitor::siteOnTwoLines()
{
    SimProcess a({"--tcp", "0", "--addresses", "2-3", "--pace", "9600", "-v"});
    SimProcess b({"--tcp", "0", "--address", "5", "--seed", "10", "--pace", "9600", "-v"});
    QVERIFY2(a.start(), qPrintable(a.errorString()));
    QVERIFY2(b.start(), qPrintable(b.errorString()));
    CliFolder folder;
    folder.put("loggers.set", "# two servers\n"
                              "a1," +
                                  a.devicePath().toUtf8() +
                                  ",2\n"
                                  "a2," +
                                  a.devicePath().toUtf8() +
                                  ",3\n"
                                  "a-silent," +
                                  a.devicePath().toUtf8() +
                                  ",4\n"
                                  "\n"
                                  "b1," +
                                  b.devicePath().toUtf8() +
                                  ",5\n"
                                  "b-silent," +
                                  b.devicePath().toUtf8() + ",6\n");
    folder.put("alarm.set", "comm delay=2\n");
    // A silent logger costs its wait and the margin: about 1.2 s a cycle on
    // each line.
    // Each line takes about 1.2 s a cycle, most of it the silent logger's
    // wait with the network margin; the two lines one after the other
    // would take 2.4 s.
    MonitorRun monitor(folder, {"--every", "3"});
    QVERIFY2(monitor.waitForOutput(QStringLiteral("b-silent  通信中断"), 20000),
             qPrintable(monitor.out() + monitor.err()));
    QVERIFY(monitor.waitForOutput(QStringLiteral("a-silent  通信中断"), 5000));
    QTest::qWait(4500);
    QCOMPARE(monitor.terminate(), 0);

    const qint64 cycles = monitor.cycles();
    QVERIFY2(cycles >= 2, qPrintable(monitor.err()));
    const QHash<QString, qint64> counts = liveCounts(folder);
    for (const char *name : {"a1", "a2", "a-silent", "b1", "b-silent"})
        QVERIFY2(counts.value(name) == cycles,
                 qPrintable(
                     QStringLiteral("%1: %2 of %3").arg(name).arg(counts.value(name)).arg(cycles)));
    QVERIFY2(!monitor.out().contains(QStringLiteral("a1  通信中断")) &&
                 !monitor.out().contains(QStringLiteral("b1  通信中断")),
             qPrintable(monitor.out()));
    // Side by side: a cycle takes about one line's time, not the two added
    // (the longest, the first with the connections made, left out).
    QVERIFY2(cycles >= 3, qPrintable(monitor.err()));
    const qint64 mean = (monitor.averageMs() * cycles - monitor.longestMs()) / (cycles - 1);
    QVERIFY2(mean > 0 && mean < 1900, qPrintable(monitor.err()));

    // One request at a time on a line: each request the server took was
    // answered before the next came.
    for (SimProcess *sim : {&a, &b}) {
        QStringList order;
        for (const QByteArray &line : sim->standardError().split('\n')) {
            if (line.contains("] <-"))
                order << "<-";
            else if (line.contains("] ->"))
                order << "->";
        }
        QVERIFY(!order.isEmpty());
        for (qsizetype i = 0; i < order.size(); ++i)
            QCOMPARE(order.at(i), QString(i % 2 == 0 ? "<-" : "->"));
    }
}

void TestCliMonitor::loggersSetWithABadLine()
{
    CliFolder folder;
    folder.put("loggers.set", "冷库1,COM1,2\n冷库2,COM1,300\n");
    const CliFolder::Run r = folder.run({"monitor", "--every", "1"});
    QCOMPARE(r.exitCode, 6);
    QVERIFY2(r.err.contains(QStringLiteral("loggers.set 第2行：地址应为 1 到 255，而不是“300”")),
             qPrintable(r.err));
}

// A server that goes away is a port gone: the communication alarm, a new
// connection every 2 s, and the readings go on once a server is back on the
// same address.
void TestCliMonitor::droppedServerIsWaitedFor()
{
    CliFolder folder;
    folder.put("alarm.set", "comm delay=1\n");
    auto first = std::make_unique<SimProcess>(QStringList{"--tcp", "0"});
    QVERIFY2(first->start(), qPrintable(first->errorString()));
    const QString address = first->devicePath();
    const QString port = address.section(u':', -1);
    MonitorRun monitor(folder, {"--every", "1", "--port", address, "--logger", "库"});
    QTest::qWait(2500);
    first->kill();
    QVERIFY2(monitor.waitForOutput(QStringLiteral("库  通信中断"), 10000),
             qPrintable(monitor.out() + monitor.err()));
    SimProcess second({"--tcp", port});
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    QVERIFY2(monitor.waitForOutput(QStringLiteral("库  通信恢复"), 15000),
             qPrintable(monitor.out() + monitor.err()));
    QCOMPARE(monitor.terminate(), 0);
    QVERIFY2(monitor.err().contains(QStringLiteral("已重新连接")), qPrintable(monitor.err()));
    QCOMPARE(liveCounts(folder).value(QStringLiteral("库")), monitor.cycles());
}

// scan on a tcp:// port finds the loggers on the line behind the server.
void TestCliMonitor::scanBehindAServer()
{
    SimProcess sim({"--tcp", "0", "--addresses", "3-5"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    CliFolder folder;
    const CliFolder::Run r = folder.run(
        {"scan", "--port", sim.devicePath(), "--from", "1", "--to", "7", "--format", "csv"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList rows = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows.at(1).startsWith("3,") && rows.at(2).startsWith("4,") &&
            rows.at(3).startsWith("5,"));
}

QTEST_GUILESS_MAIN(TestCliMonitor)
#include "tst_cli_monitor.moc"
