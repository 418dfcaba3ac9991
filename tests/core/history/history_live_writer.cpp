// A live cycle writing into the history until it is killed: a reading every
// 50 ms, each reported on the standard output ("index utc-ms") once
// addLive() has taken it. The test kills it with SIGKILL at some moment and
// looks at what the history kept.
// usage: history_live_writer URL LOGGER-NAME
#include "core/history/HistoryStore.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace tq::history;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: history_live_writer URL LOGGER-NAME\n");
        return 2;
    }
    QString why;
    const auto url = HistoryUrl::parse(args.at(1), QString(), &why);
    HistoryStore store;
    std::optional<Logger> logger;
    if (!url || !store.open(*url, &why) ||
        !(logger = store.findOrCreateLogger(args.at(2), QStringLiteral("COM1"), 1,
                                            QStringLiteral("test"), &why))) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    QObject::connect(&store, &HistoryStore::liveWriteFailed, [](const QString &message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    int index = 0;
    QTimer cycle;
    cycle.setTimerType(Qt::PreciseTimer);
    QObject::connect(&cycle, &QTimer::timeout, [&] {
        LiveReading r;
        r.time = QDateTime::currentDateTime();
        r.words[0] = quint16(index % 60000);
        store.addLive(logger->id, r);
        std::printf("%d %lld\n", index++, r.time.toMSecsSinceEpoch());
        std::fflush(stdout);
    });
    cycle.start(50);
    return app.exec();
}
