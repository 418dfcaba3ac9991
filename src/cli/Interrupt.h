#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tq::cli {

// SIGINT and SIGTERM end a command between two requests rather than in the
// middle of one: the signal only wakes the event loop, and the command
// stops its waits and loops there, so the port, the trace and the files it
// writes are left in order.
class Interrupt
{
public:
    explicit Interrupt(std::function<void()> onSignal);
    ~Interrupt();
    Interrupt(const Interrupt &) = delete;
    Interrupt &operator=(const Interrupt &) = delete;

    bool happened() const { return m_happened; }

private:
    std::function<void()> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_happened = false;
};

} // namespace tq::cli
