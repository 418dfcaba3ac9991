// A port that leaves and comes back, again and again: the simulator ends
// (its pseudo-terminal goes, as a USB adapter pulled out) and a new one
// starts under the same COM number. The port keeper must find it each time
// within its retry beat, cost next to nothing while it waits, and hold no
// more descriptors or memory after a hundred rounds than after the first.
#include "SimProcess.h"

#include "core/link/CommandGate.h"
#include "core/link/Crc16.h"
#include "core/link/EventLoopWaiter.h"
#include "core/link/Frame.h"
#include "core/link/PortKeeper.h"
#include "core/link/PortMap.h"
#include "core/link/QtSerialLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace tq;

namespace {

constexpr int kDefaultRounds = 100;
constexpr qint64 kAwayMs = 2500; // the port stays gone for more than one retry beat
constexpr qint64 kReturnGoalMs = 3000;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size());
}

qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Runs the event loop until done() holds or ms passed; false on the time.
template <typename Done> bool waitUntil(EventLoopWaiter &waiter, qint64 ms, Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        waiter.delayMs(20);
    }
    return true;
}

// One read of the device address, to show the port that came back works.
bool answers(QtSerialLine &line, EventLoopWaiter &waiter)
{
    line.discardInput();
    line.write(frame::read(2, 3, 0x21, 1));
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    while (reply.size() < 7 && t.elapsed() < 1000) {
        waiter.waitForBytes(100);
        reply += line.readAll();
    }
    return reply.size() == 7 && crcMatches(reply);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TQ_SIM"))
        qputenv("TQ_SIM", QDir(QCoreApplication::applicationDirPath())
                              .filePath(QStringLiteral("tq8860m-sim"))
                              .toLocal8Bit());
    const int rounds = qEnvironmentVariableIsSet("TQ_BENCH_ROUNDS")
                           ? qEnvironmentVariableIntValue("TQ_BENCH_ROUNDS")
                           : kDefaultRounds;

    // While no simulator runs, COM1 names a device that is not there, as
    // the path of an adapter that was pulled out: without a line of its own
    // COM1 would be the machine's first serial port.
    QTemporaryDir folder;
    {
        QFile map(QDir(folder.path()).filePath(PortMap::kFileName));
        if (!folder.isValid() || !map.open(QIODevice::WriteOnly) ||
            map.write("COM1=/dev/tq-unplugged\n") < 0) {
            std::printf("no program folder for the benchmark\n");
            return 1;
        }
    }
    SimProcess sim({"--records", "0"}, folder.path());
    if (!sim.start()) {
        std::printf("the simulator did not start: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    QtSerialLine line(sim.folder());
    line.setCommPort(sim.comPort());
    EventLoopWaiter waiter;
    line.setArrivalHandler([&waiter] { waiter.wake(); });
    if (!line.open()) {
        std::printf("%s\n", qPrintable(line.errorString()));
        return 1;
    }
    if (!answers(line, waiter)) {
        std::printf("the simulator does not answer at %s\n", qPrintable(sim.devicePath()));
        return 1;
    }
    CommandGate gate(waiter);
    PortKeeper keeper(line, gate);

    std::printf("port leave-and-return benchmark: %d rounds, the port gone %lld ms each\n", rounds,
                kAwayMs);
    int fdsAfterFirst = -1;
    qint64 kibAfterFirst = -1;
    qint64 slowestMs = 0, totalMs = 0;
    double waitingCpu = 0, waitingWallMs = 0;
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        if (!sim.stop() || !waitUntil(waiter, PortKeeper::kRetryMs + 1000,
                                      [&keeper] { return keeper.waiting(); })) {
            std::printf("  round %d: the port's going was not noticed\n", round + 1);
            ++failed;
            break;
        }
        // The processor while nothing can be done but wait.
        const double cpu0 = cpuSeconds();
        QElapsedTimer away;
        away.start();
        waiter.delayMs(int(kAwayMs));
        waitingCpu += cpuSeconds() - cpu0;
        waitingWallMs += double(away.elapsed());

        if (!sim.start()) {
            std::printf("  round %d: the simulator did not start: %s\n", round + 1,
                        qPrintable(sim.errorString()));
            ++failed;
            break;
        }
        QElapsedTimer back;
        back.start();
        const bool returned = waitUntil(waiter, 10000, [&keeper] { return !keeper.waiting(); });
        const qint64 ms = back.elapsed();
        if (!returned || !answers(line, waiter)) {
            std::printf(
                "  round %d: the port %s\n", round + 1,
                returned ? "came back but the logger did not answer"
                         : qPrintable(
                               QStringLiteral("did not come back (%1 tries)").arg(keeper.tries())));
            ++failed;
            continue;
        }
        slowestMs = std::max(slowestMs, ms);
        totalMs += ms;
        if (round == 0) {
            fdsAfterFirst = openDescriptors();
            kibAfterFirst = residentKiB();
        }
    }
    const int fdsAtEnd = openDescriptors();
    const qint64 kibAtEnd = residentKiB();
    const int done = rounds - failed;
    std::printf("  returns: mean %.0f ms, slowest %lld ms (goal each within %lld ms)\n",
                done > 0 ? double(totalMs) / done : 0.0, slowestMs, kReturnGoalMs);
    std::printf("  processor while waiting: %.2f %% of one core (goal below 1 %%)\n",
                waitingWallMs > 0 ? 100.0 * waitingCpu * 1000.0 / waitingWallMs : 0.0);
    std::printf("  descriptors after the first round %d, at the end %d (goal the same)\n",
                fdsAfterFirst, fdsAtEnd);
    std::printf("  resident memory after the first round %lld KiB, at the end %lld KiB"
                " (goal the same, within allocator noise)\n",
                kibAfterFirst, kibAtEnd);
    return failed == 0 ? 0 : 1;
}
