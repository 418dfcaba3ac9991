/*
 * Starts one shell process for each call of run() and follows it until it ends. run() enters the
 * process in m_running before starting it; a normal end, a crash, the time limit and a failed
 * start all come back to ended(), which takes it out, and the last one out raises allEnded. The
 * destructor kills and waits while m_running still exists, because the finished handlers use it.
 */
#include "cli/AlarmHook.h"

#include "cli/Terminal.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QVariant>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace tq::cli {

namespace {
const QString kPrefix = QStringLiteral("tq8860m-cli: ");

// The command leads its own group: the group goes with it.
void killGroup(QProcess *p)
{
    // processId() is 0 when nothing runs, and a kill on 0 would signal this program's own group,
    // hence the test below. The negated pid addresses the whole group that the child made in
    // run().
    const qint64 pid = p->processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
}
} // namespace

AlarmHook::AlarmHook(QString command, int limitMs, QObject *parent)
    : QObject(parent), m_command(std::move(command)), m_limitMs(limitMs)
{}

AlarmHook::~AlarmHook()
{
    killAll();
}

void AlarmHook::run(const QList<QPair<QString, QString>> &variables)
{
    auto *p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString event;
    for (const auto &[name, value] : variables) {
        env.insert(name, value);
        if (name == QLatin1String("TQ_EVENT"))
            event = value;
    }
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that a cut-off reaches whatever it started.
    p->setChildProcessModifier([] { ::setpgid(0, 0); });
    auto *limit = new QTimer(p);
    limit->setSingleShot(true);
    limit->setInterval(m_limitMs);
    connect(limit, &QTimer::timeout, p, [this, p, event] {
        terminal::errorLine(
            kPrefix + QStringLiteral("报警命令（%1）%2 秒后仍未结束，已连同它启动的进程一起终止")
                          .arg(event)
                          .arg(m_limitMs / 1000.0));
        // Set before the kill, so that the finished handler does not report the same cut-off again
        // as an abnormal end.
        p->setProperty("cutOff", true);
        killGroup(p);
    });
    connect(p, &QProcess::finished, this, [this, p, event](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code != 0)
            terminal::errorLine(
                kPrefix + QStringLiteral("报警命令（%1）失败，退出状态 %2").arg(event).arg(code));
        else if (status != QProcess::NormalExit && !p->property("cutOff").toBool())
            terminal::errorLine(kPrefix + QStringLiteral("报警命令（%1）异常结束").arg(event));
        ended(p);
    });
    connect(p, &QProcess::errorOccurred, this, [this, p, event](QProcess::ProcessError e) {
        // finished is not emitted for a command that never started, so that one is ended here.
        // After a crash finished still follows and does it.
        if (e != QProcess::FailedToStart)
            return;
        terminal::errorLine(
            kPrefix + QStringLiteral("报警命令（%1）无法启动：%2").arg(event, p->errorString()));
        ended(p);
    });
    m_running.append(p);
    p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), m_command});
    limit->start();
}

void AlarmHook::ended(QProcess *p)
{
    if (!m_running.removeOne(p))
        return;
    // Deferred, since this runs inside a signal of p itself. The limit timer is a child of p and
    // goes with it.
    p->deleteLater();
    if (m_running.isEmpty())
        emit allEnded();
}

void AlarmHook::killAll()
{
    // A copy, because waitForFinished() can deliver finished, and ended() then removes the process
    // from m_running during the loop.
    const QList<QProcess *> running = m_running;
    for (QProcess *p : running) {
        killGroup(p);
        p->waitForFinished(2000);
    }
}

} // namespace tq::cli
