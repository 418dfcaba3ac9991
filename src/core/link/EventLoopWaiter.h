#pragma once

#include "core/link/Waiter.h"

#include <QElapsedTimer>
#include <QList>

class QEventLoop;

namespace tq {

// Waits on a timer inside a local event loop: the window stays live and the
// processor sleeps until the timer or an event wakes it.
class EventLoopWaiter final : public Waiter
{
public:
    EventLoopWaiter();
    void delayMs(qint32 ms) override;
    void waitForBytes(qint32 ms) override;
    void wake() override;
    qint64 nowMs() const override;
    void stop() override;
    bool stopped() const override { return m_stopped; }
    int depth() const override { return int(m_loops.size()); }

private:
    QElapsedTimer m_clock;
    QList<QEventLoop *> m_loops;
    QEventLoop *m_byteWait = nullptr; // the innermost waitForBytes
    bool m_woken = false;
    bool m_stopped = false;
};

} // namespace tq
