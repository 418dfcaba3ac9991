// The unattended monitor's cost: one logger at a 1 s cycle, and a site of
// 50 simulated loggers on 10 TCP servers (5 a line) at a 10 s cycle. Prints
// the cycle time, the processor use of the monitor and the history rows it
// stores a second.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

QString program(const char *name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(name));
}

void put(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// A program folder with the account demo / demo1234.
void prepare(const QTemporaryDir &dir)
{
    put(dir, "comm.set", "1,9600\r\n");
    put(dir, "ModSet.set", "1,2,10,1\r\n");
    put(dir, "login.set", "\"demo\",\"demo1234\"\r\n");
    put(dir, "password", "demo1234\n");
}

// A simulator; its first line names where it answers.
std::unique_ptr<QProcess> startSim(const QStringList &args, QString *where)
{
    auto p = std::make_unique<QProcess>();
    p->start(program("tq8860m-sim"), args);
    if (!p->waitForReadyRead(10000))
        return nullptr;
    *where = QString::fromUtf8(p->readLine()).trimmed();
    return p;
}

// Processor time of a process so far, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after ")".
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

struct Figures {
    double cpuPercent = 0;
    qint64 cycles = 0;
    qint64 meanMs = 0;
    qint64 longestMs = 0;
    qint64 rows = 0;
    double seconds = 0;
    double totalSeconds = 0; // from the start to SIGTERM
    QString err;
};

// Runs monitor for runS seconds after a settling cycle, then SIGTERM.
Figures runMonitor(const QTemporaryDir &dir, const QStringList &args, int runS)
{
    Figures f;
    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::SeparateChannels);
    monitor.start(program("tq8860m-cli"),
                  QStringList{"monitor"} + args +
                      QStringList{"--folder", dir.path(), "--user", "demo", "--password-file",
                                  dir.filePath("password")});
    monitor.waitForStarted();
    QElapsedTimer total;
    total.start();
    QThread::sleep(2); // the account check and the first connections
    const double cpu0 = cpuSeconds(monitor.processId());
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(runS);
    const double cpu1 = cpuSeconds(monitor.processId());
    f.seconds = wall.elapsed() / 1000.0;
    f.cpuPercent = 100.0 * (cpu1 - cpu0) / f.seconds;
    f.totalSeconds = total.elapsed() / 1000.0;
    ::kill(pid_t(monitor.processId()), SIGTERM);
    monitor.waitForFinished(60000);
    f.err = QString::fromUtf8(monitor.readAllStandardError());
    const auto m =
        QRegularExpression(QStringLiteral("(\\d+) 个周期，平均 (\\d+) 毫秒，最长 (\\d+) 毫秒"))
            .match(f.err);
    if (m.hasMatch()) {
        f.cycles = m.captured(1).toLongLong();
        f.meanMs = m.captured(2).toLongLong();
        f.longestMs = m.captured(3).toLongLong();
    }
    QProcess list;
    list.start(program("tq8860m-cli"),
               {"history", "list", "--format", "csv", "--folder", dir.path()});
    list.waitForFinished(30000);
    const QStringList rows =
        QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < rows.size(); ++i)
        f.rows += rows.at(i).section(u',', 6, 6).toLongLong();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    {
        QTemporaryDir dir;
        prepare(dir);
        QString where;
        auto sim = startSim({"--tcp", "0", "--pace", "9600"}, &where);
        if (!sim) {
            std::fprintf(stderr, "the simulator did not start\n");
            return 1;
        }
        const Figures f = runMonitor(dir, {"--every", "1", "--port", where}, 30);
        std::printf("monitor, 1 logger, 1 s cycle: %.2f %% of a core over %.0f s (goal <= 1 %%), "
                    "cycle mean %lld ms, longest %lld ms, %lld readings stored\n",
                    f.cpuPercent, f.seconds, static_cast<long long>(f.meanMs),
                    static_cast<long long>(f.longestMs), static_cast<long long>(f.rows));
        sim->terminate();
        sim->waitForFinished(3000);
    }

    {
        constexpr int kLines = 10;
        constexpr int kPerLine = 5;
        QTemporaryDir dir;
        prepare(dir);
        std::vector<std::unique_ptr<QProcess>> sims;
        QByteArray loggers("# name,port,address\n");
        for (int line = 0; line < kLines; ++line) {
            QString where;
            auto sim = startSim({"--tcp", "0", "--pace", "9600", "--addresses",
                                 QStringLiteral("1-%1").arg(kPerLine), "--seed",
                                 QString::number(line + 1)},
                                &where);
            if (!sim) {
                std::fprintf(stderr, "a simulator did not start\n");
                return 1;
            }
            for (int a = 1; a <= kPerLine; ++a)
                loggers +=
                    QStringLiteral("L%1-%2,%3,%2\n").arg(line + 1).arg(a).arg(where).toUtf8();
            sims.push_back(std::move(sim));
        }
        put(dir, "loggers.set", loggers);
        const Figures f = runMonitor(dir, {"--every", "10"}, 40);
        // A line's wire time: per logger the request (8 bytes), the
        // simulator's answer delay (20 ms) and the reply (25 bytes) at 9600
        // baud, 10 bits a byte.
        const double wireMs = kPerLine * ((8 + 25) * 10 * 1000.0 / 9600 + 20);
        const qint64 expected = f.cycles * kLines * kPerLine;
        std::printf("monitor, %d loggers on %d TCP servers, 10 s cycle: %lld cycles, cycle mean "
                    "%lld ms, longest %lld ms (a line's wire time %.0f ms, goal <= %.0f ms), "
                    "%.2f %% of a core (goal <= 5 %%), %lld history rows = %.1f rows/s, "
                    "every logger read every cycle: %s\n",
                    kLines * kPerLine, kLines, static_cast<long long>(f.cycles),
                    static_cast<long long>(f.meanMs), static_cast<long long>(f.longestMs), wireMs,
                    1.2 * wireMs, f.cpuPercent, static_cast<long long>(f.rows),
                    f.rows / f.totalSeconds, f.rows == expected ? "yes" : "NO");
        for (auto &sim : sims) {
            sim->terminate();
            sim->waitForFinished(3000);
        }
    }
    return 0;
}
