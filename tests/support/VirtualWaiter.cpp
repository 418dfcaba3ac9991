/*
 * Moves a virtual clock instead of sleeping; once stopped, waits return at once and take no time.
 */
#include "VirtualWaiter.h"

#include <QCoreApplication>

void VirtualWaiter::waitForBytes(qint32 ms)
{
    if (m_stopped)
        return;
    ++m_depth;
    QCoreApplication::processEvents();
    if (onWait)
        onWait(m_now, ms);
    // At 1000, a wait of 100 with bytes due at 1030 ends at 1030, not 1100.
    qint64 until = m_now + qMax(ms, 0);
    if (nextArrival) {
        if (const auto at = nextArrival(m_now); at && *at < until)
            until = qMax(*at, m_now);
    }
    m_now = until;
    --m_depth;
}

void VirtualWaiter::delayMs(qint32 ms)
{
    if (m_stopped)
        return;
    waits.append(ms);
    ++m_depth;
    QCoreApplication::processEvents();
    if (onWait)
        onWait(m_now, ms);
    m_now += qMax(ms, 0);
    --m_depth;
}
