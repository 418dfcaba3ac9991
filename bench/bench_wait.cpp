// How the millisecond wait behaves in the program: the processor time the
// program uses while request cycles wait for their replies, and how far each
// wait overshoots its length.
#include "core/link/EventLoopWaiter.h"
#include "core/link/Frame.h"
#include "core/link/RequestCycle.h"
#include "core/link/SerialLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// An open line with nobody on it: the cycle waits its full length.
struct QuietLine final : tq::SerialLine {
    bool setCommPort(int) override { return true; }
    int commPort() const override { return 1; }
    bool setSettings(const QString &) override { return true; }
    QString settings() const override { return QStringLiteral("9600,N,8,1"); }
    bool isOpen() const override { return true; }
    bool open() override { return true; }
    void close() override {}
    QString errorString() const override { return {}; }
    void discardInput() override {}
    void discardOutput() override {}
    void write(const QByteArray &) override {}
    QByteArray readAll() override { return {}; }
};

struct Display final : tq::LinkDisplay {
    void setCommandText(const QString &) override {}
    void setStateText(const QString &) override {}
    void showLamp(tq::Lamp) override {}
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    tq::EventLoopWaiter waiter;
    QuietLine line;
    Display display;
    tq::RequestCycle link(line, waiter, display);
    link.setStation(2);

    // A window's worth of background events: a 100 ms timer keeps ticking.
    QTimer background;
    background.start(100);

    const int cycles = 15;
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    for (int i = 0; i < cycles; ++i)
        link.exchange(tq::frame::read(2, 3, 0x20, 1), 200);
    const double cpu = cpuSeconds() - cpu0;
    const double seconds = wall.elapsed() / 1000.0;
    std::printf("request cycles waiting: %d x 200 ms, wall %.2f s, processor %.4f s = %.2f %% of "
                "one core (goal < 1 %%)\n",
                cycles, seconds, cpu, 100.0 * cpu / seconds);

    for (int ms : {0, 1, 10, 100, 300, 500}) {
        std::vector<double> over;
        const int runs = ms >= 300 ? 6 : 20;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            waiter.delayMs(ms);
            over.push_back(t.nsecsElapsed() / 1e6 - ms);
        }
        std::sort(over.begin(), over.end());
        std::printf("DelayMs(%3d): overshoot median %.2f ms, max %.2f ms over %d waits (goal: "
                    "median < 5 ms)\n",
                    ms, over[over.size() / 2], over.back(), runs);
    }
    return 0;
}
