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
// the port, the command text and the last CRC belong to it. A command that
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
    // shown in txtCommand. Its CRC becomes the program's last CRC.
    void send(const QByteArray &frame);
    // The fixed wait for the reply, and what the way to the logger adds to
    // it; the window stays live.
    void wait(qint32 ms);
    // Every byte waiting.
    QByteArray take();
    // Every byte waiting, and the answer to request among them (see
    // findAnswer). A read that gets no answer is remembered for a while, so
    // that its late answer is not taken for the answer to the next one.
    Reception takeAnswer(const QByteArray &request);
    // Sends the frame, waits ms and takes every byte that came.
    QByteArray transact(const QByteArray &frame, qint32 ms);
    // The same for a read request, with the answer among the bytes.
    Reception transactRead(const QByteArray &request, qint32 ms);
    // Sends a read request and waits only as long as its answer needs: until
    // a frame answers it, until the line has been quiet for the frame gap
    // after some bytes, or until the timeout of the request and its reply on
    // the wire (and the line's margin for a network on the way); the window
    // stays live and the processor sleeps meanwhile.
    Reception awaitRead(const QByteArray &request, const LineTiming &timing);
    // txtState shows the reply echo.
    void showReply(const QByteArray &reply);
    // Drops the waiting input again (between two requests of one command).
    void discardInput();

    // CRC-16 of bytes 0..j, kept as the program's last CRC.
    CrcBytes crc16(const QByteArray &bytes, int j);

    RequestCycle &link() { return *m_link; }

private:
    friend class RequestCycle;
    explicit Cycle(RequestCycle *link) : m_link(link) {}
    // The reply shape of a different read just before, still unanswered.
    std::optional<ReplyShape> earlierUnanswered(const QByteArray &request) const;
    Reception judge(const QByteArray &request, QByteArray received,
                    const std::optional<ReplyShape> &earlier);
    RequestCycle *m_link;
};

// Result of a write that the caller may have to report.
enum class WriteResult {
    Sent,        // the request went out (its reply is not examined)
    PortClosed,  // nothing sent: the port is closed
    Busy,        // nothing sent: another request cycle is waiting
    BadAddress,  // nothing sent: txtStationID is not a device address 1-255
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
    ~RequestCycle();

    // Starts a cycle: empties the command text, txtCommand and, when
    // clearState, txtState. Nothing when another cycle runs or the program
    // is closing.
    std::optional<Cycle> begin(bool clearState = true);
    bool busy() const { return m_gate.running(CommandGate::Activity::Cycle); }

    // The whole cycle for a plain 8-byte frame. Returns the
    // reply (possibly empty), or nothing when the cycle was refused or the
    // port is closed.
    std::optional<QByteArray> exchange(const QByteArray &frame, qint32 waitMs);

    // The device address of a request: txtStationID read as a number and
    // rounded (a half to the even neighbour); nothing when outside 0-255.
    std::optional<quint8> stationId() const;
    // The device address of a write: as stationId(), but 1-255 only.
    std::optional<quint8> writeStationId() const;

    // Function 6 / function 5 writes (their reply is shown, not examined).
    WriteResult ModbusSetReg(int StartaddressH, int StartAddL, int valueH, int valueL);
    WriteResult ModbusSetCoil(int StartaddressH, int StartAddL, int value);
    // Function 16 (count = data.size() / 2, 1-127 registers). Returns the
    // reply echo, or the empty text when nothing was sent; *result tells why.
    QString ModbusSetRegs(quint16 start, const QByteArray &data, WriteResult *result = nullptr);

    void DelayMs(qint32 ms) { m_waiter.delayMs(ms); }

    QString commandText() const { return m_commandText; }
    CrcBytes lastCrc() const { return m_lastCrc; }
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
    WriteResult runWrite(const QByteArray &frame, qint32 waitMs, QString *replyEcho);

    // A read that got no answer, and when it went out: its answer may still
    // arrive inside a later request's wait.
    struct Unanswered {
        QByteArray request;
        ReplyShape shape;
        qint64 sentAt = 0;
    };
    // How long after its request a late answer is still looked out for.
    static constexpr qint64 kLateAnswerMs = 2000;

    std::unique_ptr<CommandGate> m_ownGate;
    SerialLine &m_line;
    Waiter &m_waiter;
    LinkDisplay &m_display;
    CommandGate &m_gate;
    QString m_commandText;
    CrcBytes m_lastCrc;
    qint64 m_lastSentAt = 0;
    std::optional<Unanswered> m_unanswered;
};

} // namespace tq
