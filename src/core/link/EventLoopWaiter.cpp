#include "core/link/EventLoopWaiter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace tq {

EventLoopWaiter::EventLoopWaiter()
{
    m_clock.start();
}

qint64 EventLoopWaiter::nowMs() const
{
    return m_clock.elapsed();
}

void EventLoopWaiter::delayMs(qint32 ms)
{
    if (m_stopped)
        return;
    QEventLoop loop;
    m_loops.append(&loop);
    // QElapsedTimer is monotonic, so a wrap of a tick counter cannot shorten
    // or stretch the wait.
    const qint64 start = m_clock.elapsed();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (!m_stopped) {
        const qint64 left = qint64(ms) - (m_clock.elapsed() - start);
        if (left <= 0)
            break;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(qMin<qint64>(left, 24 * 3600 * 1000)));
        loop.exec();
    }
    m_loops.removeOne(&loop);
}

void EventLoopWaiter::waitForBytes(qint32 ms)
{
    if (m_stopped)
        return;
    // Bytes that came before the wait began end it at once, after pending
    // events have had their turn.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (std::exchange(m_woken, false) || ms <= 0 || m_stopped)
        return;
    QEventLoop loop;
    m_loops.append(&loop);
    QEventLoop *outer = std::exchange(m_byteWait, &loop);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
    m_byteWait = outer;
    m_woken = false;
    m_loops.removeOne(&loop);
}

void EventLoopWaiter::wake()
{
    m_woken = true;
    if (m_byteWait)
        m_byteWait->quit();
}

void EventLoopWaiter::stop()
{
    m_stopped = true;
    for (QEventLoop *loop : std::as_const(m_loops))
        loop->quit();
}

} // namespace tq
