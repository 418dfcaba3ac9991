#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QProcess;

namespace tq::cli {

// The site's own command for an alarm event (--on-alarm), run by /bin/sh -c
// with the event in its environment only, never in the command's text. It
// runs beside the monitor's cycle; one that has not ended after kLimitMs is
// killed with every process it started (it leads a process group of its
// own). A failure is told on the standard error and stops nothing.
class AlarmHook : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLimitMs = 30000;

    explicit AlarmHook(QString command, int limitMs = kLimitMs, QObject *parent = nullptr);
    ~AlarmHook() override;

    void run(const QList<QPair<QString, QString>> &variables);
    // Commands still running.
    int running() const { return int(m_running.size()); }
    // Kills what still runs, with what it started.
    void killAll();

signals:
    void allEnded();

private:
    void ended(QProcess *p);

    QString m_command;
    int m_limitMs;
    QList<QProcess *> m_running;
};

} // namespace tq::cli
