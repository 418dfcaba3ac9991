#pragma once

#include "LoggerModel.h"
#include "RtuFramer.h"
#include "SimOptions.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <optional>

struct _modbus;
struct _modbus_mapping_t;

namespace tq::sim {

// The logger on the master side of a pseudo-terminal: cuts requests out of
// the incoming bytes, runs them on the model and answers through libmodbus,
// which frames the replies and computes their CRC. One thread, one poll
// loop; the model's recording runs off the same loop, and so does the
// release of a paced reply.
class SimServer
{
public:
    explicit SimServer(const SimOptions &options);
    ~SimServer();
    SimServer(const SimServer &) = delete;
    SimServer &operator=(const SimServer &) = delete;

    // Opens the pseudo-terminal; the slave side is devicePath().
    bool open(QString *error);
    QString devicePath() const { return m_path; }

    // Serves until a signal arrives on signalFd. Returns the exit code.
    int run(int signalFd);

private:
    struct Pending {
        qint64 dueMs;
        QByteArray bytes;
    };
    // A paced reply: byte k (0-based) has left the wire at arrivalMs(k + 1).
    struct Outgoing {
        QByteArray bytes;
        qint64 startMs = 0; // its first byte starts
        qsizetype sent = 0;
        qint64 nextMs = 0; // the next release
    };

    qint64 now() const { return m_clock.elapsed(); }
    void readLine();
    void handle(const QByteArray &frame);
    QByteArray answer(const QByteArray &frame, qint64 nowMs);
    QByteArray reply(const QByteArray &frame, _modbus_mapping_t *mapping);
    QByteArray exceptionReply(const QByteArray &frame, int code);
    QByteArray takeOutput();
    FaultKind faultFor(quint8 function);
    void send(const QByteArray &bytes);
    void sendDue(qint64 nowMs);
    void startPaced(const QByteArray &bytes, qint64 startMs);
    void sendPaced(qint64 nowMs);
    qint64 arrivalMs(const Outgoing &out, qsizetype bytes) const;
    bool writeLine(const char *data, qsizetype size);
    int pollTimeout(qint64 nowMs) const;
    void log(const char *what, const QByteArray &bytes = {}) const;

    SimOptions m_options;
    QElapsedTimer m_clock;
    LoggerModel m_model;
    RtuFramer m_framer;
    QString m_path;
    int m_master = -1;
    int m_slave = -1;            // held open so the line never hangs up
    int m_capture[2] = {-1, -1}; // libmodbus writes its replies here
    _modbus *m_ctx = nullptr;
    QList<Pending> m_pending;           // late replies when not paced
    std::optional<Outgoing> m_outgoing; // paced: busy while it is set
    qint64 m_requests = 0;
    qint64 m_qualifying = 0;
    qint64 m_faulted = 0;
    bool m_dead = false;
};

} // namespace tq::sim
