/*
 * Runs the simulator as a child process and learns its device path from the first line it prints.
 * start() returns true only once that line is complete and names a TCP address or an existing
 * path; stop() asks the process to end and kills it if it does not.
 */
#include "SimProcess.h"

#include <QDeadlineTimer>
#include <QFileInfo>

// m_tempDir is declared before m_folder, so its path is ready here; that path is empty if the
// folder could not be made, which start() reports.
SimProcess::SimProcess(QStringList extraArgs, QString folder)
    : m_args(std::move(extraArgs)), m_folder(folder.isEmpty() ? m_tempDir.path() : folder)
{}

SimProcess::~SimProcess()
{
    stop(2000);
}

QString SimProcess::program()
{
    return qEnvironmentVariable("TQ_SIM");
}

bool SimProcess::start(int timeoutMs)
{
    if (program().isEmpty()) {
        m_error = QStringLiteral("TQ_SIM is not set");
        return false;
    }
    if (m_folder.isEmpty()) {
        m_error = QStringLiteral("no program folder");
        return false;
    }
    QStringList args{QStringLiteral("--folder"), m_folder, QStringLiteral("--com"),
                     QString::number(comPort())};
    args += m_args;
    m_process.start(program(), args);
    // One deadline covers both the launch and the wait for the line.
    const QDeadlineTimer deadline(timeoutMs);
    if (!m_process.waitForStarted(int(deadline.remainingTime()))) {
        m_error = m_process.errorString();
        return false;
    }
    // Output may come in pieces, so wait until a whole line is there.
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            m_error = QStringLiteral("no device path from %1: %2")
                          .arg(program(), QString::fromLocal8Bit(standardError()).trimmed());
            stop(1000);
            return false;
        }
    }
    m_devicePath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    // A TCP address has no file to look for.
    if (!m_devicePath.startsWith(QLatin1String("tcp://")) && !QFileInfo::exists(m_devicePath)) {
        m_error = QStringLiteral("no device %1").arg(m_devicePath);
        return false;
    }
    return true;
}

bool SimProcess::stop(int timeoutMs)
{
    // False also when the simulator had already ended, even with exit code 0.
    if (m_process.state() == QProcess::NotRunning)
        return false;
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(1000);
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QByteArray SimProcess::standardError()
{
    // Reading empties the process's buffer, so the text is collected to let every call return all
    // of it.
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}
