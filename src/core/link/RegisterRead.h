#pragma once

#include "core/link/LineTiming.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <optional>

namespace tq {

class Cycle;
struct Reception;

// A read of count registers from first: holding registers (function 3) or
// input registers (function 4) of the logger at station.
struct RegisterRequest {
    quint8 station = 0;
    quint8 function = 0x03;
    quint16 first = 0;
    quint16 count = 1;
    QByteArray frame() const;
};

// What came of a read: the frame that answers it, or why there is none.
struct RegisterReply {
    enum class Failure {
        None,    // frame answers the request
        NoReply, // nothing came
        Refused, // the logger's exception reply (in frame)
        Damaged, // bytes came, but no frame among them answers the request
    };
    Failure failure = Failure::NoReply;
    QByteArray frame;    // the answer, or the exception reply
    QByteArray received; // every byte that came
    bool ok() const { return failure == Failure::None; }
    // Register k of the answer, high byte first; nothing without an answer.
    std::optional<quint16> word(int k) const;
    // Every register of the answer; empty without one.
    QList<quint16> values() const;

    static RegisterReply of(const Reception &reception);
};

// How a read waits for its reply: a fixed wait, or with timing only as long as
// the reply needs (see Cycle::awaitRead).
struct ReplyWait {
    qint32 ms = 0;
    // The fixed wait is made of so many waits of ms, one after another.
    int parts = 1;
    // Runs after the fixed wait, before the reply is taken.
    std::function<void()> waited;
    const LineTiming *timing = nullptr;

    static ReplyWait fixed(qint32 ms) { return {ms, 1, {}, nullptr}; }
    static ReplyWait untilAnswered(const LineTiming &timing) { return {0, 1, {}, &timing}; }
};

// One register read in a cycle that is prepared: the request goes out, its
// reply is waited for and judged. Showing the reply is the caller's.
RegisterReply readRegisters(Cycle &cycle, const RegisterRequest &request, const ReplyWait &wait);

} // namespace tq
