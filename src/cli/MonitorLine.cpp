/*
 * Reads the loggers of one port in turn, once per cycle asked for, and reports by signals. begin
 * makes the link the other calls need; runCycle then emits a reading for each station until
 * stopped, and cycleDone at the end. A closed port is tried again at the start of a cycle, unless
 * the keeper is already waiting for it. stop holds for good, and finish releases the link and ends
 * the thread.
 */
#include "cli/MonitorLine.h"

#include "core/link/LineTiming.h"
#include "core/live/LiveValues.h"

#include <QThread>

namespace tq::cli {

MonitorLine::MonitorLine(const ProgramFolder &folder, Setup setup)
    : m_folder(folder), m_setup(std::move(setup))
{}

MonitorLine::~MonitorLine() = default;

bool MonitorLine::tryOpen()
{
    if (!m_link)
        return false;
    const Result r = m_link->open(m_setup.port, m_setup.baud, m_setup.netMarginMs);
    m_opened = r.ok();
    // Only changes are told: of five failed tries in a row the first gives a note, and the next
    // success gives one more and rearms the failure note. A first try that succeeds says nothing.
    if (!m_opened && !m_openFailureTold) {
        // Told once; the port is tried again every cycle.
        m_openFailureTold = true;
        emit note(QStringLiteral("%1：%2，每个周期再试").arg(m_setup.port.text(), r.cause));
    } else if (m_opened && m_openFailureTold) {
        m_openFailureTold = false;
        emit note(QStringLiteral("%1 已连接").arg(m_setup.port.text()));
    }
    return m_opened;
}

Read MonitorLine::readLive(quint8 station)
{
    LineTiming timing;
    timing.baud = m_setup.baud;
    return m_link->read({station, 0x03, 0, m_setup.values}, ReplyWait::untilAnswered(timing));
}

void MonitorLine::begin()
{
    m_link = std::make_unique<LoggerLink>(m_folder, m_state, nullptr);
    PortKeeper &keeper = m_link->keeper();
    connect(&keeper, &PortKeeper::wentAway, this, [this] {
        emit note(QStringLiteral("串口 %1已断开，每 2 秒重新连接…")
                      .arg(m_link->portAndDevice(m_link->keeper().lostDevice())));
    });
    connect(&keeper, &PortKeeper::cameBack, this, [this] {
        emit note(QStringLiteral("串口 %1已重新连接")
                      .arg(m_link->portAndDevice(m_link->context().line.deviceInUse())));
    });
    // Connecting waits with the line's event loop running: a cycle asked
    // for meanwhile runs once the port is there.
    m_opening = true;
    tryOpen();
    m_opening = false;
    if (m_cyclePending) {
        m_cyclePending = false;
        runCycle();
    }
}

void MonitorLine::runCycle()
{
    // A flag, not a count: three requests while the port is opening still give one cycle from
    // begin.
    if (m_opening) {
        m_cyclePending = true;
        return;
    }
    if (!m_link || m_stopped) {
        emit cycleDone();
        return;
    }
    m_busy = true;
    if (!m_opened && !m_link->keeper().waiting())
        tryOpen();
    for (int slot = 0; slot < m_setup.stations.size() && !m_link->stopped(); ++slot) {
        const QDateTime at = QDateTime::currentDateTime();
        if (!m_opened || m_link->keeper().waiting()) {
            emit reading(slot, at, LineOutcome::PortGone, {});
            continue;
        }
        const Read r = readLive(m_setup.stations.at(slot));
        // A read cut short by stop says nothing about the logger, so it is dropped, not told as no
        // reply.
        if (m_link->stopped())
            break;
        QList<quint16> words;
        LineOutcome outcome = LineOutcome::NoReply;
        switch (r.kind) {
        case Read::Kind::Answered:
            outcome = LineOutcome::Reply;
            // A word the reply lacks becomes kNoReading, so an answered list has m_setup.values
            // entries and each keeps its position; the other outcomes carry an empty list.
            for (int i = 0; i < m_setup.values; ++i)
                words.append(r.word(i).value_or(live::kNoReading));
            break;
        case Read::Kind::NotSent:
            outcome = LineOutcome::PortGone;
            break;
        default:
            break;
        }
        emit reading(slot, at, outcome, words);
    }
    // Cleared before finish, which returns early while the flag is set.
    m_busy = false;
    emit cycleDone();
    if (m_finishing)
        finish();
}

void MonitorLine::stop()
{
    m_stopped = true;
    if (m_link)
        m_link->stop();
}

void MonitorLine::finish()
{
    m_finishing = true;
    if (m_busy)
        return; // at the end of the cycle
    if (m_link) {
        m_link->keeper().stopWaiting();
        m_link.reset();
    }
    QThread::currentThread()->quit();
}

} // namespace tq::cli
