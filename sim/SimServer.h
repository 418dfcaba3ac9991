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

// The logger on the master side of a pseudo-terminal, or behind a TCP port
// on 127.0.0.1 as behind a serial device server: cuts requests out of the
// incoming bytes, runs them on the model and answers through libmodbus,
// which frames the replies and computes their CRC. One thread, one poll
// loop; the model's recording runs off the same loop, and so does the
// release of a paced reply. Every TCP connection is a way onto the same
// line: one logger, one request at a time, each reply to the connection
// that asked.
class SimServer
{
public:
    explicit SimServer(const SimOptions &options);
    ~SimServer();
    SimServer(const SimServer &) = delete;
    SimServer &operator=(const SimServer &) = delete;

    // Opens the pseudo-terminal, or with options.tcpPort >= 0 the listening
    // socket; the port's name is devicePath(): the pty's slave side, or
    // "tcp://127.0.0.1:PORT".
    bool open(QString *error);
    QString devicePath() const { return m_path; }

    // Serves until a signal arrives on signalFd. Returns the exit code.
    int run(int signalFd);

private:
    // Where requests come from and replies go: the pty's master side, or
    // one TCP connection.
    struct Client {
        int fd = -1;
        RtuFramer framer;
    };
    struct Pending {
        qint64 dueMs;
        QByteArray bytes;
        int fd;
    };
    // A paced reply: byte k (0-based) has left the wire at arrivalMs(k + 1).
    struct Outgoing {
        int fd = -1;
        QByteArray bytes;
        qint64 startMs = 0; // its first byte starts
        qsizetype sent = 0;
        qint64 nextMs = 0; // the next release
    };

    qint64 now() const { return m_clock.elapsed(); }
    bool openPty(QString *error);
    bool openTcp(QString *error);
    void accept();
    // False when the connection is over.
    bool readLine(Client &client);
    void dropClient(int fd);
    void handle(const QByteArray &frame, int fd);
    QByteArray answer(const QByteArray &frame, qint64 nowMs);
    QByteArray reply(const QByteArray &frame, _modbus_mapping_t *mapping);
    QByteArray exceptionReply(const QByteArray &frame, int code);
    QByteArray takeOutput();
    FaultKind faultFor(quint8 function);
    void send(int fd, const QByteArray &bytes);
    void sendDue(qint64 nowMs);
    void startPaced(int fd, const QByteArray &bytes, qint64 startMs);
    void sendPaced(qint64 nowMs);
    qint64 arrivalMs(const Outgoing &out, qsizetype bytes) const;
    bool writeLine(int fd, const char *data, qsizetype size);
    int pollTimeout(qint64 nowMs) const;
    void log(const char *what, const QByteArray &bytes = {}) const;

    SimOptions m_options;
    QElapsedTimer m_clock;
    LoggerModel m_model;
    QList<Client> m_clients; // the pty's master side, or the TCP connections
    QString m_path;
    int m_master = -1;
    int m_listen = -1;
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
