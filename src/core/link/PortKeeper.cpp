#include "core/link/PortKeeper.h"

#include "core/link/CommandGate.h"
#include "core/link/SerialLine.h"

#include <utility>

namespace tq {

PortKeeper::PortKeeper(SerialLine &line, CommandGate &gate, QObject *parent)
    : QObject(parent), m_line(line), m_gate(gate)
{
    // The system reports the loss from inside the port's own notification:
    // the port is closed once that has returned. A port may close itself
    // right after telling, so what it was at is taken now.
    m_line.setLossHandler([this](const QString &why) {
        m_reported = Loss{m_line.deviceInUse(), why};
        QMetaObject::invokeMethod(
            this, [this] { takeReport(); }, Qt::QueuedConnection);
    });
    // A coarse timer: a beat every two seconds costs nothing while the
    // program waits.
    m_timer.setTimerType(Qt::CoarseTimer);
    m_timer.setInterval(kRetryMs);
    connect(&m_timer, &QTimer::timeout, this, &PortKeeper::tick);
    m_timer.start();
}

PortKeeper::~PortKeeper()
{
    m_line.setLossHandler({});
}

void PortKeeper::lose(const QString &why)
{
    if (m_waiting || !m_line.isOpen())
        return;
    waitFor(Loss{m_line.deviceInUse(), why});
}

void PortKeeper::takeReport()
{
    // None when the operator closed the port or stopped meanwhile.
    const std::optional<Loss> loss = std::exchange(m_reported, std::nullopt);
    if (!loss || m_waiting)
        return;
    waitFor(*loss);
}

void PortKeeper::waitFor(const Loss &loss)
{
    m_lostDevice = loss.device;
    m_lostWhy = loss.why;
    m_tries = 0;
    m_waiting = true;
    m_line.close();
    // The first try comes one whole beat after the loss.
    m_timer.start();
    emit wentAway();
}

void PortKeeper::tick()
{
    // Never under a request that waits for its reply: the next beat will do.
    if (m_gate.running(CommandGate::Activity::Cycle))
        return;
    m_gate.runIfFree([this] { tickNow(); });
}

void PortKeeper::tickNow()
{
    if (!m_waiting) {
        QString why;
        if (m_line.isOpen() && m_line.deviceGone(&why))
            lose(why);
        return;
    }
    ++m_tries;
    // open() resolves "COMn" again, through the port map as it is now.
    if (!m_line.isOpen() && !m_line.open())
        return;
    m_waiting = false;
    emit cameBack();
}

void PortKeeper::stopWaiting()
{
    m_reported.reset();
    if (!m_waiting)
        return;
    m_waiting = false;
    emit gaveUp();
}

} // namespace tq
