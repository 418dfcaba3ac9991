#pragma once

#include "core/link/Waiter.h"

#include <QList>

#include <functional>

namespace tq {

// The one place that knows whether the link is busy and what runs on it:
// the command that holds the port, the commands waiting in line, a request
// cycle waiting for its reply, a download, a block write, a processing run.
//
// The window stays live while a request waits for its reply, so a click can
// come in the middle of another command: it is never dropped and never sent
// into the other command's exchange, but waits in line and runs, in click
// order, as soon as the port is free.
class CommandGate
{
public:
    // What runs, besides the command that holds the port. Several may run at
    // once: a record read inside the timed download, a cycle inside either.
    enum class Activity : unsigned {
        Cycle = 1u << 0,          // a request cycle, with its waits for replies
        PageDownload = 1u << 1,   // from the first page to the last
        RecordDownload = 1u << 2, // the timed one, from its start to its end, across ticks
        RecordRead = 1u << 3,     // a record of a record step waits for its reply
        BlockWrite = 1u << 4,     // a clock block, from its first register to its coil
        Processing = 1u << 5,     // processing or an export fills its table
    };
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

    bool running(Activity activity) const { return m_running & unsigned(activity); }
    void begin(Activity activity) { m_running |= unsigned(activity); }
    void end(Activity activity) { m_running &= ~unsigned(activity); }

    // Marks an activity for as long as it lives.
    class Mark
    {
    public:
        Mark(CommandGate &gate, Activity activity) : m_gate(gate), m_activity(activity)
        {
            gate.begin(activity);
        }
        ~Mark() { m_gate.end(m_activity); }
        Mark(const Mark &) = delete;
        Mark &operator=(const Mark &) = delete;

    private:
        CommandGate &m_gate;
        Activity m_activity;
    };

    // The download that runs, from its start to its end, also between the
    // ticks of the timed one, when the port is free.
    Download download() const;
    // Nothing holds the port, nothing waits in line and nothing runs.
    bool idle() const { return !m_held && m_line.isEmpty() && m_running == 0; }

private:
    void execute(const std::function<void()> &command);
    void runLine();

    const Waiter &m_waiter;
    bool m_held = false;
    QList<std::function<void()>> m_line;
    unsigned m_running = 0;
};

} // namespace tq
