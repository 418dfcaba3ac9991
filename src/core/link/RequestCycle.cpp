#include "core/link/RequestCycle.h"

#include "core/link/Frame.h"
#include "core/link/Hex.h"
#include "core/link/NumberText.h"

namespace tq {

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
    m_link->m_line.discardInput();
}

void Cycle::discardInput()
{
    m_link->m_line.discardInput();
}

void Cycle::send(const QByteArray &frame)
{
    m_link->m_lastSentAt = m_link->m_waiter.nowMs();
    m_link->m_lastCrc = frameCrc(frame);
    m_link->m_line.write(frame);
    m_link->m_commandText += CommandEcho(frame);
    m_link->m_display.setCommandText(m_link->m_commandText);
}

void Cycle::wait(qint32 ms)
{
    m_link->m_waiter.delayMs(qint32(ms + m_link->m_line.replyMarginMs()));
}

QByteArray Cycle::take()
{
    const QByteArray received = m_link->m_line.readAll();
    // The late answer that was looked out for has come, and gone with these
    // bytes.
    auto &unanswered = m_link->m_unanswered;
    if (unanswered && findAnswer(received, unanswered->shape).kind != Answer::Kind::None)
        unanswered.reset();
    return received;
}

std::optional<ReplyShape> Cycle::earlierUnanswered(const QByteArray &request) const
{
    const RequestCycle &link = *m_link;
    if (link.m_unanswered && link.m_unanswered->request != request &&
        link.m_waiter.nowMs() - link.m_unanswered->sentAt <= RequestCycle::kLateAnswerMs)
        return link.m_unanswered->shape;
    return std::nullopt;
}

Reception Cycle::takeAnswer(const QByteArray &request)
{
    const auto earlier = earlierUnanswered(request);
    return judge(request, take(), earlier);
}

Reception Cycle::awaitRead(const QByteArray &request, const LineTiming &timing)
{
    RequestCycle &link = *m_link;
    const auto shape = ReplyShape::ofRead(request);
    const auto earlier = earlierUnanswered(request);
    send(request);
    const qint64 replyBytes = shape && shape->dataBytes >= 0 ? 5 + shape->dataBytes : 255;
    const qint64 deadline = link.m_waiter.nowMs() + timing.timeoutMs(request.size(), replyBytes) +
                            link.m_line.replyMarginMs();
    const qint64 gap = timing.gapMs();
    link.m_line.setArrivalHandler([&link] { link.m_waiter.wake(); });
    QByteArray received;
    qint64 lastBytesAt = -1;
    for (;;) {
        const QByteArray more = link.m_line.readAll();
        const qint64 now = link.m_waiter.nowMs();
        if (!more.isEmpty()) {
            received += more;
            lastBytesAt = now;
            // A whole frame that answers: no need to wait for anything more.
            // One that would answer an earlier request too may be followed
            // by this one's own, so the line is watched on.
            if (shape) {
                const Answer::Kind kind = findAnswer(received, *shape, earlier).kind;
                if (kind == Answer::Kind::Reply || kind == Answer::Kind::Exception)
                    break;
            }
        }
        qint64 until = deadline;
        if (lastBytesAt >= 0)
            until = qMin(until, lastBytesAt + gap);
        if (now >= until || link.m_waiter.stopped() || !link.m_line.isOpen())
            break;
        link.m_waiter.waitForBytes(qint32(until - now));
    }
    link.m_line.setArrivalHandler({});
    return judge(request, received, earlier);
}

Reception Cycle::judge(const QByteArray &request, QByteArray received,
                       const std::optional<ReplyShape> &earlier)
{
    RequestCycle &link = *m_link;
    const auto shape = ReplyShape::ofRead(request);
    Reception r;
    r.received = std::move(received);
    if (!shape)
        return r;
    r.answer = findAnswer(r.received, *shape, earlier);
    switch (r.answer.kind) {
    case Answer::Kind::Reply:
    case Answer::Kind::Exception:
        link.m_unanswered.reset();
        break;
    case Answer::Kind::None:
    case Answer::Kind::Ambiguous:
        // Its own answer may still be on its way.
        link.m_unanswered = RequestCycle::Unanswered{request, *shape, link.m_lastSentAt};
        break;
    }
    return r;
}

QByteArray Cycle::transact(const QByteArray &frame, qint32 ms)
{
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
    m_link->m_display.setStateText(ShowHex(reply));
}

CrcBytes Cycle::crc16(const QByteArray &bytes, int j)
{
    m_link->m_lastCrc = Crc16(bytes, j);
    return m_link->m_lastCrc;
}

RequestCycle::RequestCycle(SerialLine &line, Waiter &waiter, LinkDisplay &display,
                           CommandGate &gate)
    : m_line(line), m_waiter(waiter), m_display(display), m_gate(gate)
{}

RequestCycle::RequestCycle(SerialLine &line, Waiter &waiter, LinkDisplay &display)
    : m_ownGate(std::make_unique<CommandGate>(waiter)), m_line(line), m_waiter(waiter),
      m_display(display), m_gate(*m_ownGate)
{}

RequestCycle::~RequestCycle() = default;

std::optional<Cycle> RequestCycle::begin(bool clearState)
{
    if (busy() || m_waiter.stopped())
        return std::nullopt;
    m_gate.begin(CommandGate::Activity::Cycle);
    m_commandText.clear();
    if (clearState)
        m_display.setStateText(QString());
    m_display.setCommandText(QString());
    return Cycle(this);
}

std::optional<QByteArray> RequestCycle::exchange(const QByteArray &frame, qint32 waitMs)
{
    auto cycle = begin();
    if (!cycle || !cycle->portOpen())
        return std::nullopt;
    cycle->prepare();
    const QByteArray reply = cycle->transact(frame, waitMs);
    cycle->showReply(reply);
    return reply;
}

std::optional<quint8> RequestCycle::stationId() const
{
    const auto v = number::whole(m_display.stationIdText(), 0, 255);
    if (!v)
        return std::nullopt;
    return quint8(*v);
}

std::optional<quint8> RequestCycle::writeStationId() const
{
    // A write to address 0 would be carried out by every logger on the line,
    // so writes go only to a device address 1-255.
    const auto v = number::whole(m_display.stationIdText(), 1, 255);
    if (!v)
        return std::nullopt;
    return quint8(*v);
}

std::optional<quint8> RequestCycle::writeAddress(WriteResult *why) const
{
    const auto device = writeStationId();
    if (!device)
        *why = WriteResult::BadAddress;
    return device;
}

WriteResult RequestCycle::runWrite(const QByteArray &frame, qint32 waitMs, QString *replyEcho)
{
    auto cycle = begin();
    if (!cycle)
        return WriteResult::Busy;
    if (!cycle->portOpen())
        return WriteResult::PortClosed;
    cycle->prepare();
    const QByteArray reply = cycle->transact(frame, waitMs);
    if (replyEcho)
        *replyEcho = ShowHex(reply);
    else
        cycle->showReply(reply);
    return WriteResult::Sent;
}

namespace {
bool isByte(int v)
{
    return v >= 0 && v <= 255;
}
} // namespace

WriteResult RequestCycle::ModbusSetReg(int StartaddressH, int StartAddL, int valueH, int valueL)
{
    if (busy())
        return WriteResult::Busy;
    if (!isByte(StartaddressH) || !isByte(StartAddL) || !isByte(valueH) || !isByte(valueL))
        return WriteResult::BadArgument;
    WriteResult why = WriteResult::Sent;
    const auto device = writeAddress(&why);
    if (!device)
        return why;
    return runWrite(frame::writeRegister(*device, quint8(StartaddressH), quint8(StartAddL),
                                         quint8(valueH), quint8(valueL)),
                    kRegisterWriteWaitMs, nullptr);
}

WriteResult RequestCycle::ModbusSetCoil(int StartaddressH, int StartAddL, int value)
{
    if (busy())
        return WriteResult::Busy;
    if (!isByte(StartaddressH) || !isByte(StartAddL))
        return WriteResult::BadArgument;
    WriteResult why = WriteResult::Sent;
    const auto device = writeAddress(&why);
    if (!device)
        return why;
    return runWrite(frame::writeCoil(*device, quint8(StartaddressH), quint8(StartAddL), value == 1),
                    kCoilWriteWaitMs, nullptr);
}

QString RequestCycle::ModbusSetRegs(quint16 start, const QByteArray &data, WriteResult *result)
{
    WriteResult why = WriteResult::Sent;
    QString echo;
    if (busy()) {
        why = WriteResult::Busy;
    } else if (data.isEmpty() || data.size() % 2 != 0 || data.size() > 254) {
        why = WriteResult::BadArgument;
    } else if (const auto device = writeAddress(&why)) {
        why = runWrite(frame::writeRegisters(*device, start, data), kBlockWriteWaitMs, &echo);
    }
    if (result)
        *result = why;
    return echo;
}

} // namespace tq
