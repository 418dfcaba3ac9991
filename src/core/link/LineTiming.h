#pragma once

#include <QtGlobal>

namespace tq {

// How long bytes take on a serial line, and how long an exchange may last
// when it ends on its reply instead of a fixed wait. A byte is 10 bits on
// the wire: start bit, 8 data bits, stop bit.
struct LineTiming {
    qint32 baud = 9600;
    // What the logger may take to start its answer, on top of the wire.
    qint64 answerMarginMs = 100;

    // The bytes' time on the wire, rounded up to whole milliseconds.
    static qint64 wireMs(qint64 bytes, qint32 baud)
    {
        return baud > 0 ? (bytes * 10 * 1000 + baud - 1) / baud : 0;
    }

    // How long the line stays quiet before bytes that came are taken as all
    // there is. The frame gap of the protocol is 3.5 characters; USB adapters
    // and pseudo-terminals hand bytes over in bursts some 1-16 ms apart, so
    // the gap is never taken shorter than kMinGapMs.
    static constexpr qint64 kMinGapMs = 50;
    qint64 gapMs() const { return qMax(wireMs(4, baud), kMinGapMs); }

    // The longest an exchange may take: request and reply on the wire, and
    // the margin.
    qint64 timeoutMs(qint64 requestBytes, qint64 replyBytes) const
    {
        return wireMs(requestBytes + replyBytes, baud) + answerMarginMs;
    }
};

} // namespace tq
