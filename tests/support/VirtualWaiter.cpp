#include "VirtualWaiter.h"

#include <QCoreApplication>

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
