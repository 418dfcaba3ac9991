/*
 * Commands run on the stack of whoever calls, and the call that held the port empties the line
 * once its own command returns.
 */
#include "core/link/CommandGate.h"

namespace tq {

void CommandGate::execute(const std::function<void()> &command)
{
    // Under letWaitingRun the port is already held, so only the outermost call may release it.
    const bool outer = !m_held;
    m_held = true;
    command();
    if (outer)
        m_held = false;
}

void CommandGate::runLine()
{
    // Taken out before it runs, so a nested runLine cannot run it twice.
    while (!m_line.isEmpty() && !m_waiter.stopped())
        execute(m_line.takeFirst());
    if (m_waiter.stopped())
        m_line.clear();
}

void CommandGate::run(std::function<void()> command)
{
    if (m_waiter.stopped())
        return;
    if (m_held) {
        m_line.append(std::move(command));
        return;
    }
    execute(command);
    runLine();
}

bool CommandGate::runIfFree(const std::function<void()> &command)
{
    if (m_held || m_waiter.stopped())
        return false;
    execute(command);
    runLine();
    return true;
}

void CommandGate::letWaitingRun()
{
    runLine();
}

CommandGate::Download CommandGate::download() const
{
    if (running(Activity::PageDownload))
        return Download::Pages;
    if (running(Activity::RecordDownload))
        return Download::Records;
    return Download::None;
}

} // namespace tq
