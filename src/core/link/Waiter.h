#pragma once

#include <QtGlobal>

namespace tq {

// The millisecond wait of the request cycle. The program's wait keeps the
// window live; the tests' wait runs on a virtual clock.
class Waiter
{
public:
    virtual ~Waiter() = default;

    // Waits ms milliseconds while pending events are processed (at least
    // once, even for 0). Returns at once once stop() has been called.
    virtual void delayMs(qint32 ms) = 0;

    // Waits at most ms, and less when wake() is called meanwhile: bytes
    // arrived on the line. Pending events are processed as by delayMs.
    virtual void waitForBytes(qint32 ms) = 0;
    // Ends the innermost waitForBytes now.
    virtual void wake() = 0;

    // Milliseconds on this waiter's clock.
    virtual qint64 nowMs() const = 0;

    // Ends every running wait and makes later waits return at once: the
    // program is closing. Loops that wait test stopped() to end early.
    virtual void stop() = 0;
    virtual bool stopped() const = 0;

    // Number of waits running now (nested waits count each).
    virtual int depth() const = 0;
};

} // namespace tq
