/*
 * Carries out one register read in a prepared cycle and sorts the outcome into an answer, a
 * refusal, silence or damage. readRegisters takes one of two routes, a wait that ends with the
 * reply or a fixed wait, and both finish in RegisterReply::of. word and values then decode the
 * data bytes of the kept frame.
 */
#include "core/link/RegisterRead.h"

#include "core/link/Frame.h"
#include "core/link/RequestCycle.h"

namespace tq {

QByteArray RegisterRequest::frame() const
{
    return frame::read(station, function, first, count);
}

std::optional<quint16> RegisterReply::word(int k) const
{
    // The data bytes follow the station, the function and their count.
    const int hi = 3 + 2 * k;
    // The limit is the announced byte count, not the frame's size, which includes the CRC. With a
    // count of 4, k = 1 reads bytes 5 and 6, while k = 2 would need byte 8 and gives nothing.
    if (!ok() || frame.size() < 3 || k < 0 || hi + 1 >= 3 + quint8(frame.at(2)))
        return std::nullopt;
    return quint16(quint8(frame.at(hi)) << 8 | quint8(frame.at(hi + 1)));
}

QList<quint16> RegisterReply::values() const
{
    QList<quint16> values;
    int k = 0;
    // word gives nothing past the last register, which ends the loop.
    while (const auto w = word(k++))
        values.append(*w);
    return values;
}

RegisterReply RegisterReply::of(const Reception &reception)
{
    RegisterReply r;
    r.received = reception.received;
    r.frame = reception.answer.frame;
    switch (reception.answer.kind) {
    case Answer::Kind::Reply:
        r.failure = Failure::None;
        break;
    case Answer::Kind::Exception:
        r.failure = Failure::Refused;
        break;
    case Answer::Kind::None:
    case Answer::Kind::Ambiguous:
        // An ambiguous frame counts as damaged, since bytes did come.
        r.failure = reception.received.isEmpty() ? Failure::NoReply : Failure::Damaged;
        break;
    }
    return r;
}

RegisterReply readRegisters(Cycle &cycle, const RegisterRequest &request, const ReplyWait &wait)
{
    const QByteArray frame = request.frame();
    if (wait.timing)
        return RegisterReply::of(cycle.awaitRead(frame, *wait.timing));
    // Cycle adds up the waits made after a send, so takeAnswer judges by their sum.
    cycle.send(frame);
    for (int i = 0; i < wait.parts; ++i)
        cycle.wait(wait.ms);
    if (wait.waited)
        wait.waited();
    return RegisterReply::of(cycle.takeAnswer(frame));
}

} // namespace tq
