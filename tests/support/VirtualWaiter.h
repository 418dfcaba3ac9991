#pragma once

#include "core/link/Waiter.h"

#include <QList>
#include <functional>
#include <optional>

// A wait on a virtual clock: time jumps ahead at once, after pending events
// have been processed once, as the program's wait does. onWait runs inside
// every wait, before the time advances, like an event that arrives while a
// request waits for its reply (a second click, a timer tick).
class VirtualWaiter final : public tq::Waiter
{
public:
    void delayMs(qint32 ms) override;
    // Time jumps to the end of the wait, or to the next arrival on the line
    // when nextArrival names one before it.
    void waitForBytes(qint32 ms) override;
    void wake() override {}
    qint64 nowMs() const override { return m_now; }
    void stop() override { m_stopped = true; }
    bool stopped() const override { return m_stopped; }
    int depth() const override { return m_depth; }

    void advance(qint64 ms) { m_now += ms; }
    // A program started again on the same line after the last one closed.
    void restart() { m_stopped = false; }

    std::function<void(qint64 now, qint32 ms)> onWait;
    QList<qint32> waits; // every fixed wait asked for, in order
    // When the next bytes after now arrive on the line, if any do.
    std::function<std::optional<qint64>(qint64 now)> nextArrival;

private:
    qint64 m_now = 1000;
    int m_depth = 0;
    bool m_stopped = false;
};
