#pragma once

#include "LoggerModel.h"
#include "RtuFramer.h"
#include "SimOptions.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

struct _modbus;
struct _modbus_mapping_t;

namespace tq::sim {

// The logger on the master side of a pseudo-terminal: cuts requests out of
// the incoming bytes, runs them on the model and answers through libmodbus,
// which frames the replies and computes their CRC. One thread, one poll
// loop; the model's recording runs off the same loop.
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
    QList<Pending> m_pending;
    qint64 m_requests = 0;
    qint64 m_qualifying = 0;
    qint64 m_faulted = 0;
    bool m_dead = false;
};

} // namespace tq::sim
