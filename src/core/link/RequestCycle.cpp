/*
 * Runs requests on the serial line one exchange at a time. begin takes the command gate and hands
 * out a Cycle, which holds it until destroyed; inside, the order is prepare, send, a wait, then
 * taking and judging the answer. RequestCycle keeps what outlives a Cycle: when the last request
 * went out, how long its reply was waited for, and a debt of silence left by a request without a
 * clear answer. The next prepare or send pays that debt in settle, so that a late reply is not
 * taken for the new one. Writes check their arguments first and then go through the same cycle.
 */
#include "core/link/RequestCycle.h"

#include "core/link/Frame.h"
#include "core/link/Hex.h"
#include "core/link/NumberText.h"
#include "core/link/QtSerialLine.h"

#include <utility>

namespace tq {

// The gate must be ended once, so the source gives up its link and its destructor then does
// nothing. The other methods use m_link unchecked, so a moved-from Cycle must not be used again.
Cycle::Cycle(Cycle &&other) noexcept : m_link(other.m_link)
{
    other.m_link = nullptr;
}

Cycle::~Cycle()
{
    if (m_link)
        m_link->m_gate.end(CommandGate::Activity::Cycle);
}

bool Cycle::portOpen() const
{
    return m_link->m_line.isOpen();
}

void Cycle::prepare()
{
    m_link->m_display.showLamp(Lamp::Yellow);
    // Settling comes before the discard: it waits for late bytes and shows them, while
    // discardInput drops what is there at that moment.
    settle();
    m_link->m_line.discardInput();
}

void Cycle::discardInput()
{
    m_link->m_line.discardInput();
}

void Cycle::send(const QByteArray &frame)
{
    // A cycle may send more than once, and the request before this one may have left a debt since
    // prepare. With nothing owed this returns at once.
    settle();
    RequestCycle &link = *m_link;
    link.m_lastSentAt = link.m_waiter.nowMs();
    // An estimate of when the last byte has left. A line without a wire, such as a
    // pseudo-terminal, adds no sending time.
    link.m_lastSentEnd =
        link.m_lastSentAt +
        (link.m_line.hasWire()
             ? LineTiming::wireMs(frame.size(), QtSerialLine::baudOf(link.m_line.settings()))
             : 0);
    // The waits that follow add themselves to this window, so it must start from zero for each
    // request.
    link.m_lastWindowMs = 0;
    link.m_line.write(frame);
    // The echo is appended, so a cycle with several requests shows them all; begin clears the
    // text.
    link.m_commandText += requestEcho(frame);
    link.m_display.setCommandText(link.m_commandText);
}

void Cycle::wait(qint32 ms)
{
    const qint64 margin = m_link->m_line.replyMarginMs();
    // The margin counts once per wait: two waits of 100 ms with a margin of 20 make a window of
    // 240.
    m_link->m_lastWindowMs += qMax(ms, 0) + margin;
    m_link->m_waiter.delayMs(qint32(ms + margin));
}

QByteArray Cycle::take()
{
    return m_link->m_line.readAll();
}

void RequestCycle::owe(qint64 windowMs, qint64 quietFrom)
{
    // The line must stay quiet for twice the window. Of two debts the one that ends later is kept:
    // with a window of 500 from time 1000 the debt ends at 2000, so it replaces one that ends at
    // 1800 but not one that ends at 2500.
    const qint64 quietMs = 2 * windowMs;
    if (!m_settle || quietFrom + quietMs > m_settle->quietFrom + m_settle->quietMs)
        m_settle = Settle{quietMs, quietFrom};
}

void Cycle::settle()
{
    RequestCycle &link = *m_link;
    if (!link.m_settle)
        return;
    // The debt is taken out before the wait, so it is paid once, even when a stop or a closed port
    // cuts the wait short.
    const RequestCycle::Settle s = *std::exchange(link.m_settle, std::nullopt);
    Waiter &waiter = link.m_waiter;
    // An upper bound for the whole wait. Without it, a line on which bytes keep coming would hold
    // the next request back for ever.
    const qint64 limit = waiter.nowMs() + RequestCycle::kSettleLimit / 2 * s.quietMs;
    qint64 quietFrom = s.quietFrom;
    QByteArray dropped;
    // The handler refers to the waiter and is there for this loop alone; it is removed again
    // below.
    link.m_line.setArrivalHandler([&waiter] { waiter.wake(); });
    for (;;) {
        const QByteArray more = link.m_line.readAll();
        const qint64 now = waiter.nowMs();
        if (!more.isEmpty()) {
            // A late reply, or the rest of one: shown, never taken.
            dropped += more;
            // Each arrival starts the quiet time anew, since more of the same reply may follow.
            quietFrom = now;
            link.m_display.setStateText(replyEcho(dropped));
        }
        const qint64 until = qMin(quietFrom + s.quietMs, limit);
        // quietFrom may lie well in the past: if the quiet time has already run out and nothing is
        // waiting, the loop ends after one read without any delay.
        if (now >= until || waiter.stopped() || !link.m_line.isOpen())
            break;
        waiter.waitForBytes(qint32(until - now));
    }
    link.m_line.setArrivalHandler({});
}

void Cycle::expectLateReply()
{
    RequestCycle &link = *m_link;
    // For a caller that finds for itself that the reply is still to come: the last window is owed
    // from now on, and the next answer is treated as one taken by a retry.
    link.owe(link.m_lastWindowMs, link.m_waiter.nowMs());
    link.m_recovering = true;
}

Reception Cycle::takeAnswer(const QByteArray &request)
{
    const QByteArray received = take();
    // Bytes were waiting at the end of the wait: the last may have come then.
    const qint64 lastByteAt = received.isEmpty() ? -1 : m_link->m_waiter.nowMs();
    // Nothing is skipped here, as a fixed wait does not record when the single bytes came.
    return judge(request, received, 0, m_link->m_lastWindowMs, lastByteAt);
}

// Sends the request and waits just as long as needed. The wait ends with a whole answering frame,
// with a gap after the last bytes, at the deadline, or on a stop or a closed port; judge then
// decides on what came.
Reception Cycle::awaitRead(const QByteArray &request, const LineTiming &timing)
{
    RequestCycle &link = *m_link;
    const auto shape = ReplyShape::ofRead(request);
    send(request);
    // Two registers make 5 + 4 = 9 bytes. When the request does not fix the length, a long reply
    // is allowed for.
    const qint64 replyBytes = shape && shape->dataBytes >= 0 ? 5 + shape->dataBytes : 255;
    const qint64 window =
        timing.timeoutMs(request.size(), replyBytes) + link.m_line.replyMarginMs();
    link.m_lastWindowMs = window;
    // Counted from the start of sending, so time already spent in the write is part of the window.
    const qint64 deadline = link.m_lastSentAt + window;
    // Bytes seen before the request was all on the wire began before it: no
    // answer of its own can be among them.
    const qint64 sentEnd =
        link.m_lastSentAt +
        (link.m_line.hasWire() ? LineTiming::wireMs(request.size(), timing.baud) : 0);
    const qint64 gap = timing.gapMs();
    link.m_line.setArrivalHandler([&link] { link.m_waiter.wake(); });
    QByteArray received;
    // The number of leading bytes that came too early. They stay in received for display but are
    // left out of the search for an answer.
    qsizetype early = 0;
    qint64 lastBytesAt = -1;
    // Woken by an arrival, the port has taken in what came; the system is
    // asked only before the wait is given up.
    bool askSystem = true;
    for (;;) {
        const QByteArray more = askSystem ? link.m_line.readAll() : link.m_line.readArrived();
        const qint64 now = link.m_waiter.nowMs();
        if (!more.isEmpty()) {
            received += more;
            lastBytesAt = now;
            if (now < sentEnd)
                early = received.size();
            // A whole frame that answers: no need to wait for anything more.
            if (shape && findAnswer(received.mid(early), *shape).kind != Answer::Kind::None)
                break;
        }
        qint64 until = deadline;
        // Once a byte that counts has come, silence ends the wait sooner: with the deadline at
        // 1000, the last byte at 300 and a gap of 50, it ends at 350. Early bytes do not start
        // this clock.
        if (lastBytesAt >= 0 && received.size() > early)
            until = qMin(until, lastBytesAt + gap);
        if (now >= until || link.m_waiter.stopped() || !link.m_line.isOpen()) {
            // Time being up is believed after a last look at the system. The first time round
            // askSystem is set and the loop repeats; bytes found then move the end on by a gap,
            // otherwise the second pass leaves.
            if (askSystem || link.m_waiter.stopped() || !link.m_line.isOpen())
                break;
            askSystem = true; // bytes the port has not taken in yet may still count
            continue;
        }
        // After a wait the first look goes to the bytes the port has already taken in.
        askSystem = false;
        link.m_waiter.waitForBytes(qint32(until - now));
    }
    // Removed before judging, so that later arrivals no longer wake the waiter for this read.
    link.m_line.setArrivalHandler({});
    return judge(request, received, early, window, lastBytesAt);
}

// Picks the answer out of received, past the first skip bytes, and records what the line still
// owes. lastByteAt is -1 when nothing came.
Reception Cycle::judge(const QByteArray &request, QByteArray received, qsizetype skip,
                       qint64 windowMs, qint64 lastByteAt)
{
    RequestCycle &link = *m_link;
    const auto shape = ReplyShape::ofRead(request);
    Reception r;
    r.received = std::move(received);
    // A request too short to have a shape gets no answer and leaves no debt.
    if (!shape)
        return r;
    r.answer = findAnswer(r.received.mid(skip), *shape);
    // If a read fails and its retry is answered, the flag is cleared here but one more debt is
    // left, so the next send still waits for silence. A good answer after that one leaves none.
    if (r.answer.kind == Answer::Kind::Reply || r.answer.kind == Answer::Kind::Exception) {
        // Taken by a retry, it may be the late answer of the read before,
        // with this read's own still to come.
        if (std::exchange(link.m_recovering, false))
            link.owe(windowMs, link.m_waiter.nowMs());
    } else {
        // Silence is counted from the end of the request or from the last byte, whichever is
        // later; the -1 for no bytes loses to the end of the request.
        link.owe(windowMs, qMax(link.m_lastSentEnd, lastByteAt));
        link.m_recovering = true;
    }
    return r;
}

QByteArray Cycle::transact(const QByteArray &frame, qint32 ms)
{
    // The bytes come back unjudged and no debt is recorded. runWrite therefore does both for
    // itself.
    send(frame);
    wait(ms);
    return take();
}

Reception Cycle::transactRead(const QByteArray &request, qint32 ms)
{
    send(request);
    wait(ms);
    return takeAnswer(request);
}

void Cycle::showReply(const QByteArray &reply)
{
    m_link->m_display.setStateText(replyEcho(reply));
}

RequestCycle::RequestCycle(SerialLine &line, Waiter &waiter, LinkDisplay &display,
                           CommandGate &gate)
    : m_line(line), m_waiter(waiter), m_display(display), m_gate(gate)
{}

// Members are initialised in the order of their declaration, so m_ownGate has to be declared ahead
// of m_gate, which refers to the gate it owns.
RequestCycle::RequestCycle(SerialLine &line, Waiter &waiter, LinkDisplay &display)
    : m_ownGate(std::make_unique<CommandGate>(waiter)), m_line(line), m_waiter(waiter),
      m_display(display), m_gate(*m_ownGate)
{}

namespace {
// Where a cycle without a window shows its traffic: nowhere.
class NoDisplay final : public LinkDisplay
{
public:
    void setCommandText(const QString &) override {}
    void setStateText(const QString &) override {}
    void showLamp(Lamp) override {}
};

LinkDisplay &noDisplay()
{
    // Created at the first call and shared by every RequestCycle without a display; it holds no
    // data that could get mixed up.
    static NoDisplay display;
    return display;
}
} // namespace

RequestCycle::RequestCycle(SerialLine &line, Waiter &waiter, CommandGate &gate)
    : RequestCycle(line, waiter, noDisplay(), gate)
{}

RequestCycle::~RequestCycle() = default;

std::optional<Cycle> RequestCycle::begin(StateText state)
{
    if (busy() || m_waiter.stopped())
        return std::nullopt;
    // The gate is taken before the texts are cleared, and from here on the Cycle returned below is
    // what ends it.
    m_gate.begin(CommandGate::Activity::Cycle);
    m_commandText.clear();
    if (state == StateText::Cleared)
        m_display.setStateText(QString());
    m_display.setCommandText(QString());
    // The temporary is moved into the optional; its emptied link keeps its destructor from ending
    // the gate straight away.
    return Cycle(this);
}

std::optional<QByteArray> RequestCycle::exchange(const QByteArray &frame, qint32 waitMs)
{
    auto cycle = begin();
    // With the port closed, leaving here destroys the cycle and so frees the gate.
    if (!cycle || !cycle->portOpen())
        return std::nullopt;
    cycle->prepare();
    const QByteArray reply = cycle->transact(frame, waitMs);
    cycle->showReply(reply);
    return reply;
}

std::optional<quint8> stationFromText(const QString &text)
{
    // 0 is accepted here; writeStationId is what keeps it from being written to.
    const auto v = number::whole(text, 0, 255);
    if (!v)
        return std::nullopt;
    return quint8(*v);
}

std::optional<quint8> RequestCycle::writeStationId() const
{
    // A write to address 0 would be carried out by every logger on the line,
    // so writes go only to a device address 1-255.
    if (!m_station || *m_station == 0)
        return std::nullopt;
    return m_station;
}

std::optional<quint8> RequestCycle::writeAddress(WriteResult *why) const
{
    const auto device = writeStationId();
    // *why is set on failure alone, so callers start it at Sent and may return it just when no
    // address came back.
    if (!device)
        *why = WriteResult::BadAddress;
    return device;
}

WriteResult RequestCycle::runWrite(const QByteArray &frame, qint32 waitMs, QString *echo)
{
    // Cleared before anything can fail, so that a Busy or PortClosed result does not leave the
    // answer of an earlier write standing.
    m_lastWrite = {};
    m_lastWriteRequest.clear();
    auto cycle = begin();
    if (!cycle)
        return WriteResult::Busy;
    if (!cycle->portOpen())
        return WriteResult::PortClosed;
    cycle->prepare();
    const QByteArray reply = cycle->transact(frame, waitMs);
    m_lastWriteRequest = frame;
    // An acknowledgement or a refusal settles the matter. Otherwise a debt is left, counted from
    // the end of the request when nothing came and from now when damaged bytes did.
    m_lastWrite = judgeWrite(frame, reply);
    // A write not answered in time may still be answered.
    if (m_lastWrite.kind == WriteAnswer::Kind::NoReply ||
        m_lastWrite.kind == WriteAnswer::Kind::Damaged)
        owe(waitMs, reply.isEmpty() ? m_lastSentEnd : m_waiter.nowMs());
    // A caller that passes echo gets the reply's text itself, and the display is left as it is.
    if (echo)
        *echo = replyEcho(reply);
    else
        cycle->showReply(reply);
    // Sent says that the request went out; whether the logger accepted it is in m_lastWrite.
    return WriteResult::Sent;
}

namespace {
// Checked while the values are still int: narrowed to quint8, 256 would turn into 0 and address
// another register.
bool isByte(int v)
{
    return v >= 0 && v <= 255;
}
} // namespace

WriteResult RequestCycle::writeRegister(int registerHigh, int registerLow, int valueH, int valueL)
{
    // Tested ahead of the arguments, so a busy link is reported as Busy even when they are bad
    // too.
    if (busy())
        return WriteResult::Busy;
    if (!isByte(registerHigh) || !isByte(registerLow) || !isByte(valueH) || !isByte(valueL))
        return WriteResult::BadArgument;
    WriteResult why = WriteResult::Sent;
    const auto device = writeAddress(&why);
    if (!device)
        return why;
    return runWrite(frame::writeRegister(*device, quint8(registerHigh), quint8(registerLow),
                                         quint8(valueH), quint8(valueL)),
                    kRegisterWriteWaitMs, nullptr);
}

WriteResult RequestCycle::writeCoil(int coilHigh, int coilLow, int value)
{
    if (busy())
        return WriteResult::Busy;
    if (!isByte(coilHigh) || !isByte(coilLow))
        return WriteResult::BadArgument;
    WriteResult why = WriteResult::Sent;
    const auto device = writeAddress(&why);
    if (!device)
        return why;
    // The value 1 switches the coil on; any other value switches it off and is not reported as an
    // error.
    return runWrite(frame::writeCoil(*device, quint8(coilHigh), quint8(coilLow), value == 1),
                    kCoilWriteWaitMs, nullptr);
}

QString RequestCycle::writeRegisters(quint16 start, const QByteArray &data, WriteResult *result)
{
    WriteResult why = WriteResult::Sent;
    QString echo;
    // The data must be whole registers of two bytes, from 1 to 127 of them. When a check fails
    // nothing is sent, and the returned echo stays empty.
    if (busy()) {
        why = WriteResult::Busy;
    } else if (data.isEmpty() || data.size() % 2 != 0 || data.size() > 254) {
        why = WriteResult::BadArgument;
    } else if (const auto device = writeAddress(&why)) {
        why = runWrite(frame::writeRegisters(*device, start, data), kBlockWriteWaitMs, &echo);
    }
    // result may be null, for a caller that wants the echo alone.
    if (result)
        *result = why;
    return echo;
}

} // namespace tq
