/*
 * Turns SIGINT and SIGTERM into a plain call on the event loop. The handler only writes a byte
 * into a socket pair; the notifier at the other end wakes the loop, which sets the flag and runs
 * the callback outside signal context. The pair is global because a signal handler is given no
 * object to work on.
 */
#include "cli/Interrupt.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tq::cli {

namespace {
int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}
} // namespace

Interrupt::Interrupt(std::function<void()> onSignalSeen) : m_onSignal(std::move(onSignalSeen))
{
    // The pair is made once and stays open, so a later Interrupt uses it again.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return; // without the pipe the signals keep their default action
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        // Takes up to 16 waiting bytes at once, so signals in quick succession may give a single
        // callback.
        [[maybe_unused]] const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
        m_happened = true;
        if (m_onSignal)
            m_onSignal();
    });
    struct sigaction action {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

Interrupt::~Interrupt()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

} // namespace tq::cli
