#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The logger simulator (the program named by the environment variable
// TQ_SIM) on a fresh pseudo-terminal, entered as COM1 in the ports.map of a
// program folder: a temporary one unless a folder is given. Use it as
//
//     SimProcess sim({"--records", "10"});
//     QVERIFY2(sim.start(), qPrintable(sim.errorString()));
//     tq::QtSerialLine line(sim.folder());   // then setCommPort(sim.comPort())
//
// With "--tcp" among the arguments the logger is behind a TCP port, and the
// port map's COM1 and devicePath() are "tcp://127.0.0.1:PORT".
//
// The destructor stops the simulator.
class SimProcess
{
public:
    explicit SimProcess(QStringList extraArgs = {}, QString folder = {});
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Starts the simulator and waits for the device path it prints once it
    // answers. False (with errorString()) when it did not get that far.
    bool start(int timeoutMs = 5000);
    // SIGTERM, then waits. True when it ended by itself with exit code 0.
    bool stop(int timeoutMs = 3000);
    // SIGKILL: gone at once, as a server that loses its power.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    QString devicePath() const { return m_devicePath; }
    QString folder() const { return m_folder; }
    int comPort() const { return 1; }
    QString errorString() const { return m_error; }
    // What the simulator has written to its standard error so far.
    QByteArray standardError();

    // The simulator's path from TQ_SIM (empty when unset).
    static QString program();

private:
    QStringList m_args;
    QTemporaryDir m_tempDir;
    QString m_folder;
    QProcess m_process;
    QString m_devicePath;
    QString m_error;
    QByteArray m_stderr;
};
