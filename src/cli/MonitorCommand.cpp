// tq8860m-cli monitor: the unattended station. Every S seconds the live
// values of one logger, or of every logger of loggers.set, go into the
// history and through the alarm limits; alarm events go into the history
// and to the site's own command.
#include "cli/Commands.h"

#include "cli/Access.h"
#include "cli/AlarmHook.h"
#include "cli/CommandLine.h"
#include "cli/HistoryAccess.h"
#include "cli/HistoryKeeping.h"
#include "cli/Interrupt.h"
#include "cli/LoggerTime.h"
#include "cli/MonitorLine.h"
#include "cli/Terminal.h"

#include "core/alarms/AlarmHistory.h"
#include "core/link/NumberText.h"
#include "core/link/TcpAddress.h"
#include "core/live/LiveValues.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/StartupSettings.h"
#include "core/site/LoggerSet.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

namespace tq::cli {

namespace {

const QString kPrefix = QStringLiteral("tq8860m-cli: ");
// One day in seconds. In milliseconds that is 86,400,000, which still fits the int that the
// timer's interval takes.
constexpr qint64 kMaxEveryS = 86400;

// One logger watched: where it is in the history, and its alarms.
struct Watched {
    QString name;
    QString port;
    quint8 station = 1;
    // The id in the history; 0 until monitor() has found or created the logger in the store.
    qint64 logger = 0;
    // Keeps the alarm state from one cycle to the next, so each logger needs its own.
    alarms::AlarmEvaluator evaluator{};
};

// The loggers on one port, and the thread that asks them.
struct Line {
    MonitorLine::Setup setup;
    // Runs parallel to setup.stations: the slot a worker reports is a position in this list.
    QList<int> watched; // indexes into the monitor's loggers, in the order asked
    std::unique_ptr<QThread> thread;
    // Works in the thread above and is deleted by Monitor::run() once that thread has ended.
    MonitorLine *worker = nullptr;
};

QString oneLine(QString text)
{
    // Causes may hold line breaks; a message on the standard error is kept to one line.
    return text.replace(u'\n', u' ');
}

// Gives the port, or nothing with *failure filled in. `where` names the source of the text in the
// message.
std::optional<PortName> portOf(const QString &text, const QString &where, Result *failure)
{
    const auto port = PortName::parse(text);
    if (!port) {
        *failure = fail(kUsage, QStringLiteral("%1应为 COMn（n 为 1 到 255）、设备路径或 "
                                               "tcp://主机:端口，而不是“%2”")
                                    .arg(where, text));
        return std::nullopt;
    }
    // PortName::parse() accepts a text with a slash in it, so a TCP address gets its full check
    // here, with its cause, before a thread is started for it.
    if (QString why; TcpAddress::isTcp(text) && !TcpAddress::parse(text, &why)) {
        *failure = fail(kUsage, QStringLiteral("%1 %2：%3").arg(where, text, why));
        return std::nullopt;
    }
    return port;
}

QString eventWord(alarms::EventType type)
{
    switch (type) {
    case alarms::EventType::Start:
        return QStringLiteral("报警开始");
    case alarms::EventType::End:
        return QStringLiteral("报警结束");
    case alarms::EventType::Acknowledged:
        return QStringLiteral("报警已确认");
    case alarms::EventType::CommLost:
        return QStringLiteral("通信中断");
    case alarms::EventType::CommBack:
        return QStringLiteral("通信恢复");
    }
    return {};
}

// One line on the standard output for an alarm event.
QString eventLine(const alarms::AlarmEvent &e, const QString &logger)
{
    QString text =
        QStringLiteral("%1  %2  %3").arg(LoggerTime::format(e.time), logger, eventWord(e.type));
    // A negative index means that the event is not about one value, so no value name or kind is
    // printed.
    if (e.alarm.value >= 0)
        text += QStringLiteral("  %1 %2").arg(alarms::valueName(e.alarm.value),
                                              alarms::kindText(e.alarm.kind));
    if (e.reading)
        text += QStringLiteral("  读数 %1").arg(*e.reading, 0, 'f', 2);
    if (e.alarm.limit)
        text += QStringLiteral("  限值 %1").arg(alarms::limitText(*e.alarm.limit));
    return text;
}

// Runs the cycles from the thread that calls run(), while the workers do their port work in
// threads of their own. A tick asks each line for one cycle; the readings come back as signals, go
// through take() into the store and the evaluators, and the resulting events through handle() to
// the output, the history and the hook. The last lineDone() closes the cycle. The loggers, the
// store and the counters are touched only in the calling thread, so they need no locks.
class Monitor
{
public:
    Monitor(Context &ctx, QList<Watched> watched, std::vector<Line> lines, qint64 everyS,
            alarms::AlarmSettings settings, std::unique_ptr<history::HistoryStore> store,
            const QString &onAlarm)
        : m_ctx(ctx), m_watched(std::move(watched)), m_lines(std::move(lines)), m_everyS(everyS),
          m_settings(settings), m_store(std::move(store))
    {
        // Without a command there is no hook, so each use of m_hook tests it first.
        if (!onAlarm.isEmpty())
            m_hook = std::make_unique<AlarmHook>(onAlarm);
    }

    // Returns only after a signal has ended the loop and the lines, the store and the hooks have
    // been wound up in that order.
    Result run()
    {
        QObject::connect(m_store.get(), &history::HistoryStore::liveWriteFailed, &m_loop,
                         [this](const QString &message) { historyFailed(message); });
        for (int n = 0; n < int(m_lines.size()); ++n)
            startLine(n);
        Interrupt interrupt([this] { stopping(); });

        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(int(m_everyS * 1000));
        QObject::connect(&ticks, &QTimer::timeout, &m_loop, [this] { tick(); });
        ticks.start();
        // Starts the first cycle as soon as the loop runs; the timer alone would let a whole
        // interval pass first.
        QTimer::singleShot(0, &m_loop, [this] { tick(); });
        m_loop.exec();
        ticks.stop();

        // The lines end with their ports; then the last batch is committed.
        for (Line &line : m_lines) {
            QMetaObject::invokeMethod(line.worker, &MonitorLine::finish, Qt::QueuedConnection);
            // Blocks until the thread has ended. Only then may its worker be deleted from this
            // thread.
            line.thread->wait();
            delete line.worker;
            line.worker = nullptr;
        }
        QString why;
        // A failure of this last commit still reaches the exit status below.
        if (!m_store->close(&why))
            historyFailed(why);
        // A command under way is given the rest of its time.
        if (m_hook && m_hook->running() > 0) {
            // The main loop has already quit, so a loop of its own delivers the end of the
            // commands still running.
            QEventLoop hooks;
            QObject::connect(m_hook.get(), &AlarmHook::allEnded, &hooks, &QEventLoop::quit);
            hooks.exec();
        }
        // Also keeps the division from a zero count when the stop came before a cycle was
        // finished. Cycles of 1200, 1500 and 1800 ms give a mean of 1500 and a longest of 1800.
        if (m_cycles > 0)
            terminal::errorLine(kPrefix +
                                QStringLiteral("监测结束：%1 个周期，平均 %2 毫秒，最长 %3 毫秒")
                                    .arg(m_cycles)
                                    .arg(m_totalMs / m_cycles)
                                    .arg(m_longestMs));
        // The cause was printed when the history failed, so the result carries the status without
        // a text.
        return m_historyFailed ? Result{kHistory, {}} : Result{};
    }

private:
    // Builds worker n, connects it, and only then starts its thread, so that no signal is sent
    // before someone listens.
    void startLine(int n)
    {
        Line &line = m_lines[n];
        line.thread = std::make_unique<QThread>();
        line.worker = new MonitorLine(m_ctx.folder, line.setup);
        // From here on the worker is called through queued invocations, which run in its own
        // thread.
        line.worker->moveToThread(line.thread.get());
        // With m_loop as the receiver the handlers run in the monitor's thread, although the
        // signals are sent from the worker's.
        QObject::connect(line.worker, &MonitorLine::reading, &m_loop,
                         [this, n](int slot, const QDateTime &at, LineOutcome outcome,
                                   const QList<quint16> &words) {
                             // Turns the line's slot into an index of m_watched: on a line that
                             // watches loggers 0 and 2, slot 1 is logger 2.
                             take(m_lines[n].watched.at(slot), at, outcome, words);
                         });
        QObject::connect(line.worker, &MonitorLine::cycleDone, &m_loop, [this] { lineDone(); });
        QObject::connect(line.worker, &MonitorLine::note, &m_loop,
                         [](const QString &text) { terminal::errorLine(kPrefix + text); });
        line.thread->start();
        QMetaObject::invokeMethod(line.worker, &MonitorLine::begin, Qt::QueuedConnection);
    }

    // Starts a cycle on all lines, unless the monitor is stopping or the cycle before is still
    // under way.
    void tick()
    {
        if (m_stopping)
            return;
        if (m_linesBusy > 0) {
            ++m_skipped; // never two cycles at once
            return;
        }
        // Read only between cycles, so the readings of one cycle are all judged by the same
        // limits.
        reloadSettings();
        m_cycleTimer.start();
        // Set before the lines are asked, because lineDone() counts down from it.
        m_linesBusy = int(m_lines.size());
        for (Line &line : m_lines)
            QMetaObject::invokeMethod(line.worker, &MonitorLine::runCycle, Qt::QueuedConnection);
    }

    void lineDone()
    {
        // Each line reports once in a cycle; only the last one to do so goes on to the totals.
        if (--m_linesBusy > 0)
            return;
        const qint64 ms = m_cycleTimer.elapsed();
        ++m_cycles;
        m_totalMs += ms;
        m_longestMs = qMax(m_longestMs, ms);
        // With --every 10 and a cycle of 25 seconds, the ticks at 10 and 20 are dropped and the
        // message gives 25.0 seconds and 2 cycles not run. The next cycle starts with the tick at
        // 30.
        if (ms > m_everyS * 1000 && !m_stopping) {
            terminal::errorLine(kPrefix +
                                QStringLiteral("一个周期用了 %1 秒，超过了 --every 的 %2 秒；"
                                               "其间的 %3 个周期没有进行")
                                    .arg(ms / 1000.0, 0, 'f', 1)
                                    .arg(m_everyS)
                                    .arg(m_skipped));
        }
        m_skipped = 0;
        // A stop asked for during the cycle takes effect here, after its last line has reported.
        if (m_stopping)
            m_loop.quit();
    }

    // The first signal lets the cycle under way end, so that its readings
    // are all stored; a second one ends the waits at once.
    void stopping()
    {
        if (m_stopping) {
            for (Line &line : m_lines)
                QMetaObject::invokeMethod(line.worker, &MonitorLine::stop, Qt::QueuedConnection);
            return;
        }
        m_stopping = true;
        // Between cycles no lineDone() is due that could end the loop, so it is ended here.
        if (m_linesBusy == 0)
            m_loop.quit();
    }

    // alarm.set as it is now: a change made meanwhile (tq8860m-cli alarms,
    // the window) applies from this cycle on.
    void reloadSettings()
    {
        QString cause;
        const auto now =
            alarms::AlarmSettings::readFile(m_ctx.folder.file(alarms::kAlarmFile), &cause);
        if (!now) {
            // Told once for a run of failed reads; the next good read makes the message possible
            // again.
            if (!m_settingsFailed)
                terminal::errorLine(kPrefix + oneLine(cause) +
                                    QStringLiteral("；仍用之前的报警设置"));
            m_settingsFailed = true;
            return;
        }
        m_settingsFailed = false;
        // Unchanged settings are the usual case, and the evaluators are then left alone.
        if (*now == m_settings)
            return;
        m_settings = *now;
        const QDateTime at = QDateTime::currentDateTime();
        // New limits can raise or end alarms without a new reading; those events take the same way
        // as the ones from readings.
        for (Watched &w : m_watched)
            handle(w, w.evaluator.setSettings(m_settings, at));
    }

    // Handles one logger's result of one cycle: the raw words go to the history, the converted
    // values to the alarms.
    void take(int index, const QDateTime &at, LineOutcome outcome, const QList<quint16> &words)
    {
        Watched &w = m_watched[index];
        history::LiveReading kept;
        kept.time = at;
        // Whatever is not a reply is still stored, as a cycle without one, so the history shows
        // the gap.
        kept.replied = outcome == LineOutcome::Reply;
        alarms::Reading values{};
        if (kept.replied) {
            // The answer may hold fewer words than the history has places for, since the number of
            // values per record is an option; both bounds are needed.
            for (int i = 0; i < history::kWords && i < words.size(); ++i)
                kept.words[i] = words.at(i);
            for (int i = 0; i < alarms::kValueCount && i < words.size(); ++i)
                if (words.at(i) != live::kNoReading)
                    values[i] = live::hundredths(words.at(i)) / 100.0;
        }
        m_store->addLive(w.logger, kept);
        QList<alarms::AlarmEvent> events;
        // A reply gives the evaluator both its values and the news that the logger answered.
        // Without one it gets only the cycle's result, which keeps a lost port apart from a silent
        // logger.
        if (kept.replied) {
            events += w.evaluator.addReading(at, values);
            events += w.evaluator.addCycle(at, alarms::CycleResult::Reply);
        } else {
            events += w.evaluator.addCycle(at, outcome == LineOutcome::PortGone
                                                   ? alarms::CycleResult::PortGone
                                                   : alarms::CycleResult::NoReply);
        }
        handle(w, events);
    }

    // Prints, stores and passes on each event in the order the evaluator gave them.
    void handle(const Watched &w, const QList<alarms::AlarmEvent> &events)
    {
        for (const alarms::AlarmEvent &e : events) {
            terminal::printLine(eventLine(e, w.name));
            QString why;
            // The result of storing an event is known at once, whereas a failed write of live
            // readings arrives through liveWriteFailed. A failure does not hold back the hook.
            if (!m_store->addEvent(alarms::historyEvent(e, w.logger, QString()), &why))
                historyFailed(why);
            if (m_hook)
                m_hook->run(alarms::hookVariables(e, w.name));
        }
    }

    void historyFailed(const QString &why)
    {
        // Told once; the monitor goes on, the hooks still run.
        if (m_historyFailed)
            return;
        m_historyFailed = true;
        terminal::errorLine(kPrefix + hist::notKept(why, QStringLiteral("读数与报警")));
    }

    Context &m_ctx;
    QList<Watched> m_watched;
    std::vector<Line> m_lines;
    qint64 m_everyS;
    // The settings last read without an error; they stay in force while the file cannot be read.
    alarms::AlarmSettings m_settings;
    std::unique_ptr<history::HistoryStore> m_store;
    std::unique_ptr<AlarmHook> m_hook;
    // The main loop, and also the receiver that brings the workers' signals into this thread.
    QEventLoop m_loop;
    QElapsedTimer m_cycleTimer;
    // Lines asked for a cycle that have not reported its end; 0 between cycles.
    int m_linesBusy = 0;
    // Ticks dropped since the last cycle ended.
    int m_skipped = 0;
    bool m_stopping = false;
    bool m_settingsFailed = false;
    bool m_historyFailed = false;
    qint64 m_cycles = 0;
    qint64 m_totalMs = 0;
    qint64 m_longestMs = 0;
};

} // namespace

// Settles options, files, loggers, account and history in turn, and starts no thread until each
// has succeeded, so a mistake ends the command before a logger is asked. The command line goes
// before the settings files for the rate, the port and the address.
Result monitor(Context &ctx)
{
    // The outcome travels between threads in a queued signal, for which Qt must know the type at
    // run time.
    qRegisterMetaType<LineOutcome>();
    const QCommandLineParser &o = ctx.options;
    Result failure;
    // An empty result can mean a bad number or an option not given. The failure is tested first,
    // so the message about the missing --every appears only in the second case.
    const auto every = ctx.whole(QStringLiteral("every"), 1, kMaxEveryS, &failure);
    if (!failure.ok())
        return failure;
    if (!every)
        return fail(kUsage, QStringLiteral("需要 --every S：每隔几秒读一次"));
    const auto values = ctx.valuesPerRecord(1, history::kWords, &failure);
    if (!values)
        return failure;
    QString cause;
    const auto loaded = settings::loadSettings(ctx.folder, ctx.state, &cause);
    if (!loaded)
        return fail(kFile, oneLine(cause));
    // Negative keeps the port's own network margin; 0 is a margin that can be asked for.
    qint64 netMargin = -1;
    if (const auto m = ctx.whole(option::kNetMargin, 0, TcpAddress::kMaxMarginMs, &failure))
        netMargin = *m;
    if (!failure.ok())
        return failure;
    qint32 baud = loaded->comm.baud;
    if (const auto b = ctx.whole(option::kBaud, 50, 4000000, &failure))
        baud = qint32(*b);
    if (!failure.ok())
        return failure;

    // The loggers: those of loggers.set, or the one of --port and --address.
    QList<site::SiteLogger> site;
    const QString loggersPath = ctx.folder.file(site::kLoggersFile);
    // An explicit --port chooses a single logger even where loggers.set exists.
    if (!o.isSet(option::kPort) && QFile::exists(loggersPath)) {
        // One name or address cannot apply to a whole set, so they are refused rather than
        // ignored.
        if (o.isSet(hist::kLoggerOption) || o.isSet(option::kAddress))
            return fail(kUsage, QStringLiteral("有 %1 时 --logger 与 --address 不适用；"
                                               "只监测一台记录仪请给出 --port")
                                    .arg(site::kLoggersFile));
        const auto set = site::LoggerSet::readFile(loggersPath, &cause);
        if (!set)
            return fail(kFile, oneLine(cause));
        site = set->loggers();
    } else {
        const QString portText = o.isSet(option::kPort)
                                     ? o.value(option::kPort)
                                     : QStringLiteral("COM%1").arg(loaded->comm.port);
        qint64 station = loaded->setup.deviceAddress;
        if (const auto a = ctx.whole(option::kAddress, 1, 255, &failure))
            station = *a;
        if (!failure.ok())
            return failure;
        // The address from the settings file has not passed the range check of --address.
        // Unchecked, 256 would become 0 when it is narrowed to a byte below.
        if (station < 1 || station > 255)
            return fail(kUsage,
                        QStringLiteral("ModSet.set 中的设备地址 %1 不能用；请用 --address 指定")
                            .arg(station));
        QString name = o.value(hist::kLoggerOption).trimmed();
        // The same default naming as in loggerName(), here with the port text chosen above.
        if (name.isEmpty())
            name = history::defaultLoggerName(portText, int(station));
        site.append({name, portText, int(station)});
    }
    std::vector<Line> lines;
    QList<Watched> watched;
    QStringList lineKeys;
    // Groups the loggers by port, because a port can be worked by one thread only. Loggers on
    // COM3, COM4 and com3 give two lines: the first watches loggers 0 and 2, the second logger 1.
    for (const site::SiteLogger &s : std::as_const(site)) {
        const auto port = portOf(s.port, QStringLiteral("端口"), &failure);
        if (!port)
            return failure;
        // Lower case makes spellings that differ only in case share a line.
        const QString key = port->text().toLower();
        qsizetype at = lineKeys.indexOf(key);
        if (at < 0) {
            at = qsizetype(lines.size());
            lineKeys.append(key);
            Line line;
            line.setup.port = *port;
            line.setup.baud = baud;
            line.setup.netMarginMs = netMargin;
            line.setup.values = quint16(*values);
            // Moved, since a line owns its thread pointer and cannot be copied.
            lines.push_back(std::move(line));
        }
        // Both lists grow together; take() finds the right logger only while their positions
        // match.
        lines[at].setup.stations.append(quint8(s.address));
        lines[at].watched.append(int(watched.size()));
        Watched w;
        w.name = s.name;
        w.port = port->text();
        w.station = quint8(s.address);
        watched.append(w);
    }

    const auto settings =
        alarms::AlarmSettings::readFile(ctx.folder.file(alarms::kAlarmFile), &cause);
    // At the start there are no earlier settings to fall back on, so an unreadable file ends the
    // command here, unlike in reloadSettings().
    if (!settings)
        return fail(kFile, oneLine(cause));
    if (Result r = access::checkAccount(ctx.options, ctx.folder,
                                        QStringLiteral("monitor 写入历史，要先核对账户"));
        !r.ok())
        return r;

    // Each logger's own history, and its alarms as they stood when the
    // monitor last ended.
    QString why;
    // Opened only after the account check, so a refused user does not get as far as the history.
    auto store = hist::open(ctx.folder, &why);
    if (!store)
        return fail(kHistory, why);
    const QString user = o.value(option::kUser);
    for (Watched &w : watched) {
        const auto logger = store->findOrCreateLogger(w.name, w.port, w.station, user, &why);
        if (!logger)
            return fail(kHistory, oneLine(why));
        w.logger = logger->id;
        // The range runs from 1970 to a century ahead, so events stamped later than the present
        // clock, as after it was set back, are read too.
        const auto events = store->events(
            w.logger,
            {history::kEventAlarmStart, history::kEventAlarmEnd, history::kEventAlarmAcknowledged},
            QDateTime::fromMSecsSinceEpoch(0), QDateTime::currentDateTime().addYears(100), &why);
        if (!events)
            return fail(kHistory, oneLine(why));
        // Starting from the stored alarms, the evaluator knows which ones are still open; an empty
        // state would treat them as new.
        w.evaluator = alarms::AlarmEvaluator(
            *settings, alarms::stateFromAlarms(alarms::alarmsFromEvents(*events), w.logger));
    }

    Monitor m(ctx, std::move(watched), std::move(lines), *every, *settings, std::move(store),
              o.value(QStringLiteral("on-alarm")));
    return m.run();
}

} // namespace tq::cli
