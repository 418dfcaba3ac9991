#pragma once

#include "core/history/HistoryTypes.h"
#include "core/history/HistoryUrl.h"
#include "core/history/SqlDialect.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

namespace tq::history {

// The history: every record downloaded from a logger's memory, every live
// reading and the events beside them, in an SQLite file or a PostgreSQL
// database (one schema, one code). Nothing stored is ever changed or
// deleted. Every write is one transaction and one batch, whose SHA-256
// covers its rows and the batch before; verify() walks that chain.
//
// Every call that can fail returns nothing (or false) and sets *error to a
// message naming the database and the cause; a failed write leaves nothing
// of itself behind.
class HistoryStore : public QObject
{
    Q_OBJECT
public:
    struct Options {
        int busyTimeoutMs = 5000; // how long a write waits for another program's to end
        int liveFlushMs = 1000;   // live readings are committed at most this often
    };
    // Thinned curves have at most this many buckets, a few points each.
    static constexpr int kDefaultBuckets = 1000;

    explicit HistoryStore(QObject *parent = nullptr);
    explicit HistoryStore(Options options, QObject *parent = nullptr);
    // Commits the live readings still held; call close() to learn whether
    // that worked.
    ~HistoryStore() override;

    // Opens (an SQLite file: creates) the database and brings its tables to
    // this program's version.
    bool open(const HistoryUrl &url, QString *error);
    bool isOpen() const { return !m_connection.isEmpty(); }
    const HistoryUrl &url() const { return m_url; }
    // Commits the live readings still held, then closes.
    bool close(QString *error = nullptr);

    // The logger of that name, made (port and address as given) when there
    // is none yet; a new logger is an event in the chain.
    std::optional<Logger> findOrCreateLogger(const QString &name, const QString &port, int address,
                                             const QString &user, QString *error);
    // The logger of that name; nothing with *error empty when there is none.
    std::optional<Logger> findLogger(const QString &name, QString *error);
    // Every logger, by name, without counting its readings.
    std::optional<QList<Logger>> loggers(QString *error);
    // The operator's new name for a logger, kept as an event.
    bool renameLogger(qint64 logger, const QString &name, const QString &user, QString *error);

    // Stores the records that are new to the history, as one batch: a record
    // whose logger and stamped time are stored already is a duplicate when
    // its bytes are the same, and a conflict, kept beside the others, when
    // they differ. A record the logger could not have sent refuses the call.
    std::optional<DownloadResult> addDownload(qint64 logger, const QList<MemoryRecord> &records,
                                              QString *error);

    // Holds a live reading of a logger findOrCreateLogger() gave; what is
    // held is committed as one batch within liveFlushMs, on flushLive() and
    // on close. A failure of the timed commit is signalled, and the readings
    // are kept for the next one.
    void addLive(qint64 logger, const LiveReading &reading);
    bool flushLive(QString *error);
    int heldLive() const { return int(m_held.size()); }

    bool addEvent(const Event &event, QString *error);
    // The events from..to (instants, both included) in the order they were
    // stored: of one logger, or of all and those of none when logger is
    // empty; of the kinds named, or of every kind when kinds is empty.
    std::optional<QList<Event>> events(std::optional<qint64> logger, const QStringList &kinds,
                                       const QDateTime &from, const QDateTime &to, QString *error);

    // The readings of a logger from..to (both included) in its local time,
    // in time order (memory before live at one time, conflicts in their
    // order).
    std::optional<QList<Reading>> query(qint64 logger, const QDateTime &from, const QDateTime &to,
                                        Source source, QString *error);
    // The same readings handed on one at a time, in the same order, to take:
    // however many there are, only the live readings of the range are held
    // at once (to put them in local time order). False, with *error, when
    // they cannot be read; take may have had some of them by then.
    using ReadingSink = std::function<void(const Reading &)>;
    bool eachReading(qint64 logger, const QDateTime &from, const QDateTime &to, Source source,
                     const ReadingSink &take, QString *error);
    // The first and the last time of those readings (both invalid when
    // there are none), without reading the ones between.
    std::optional<ReadingSpan> span(qint64 logger, const QDateTime &from, const QDateTime &to,
                                    Source source, QString *error);
    // How many of those readings there are and how many days they cover,
    // counted by the database: the readings themselves are not read.
    std::optional<RangeCount> count(qint64 logger, const QDateTime &from, const QDateTime &to,
                                    Source source, QString *error);
    // The same readings thinned for drawing (CurveThinning), every one of
    // them looked at.
    std::optional<ThinnedCurves> thinned(qint64 logger, const QDateTime &from, const QDateTime &to,
                                         Source source, int buckets, QString *error);
    // Where the readings of a logger from..to (by default its memory
    // records) stand in the chain.
    std::optional<ChainPosition> chainPosition(qint64 logger, const QDateTime &from,
                                               const QDateTime &to, QString *error,
                                               Source source = Source::Memory);
    // Every logger, with its first and last reading and their count.
    std::optional<QList<LoggerSummary>> list(QString *error);
    // The stamped times of a logger that hold more than one record, each
    // with all its records.
    std::optional<QList<Conflict>> conflicts(qint64 logger, QString *error);

    std::optional<VerifyResult> verify(QString *error);

    // A consistent copy of an SQLite history, while it is in use, as a new
    // file: an existing one is never replaced. A PostgreSQL history is
    // copied with pg_dump, which the message names.
    bool backup(const QString &file, QString *error);

signals:
    void liveWriteFailed(const QString &message);

private:
    struct HeldLive {
        qint64 logger;
        qint64 utcMs;
        int offsetSeconds;
        bool replied;
        Words words;
    };

    bool requireOpen(QString *error) const;
    bool requireRange(const QDateTime &from, const QDateTime &to, QString *error) const;
    std::optional<QList<Reading>> liveReadings(qint64 logger, const QDateTime &from,
                                               const QDateTime &to, QString *error);
    void flushOnTimer();

    Options m_options;
    HistoryUrl m_url;
    SqlDialect m_dialect{HistoryUrl::Engine::Sqlite};
    QString m_connection;
    QList<HeldLive> m_held;
    QTimer m_flushTimer;
};

} // namespace tq::history
