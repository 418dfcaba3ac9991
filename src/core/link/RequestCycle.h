#pragma once

#include "core/link/CommandGate.h"
#include "core/link/Crc16.h"
#include "core/link/LineTiming.h"
#include "core/link/LinkDisplay.h"
#include "core/link/ReplyMatch.h"
#include "core/link/SerialLine.h"
#include "core/link/Waiter.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace tq {

class RequestCycle;

// What came after a read request: every byte, and the frame among them that
// answers the request, if one does.
struct Reception {
    QByteArray received;
    Answer answer;
    bool answered() const { return answer.kind == Answer::Kind::Reply; }
};

// One request cycle in progress. While it lives, no other cycle can start:
// the port and the command text belong to it. A command that
// sends several frames (one after another, never overlapping) keeps one
// Cycle for all of them.
class Cycle
{
public:
    Cycle(Cycle &&other) noexcept;
    Cycle &operator=(Cycle &&) = delete;
    Cycle(const Cycle &) = delete;
    ~Cycle();

    // Whether the port is open: a command on a closed port sends nothing.
    bool portOpen() const;
    // The yellow lamp, and whatever is waiting is discarded.
    void prepare();
    // Sends the frame and appends its echo to the command text
    // shown in txtCommand.
    void send(const QByteArray &frame);
    // The fixed wait for the reply, and what the way to the logger adds to
    // it; the window stays live.
    void wait(qint32 ms);
    // Every byte waiting.
    QByteArray take();
    // Every byte waiting, and the answer to request among them (see
    // findAnswer). After a read that gets no answer the line settles before
    // the next request (see settle).
    Reception takeAnswer(const QByteArray &request);
    // Sends the frame, waits ms and takes every byte that came.
    QByteArray transact(const QByteArray &frame, qint32 ms);
    // The same for a read request, with the answer among the bytes.
    Reception transactRead(const QByteArray &request, qint32 ms);
    // Sends a read request and waits only as long as its answer needs: until
    // a frame answers it, until the line has been quiet for the frame gap
    // after some bytes, or until the timeout of the request and its reply on
    // the wire (and the line's margin for a network on the way); the window
    // stays live and the processor sleeps meanwhile. A frame that began
    // before the request was all on the wire is not its answer.
    Reception awaitRead(const QByteArray &request, const LineTiming &timing);
    // The answer taken from the last read was not that request's own (the
    // caller found it belongs elsewhere): its own may still come, so the
    // line settles before the next request.
    void expectLateReply();
    // Before a request: when an earlier reply may still be on its way, waits
    // until the line has been quiet for the settling time, and shows and
    // drops whatever came meanwhile. Called by prepare() and send().
    void settle();
    // txtState shows the reply echo.
    void showReply(const QByteArray &reply);
    // Drops the waiting input again (between two requests of one command).
    void discardInput();

    RequestCycle &link() { return *m_link; }

private:
    friend class RequestCycle;
    explicit Cycle(RequestCycle *link) : m_link(link) {}
    // The answer among the bytes after request, skipping the first skip
    // bytes; windowMs is how long its reply was waited for and lastByteAt
    // when the last byte came (-1: none, or not known).
    Reception judge(const QByteArray &request, QByteArray received, qsizetype skip, qint64 windowMs,
                    qint64 lastByteAt);
    RequestCycle *m_link;
};

// A device address as typed: the text read as a number and rounded (a half to
// the even neighbour); nothing when it is not one or is outside 0-255.
std::optional<quint8> stationFromText(const QString &text);

// Result of a write that the caller may have to report.
enum class WriteResult {
    Sent,        // the request went out (its reply is not examined)
    PortClosed,  // nothing sent: the port is closed
    Busy,        // nothing sent: another request cycle is waiting
    BadAddress,  // nothing sent: the station is not a device address 1-255
    BadArgument, // nothing sent: an address or value byte is outside 0-255
};

// The serial request cycle: build, send, echo, wait, take the reply, echo.
// One cycle at a time: a cycle that would start while another one waits for
// its reply is refused before it touches anything. The gate knows when one
// runs; without a gate of the program's, the cycle keeps one of its own.
class RequestCycle
{
public:
    RequestCycle(SerialLine &line, Waiter &waiter, LinkDisplay &display, CommandGate &gate);
    RequestCycle(SerialLine &line, Waiter &waiter, LinkDisplay &display);
    // Without a window: the traffic and the lamps are shown nowhere.
    RequestCycle(SerialLine &line, Waiter &waiter, CommandGate &gate);
    ~RequestCycle();

    // Starts a cycle: empties the command text, txtCommand and, unless
    // kept, txtState. Nothing when another cycle runs or the program is
    // closing.
    enum class StateText { Cleared, Kept };
    std::optional<Cycle> begin(StateText state = StateText::Cleared);
    bool busy() const { return m_gate.running(CommandGate::Activity::Cycle); }

    // The whole cycle for a plain 8-byte frame. Returns the
    // reply (possibly empty), or nothing when the cycle was refused or the
    // port is closed.
    std::optional<QByteArray> exchange(const QByteArray &frame, qint32 waitMs);

    // The device address that requests go to; nothing while there is none
    // (the window's address box does not hold one).
    void setStation(std::optional<quint8> station) { m_station = station; }
    // The device address of a request; nothing when there is none.
    std::optional<quint8> stationId() const { return m_station; }
    // The device address of a write: as stationId(), but 1-255 only.
    std::optional<quint8> writeStationId() const;

    // Function 6 / function 5 writes (their reply is shown, not examined).
    WriteResult writeRegister(int registerHigh, int registerLow, int valueH, int valueL);
    WriteResult writeCoil(int coilHigh, int coilLow, int value);
    // Function 16 (count = data.size() / 2, 1-127 registers). Returns the
    // reply echo, or the empty text when nothing was sent; *result tells why.
    QString writeRegisters(quint16 start, const QByteArray &data, WriteResult *result = nullptr);

    void DelayMs(qint32 ms) { m_waiter.delayMs(ms); }

    // What came of the last write that went out: acknowledged, refused (with
    // its exception code), no reply or bytes that are neither; and its frame.
    WriteAnswer lastWrite() const { return m_lastWrite; }
    QByteArray lastWriteRequest() const { return m_lastWriteRequest; }

    QString commandText() const { return m_commandText; }
    SerialLine &line() { return m_line; }
    Waiter &waiter() { return m_waiter; }
    CommandGate &gate() { return m_gate; }
    LinkDisplay &display() { return m_display; }

    static constexpr qint32 kRegisterWriteWaitMs = 500;
    static constexpr qint32 kCoilWriteWaitMs = 300;
    static constexpr qint32 kBlockWriteWaitMs = 200;

private:
    friend class Cycle;
    std::optional<quint8> writeAddress(WriteResult *why) const;
    WriteResult runWrite(const QByteArray &frame, qint32 waitMs, QString *echo);

    // The settling rule. A request whose reply did not come whole in time
    // may still be answered: the logger was slow, or it is still sending.
    // Modbus RTU replies carry no request number, so such a reply would be
    // taken for the answer to whatever was asked next, and a download would
    // shift by a page. So before the next request the line must have been
    // quiet for twice that request's reply window (its timeout, or its fixed
    // wait), counted from the end of the request or from the last byte that
    // came, whichever is later: long enough for a reply as late again as the
    // window to start and, once started, to end. After a silent request that
    // is one more window; a line that never falls quiet is waited on for at
    // most kSettleLimit windows.
    struct Settle {
        qint64 quietMs = 0;
        qint64 quietFrom = 0;
    };
    static constexpr int kSettleLimit = 10;
    void owe(qint64 windowMs, qint64 quietFrom);

    std::unique_ptr<CommandGate> m_ownGate;
    SerialLine &m_line;
    Waiter &m_waiter;
    LinkDisplay &m_display;
    CommandGate &m_gate;
    std::optional<quint8> m_station;
    QString m_commandText;
    qint64 m_lastSentAt = 0;
    qint64 m_lastSentEnd = 0;  // when the last request was all on the wire
    qint64 m_lastWindowMs = 0; // how long its reply was waited for
    std::optional<Settle> m_settle;
    WriteAnswer m_lastWrite;
    QByteArray m_lastWriteRequest;
    // The last read got no answer: the answer a retry takes may be that
    // read's late one, and the retry's own may follow it.
    bool m_recovering = false;
};

} // namespace tq
