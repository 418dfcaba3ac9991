#pragma once

#include "cli/ExitStatus.h"
#include "cli/TracedLine.h"

#include "core/CoreContext.h"
#include "core/link/CommandGate.h"
#include "core/link/EventLoopWaiter.h"
#include "core/link/PortKeeper.h"
#include "core/link/PortLine.h"
#include "core/link/RegisterRead.h"
#include "core/link/RequestCycle.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tq {
class ProgramFolder;
struct ProgramState;
} // namespace tq

namespace tq::cli {

// The port as --port names it: "COMn" through the port map of the program
// folder, or the device itself, or a serial device server "tcp://host:port".
struct PortName {
    int comPort = 0; // n of "COMn"; 0 for a device path
    QString device;
    QString text() const;
    // "COM3", "com3", "tcp://host:port" or a path with a '/' in it; nothing
    // for anything else.
    static std::optional<PortName> parse(const QString &text);
};

// What came of one read request.
struct Read {
    enum class Kind {
        Answered, // frame answers the request
        NoReply,  // nothing came
        Refused,  // the logger's exception reply
        Damaged,  // bytes came, but no frame among them answers the request
        NotSent,  // the port is closed, or the command was interrupted
    };
    Kind kind = Kind::NotSent;
    QByteArray frame;    // the answer (or the exception reply)
    QByteArray received; // every byte that came
    bool ok() const { return kind == Kind::Answered; }
    // Register k of the answer, high byte first.
    std::optional<quint16> word(int k) const;
};

// The core's request cycle on the port, as the window has it, without the
// window: no boxes, no lamps; the station is the --address.
class LoggerLink final
{
public:
    LoggerLink(const ProgramFolder &folder, ProgramState &state, FrameTrace *trace);
    ~LoggerLink();

    // Opens the port at the rate (8N1). A failure names the port and why.
    // netMarginMs, when not negative, replaces the network margin of a TCP
    // port.
    Result open(const PortName &port, qint32 baud, qint64 netMarginMs = -1);

    void setStation(quint8 station)
    {
        m_station = station;
        m_link.setStation(station);
    }
    quint8 station() const { return m_station; }

    RequestCycle &link() { return m_link; }
    // Closes the port when its device goes, and opens it again.
    PortKeeper &keeper() { return m_keeper; }
    // The port as --port named it: "COM1" or the device.
    QString portText() const { return m_portText; }
    // "COM1（/dev/ttyUSB0）" for the port at a device of the port map, or
    // "COM1 " and "/dev/ttyUSB0 " (a blank before the word that follows).
    QString portAndDevice(const QString &device) const;
    CoreContext &context() { return m_context; }
    EventLoopWaiter &waiter() { return m_waiter; }
    // Ends every wait: the command stops before its next request.
    void stop() { m_waiter.stop(); }
    bool stopped() const { return m_waiter.stopped(); }

    // One read of count registers at reg (function 3 or 4) from station,
    // with a fixed wait for the reply.
    Read read(quint8 station, quint8 function, quint16 reg, quint16 count,
              qint32 waitMs = kReadWaitMs);
    // One read, waiting for its reply as `wait` says.
    Read read(const RegisterRequest &request, const ReplyWait &wait);
    Read read(quint16 reg, quint16 count) { return read(m_station, 0x03, reg, count); }

    // The failure for a read that did not give an answer: what was asked
    // ("读取时钟") and why it failed.
    Result failure(const Read &read, const QString &what) const;
    // The failure when the port closed under the command, or a signal ended it.
    Result notSent() const;
    // The failure of the last write that went out, unless it was
    // acknowledged: refused (the function, the register or coil, the
    // exception code and its meaning), not answered, or answered with bytes
    // that are no reply to it. Nothing when no write went out.
    Result written() const;

    // Every frame written to the trace so far; what the trace could not take.
    void flushTrace() { m_traced.flush(); }

    static constexpr qint32 kReadWaitMs = 200;

private:
    EventLoopWaiter m_waiter;
    PortLine m_port;
    TracedLine m_traced;
    CommandGate m_gate;
    RequestCycle m_link;
    CoreContext m_context;
    PortKeeper m_keeper;
    quint8 m_station = 1;
    QString m_portText;
};

} // namespace tq::cli
