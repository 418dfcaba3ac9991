#pragma once

#include "core/link/Waiter.h"

#include <QList>

#include <functional>

namespace tq {

// The one place that knows whether a command holds the port and which
// download runs. The window stays live while a request waits for its reply,
// so a click can come in the middle of another command: it is never dropped
// and never sent into the other command's exchange, but waits in line and
// runs, in click order, as soon as the port is free.
class CommandGate
{
public:
    enum class Download { None, Pages, Records };

    explicit CommandGate(const Waiter &waiter) : m_waiter(waiter) {}

    // Runs command now when nothing holds the port, then whatever waits in
    // line; otherwise puts it in line. Nothing once the program is closing.
    void run(std::function<void()> command);
    // Runs command now when nothing holds the port; false otherwise. For
    // timer ticks, which may skip a beat.
    bool runIfFree(const std::function<void()> &command);
    // For a command that holds the port over many requests (a download):
    // lets the commands in line run now, between two of its requests.
    void letWaitingRun();

    bool held() const { return m_held; }
    qsizetype waiting() const { return m_line.size(); }

    // The download that runs, from its start to its end, also between the
    // ticks of the timed one, when the port is free.
    Download download() const { return m_download; }
    void setDownload(Download d) { m_download = d; }

private:
    void execute(const std::function<void()> &command);
    void runLine();

    const Waiter &m_waiter;
    bool m_held = false;
    QList<std::function<void()>> m_line;
    Download m_download = Download::None;
};

} // namespace tq
