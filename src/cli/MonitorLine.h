#pragma once

#include "cli/LoggerLink.h"

#include "core/settings/ProgramState.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <memory>

namespace tq {
class ProgramFolder;
}

namespace tq::cli {

// How one logger's reading of a cycle went.
enum class LineOutcome {
    Reply,    // a reply that answers the request
    NoReply,  // none, a refusal, or bytes that answer nothing
    PortGone, // the port is closed or waited for
};

// One port of the monitor with the loggers on it, worked in a thread of its
// own: its port, its waiter and its request cycle live there, so a silent
// logger on one line holds up no other line. The loggers of the line are
// asked one after the other; the results go to the thread that made it.
class MonitorLine : public QObject
{
    Q_OBJECT
public:
    struct Setup {
        PortName port;
        qint32 baud = 9600;
        qint64 netMarginMs = -1;
        QList<quint8> stations;
        quint16 values = 10;
    };

    MonitorLine(const ProgramFolder &folder, Setup setup);
    ~MonitorLine() override;

    // The next three run in the line's thread (queued calls).
    // Opens the port.
    Q_INVOKABLE void begin();
    // Reads every logger of the line once.
    Q_INVOKABLE void runCycle();
    // Ends the wait under way: what is left of the cycle is not read.
    Q_INVOKABLE void stop();
    // Lets the port go once no cycle runs; the thread then ends.
    Q_INVOKABLE void finish();

signals:
    // The reading of the line's logger number slot (in the order given).
    void reading(int slot, const QDateTime &at, tq::cli::LineOutcome outcome,
                 const QList<quint16> &words);
    void cycleDone();
    // Something for the standard error: the port went, came back, did not open.
    void note(const QString &text);

private:
    bool tryOpen();
    // The live values of a station, waiting only as long as the answer needs.
    Read readLive(quint8 station);

    const ProgramFolder &m_folder;
    Setup m_setup;
    ProgramState m_state;
    std::unique_ptr<LoggerLink> m_link;
    bool m_opened = false;
    bool m_openFailureTold = false;
    bool m_busy = false;
    bool m_opening = false;      // the first connection is being made
    bool m_cyclePending = false; // a cycle asked for meanwhile
    bool m_finishing = false;
    bool m_stopped = false;
};

} // namespace tq::cli

Q_DECLARE_METATYPE(tq::cli::LineOutcome)
