// tq8860m-sim: a TQ8860M logger on a pseudo-terminal (see --help).

#include "PortMapEntry.h"
#include "SimOptions.h"
#include "SimServer.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace tq::sim;

int main(int argc, char *argv[])
{
    // Signals arrive through a descriptor in the poll loop, so that the
    // port map entry is removed on every ordinary way out.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // whoever read our first line may be gone

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tq8860m-sim"));

    SimOptions options;
    QString error;
    if (!parseOptions(QCoreApplication::arguments(), &options, &error)) {
        std::fprintf(stderr, "tq8860m-sim: %s (see --help)\n", qPrintable(error));
        return 2;
    }

    const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::perror("tq8860m-sim: signalfd");
        return 1;
    }

    SimServer server(options);
    if (!server.open(&error)) {
        std::fprintf(stderr, "tq8860m-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::unique_ptr<PortMapEntry> entry;
    if (options.com > 0) {
        entry = std::make_unique<PortMapEntry>(options.folder, options.com, server.devicePath());
        if (!entry->write(&error)) {
            std::fprintf(stderr, "tq8860m-sim: %s\n", qPrintable(error));
            return 1;
        }
    }

    std::printf("%s\n", qPrintable(server.devicePath()));
    std::fflush(stdout);

    const int code = server.run(signalFd);
    entry.reset();
    ::close(signalFd);
    return code;
}
