/*
 * Keeps loggers, their memory records, live readings and events in an SQLite or PostgreSQL
 * database and reads them back by time. Writes go through a BatchWriter: begin(), describe() with
 * a header, rows given to the table and to the digest alike, then finish(). Live readings are
 * first held in m_held and written together by flushLive(), from a timer, ahead of other writes
 * and on close. Reads of readings compare wall time, since memory records carry the logger's local
 * time and live readings UTC with an offset. open() must succeed first; m_connection names the Qt
 * connection that the methods look up.
 */
#include "core/history/HistoryStore.h"

#include "core/files/FileWriting.h"
#include "core/history/BatchWriter.h"
#include "core/history/ChainVerifier.h"
#include "core/history/CurveThinning.h"
#include "core/history/HistoryErrors.h"
#include "core/history/HistorySchema.h"
#include "core/history/MultiRowInsert.h"
#include "core/history/RecordBytes.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace tq::history {

namespace {
using recordbytes::stampedSeconds;
using recordbytes::stampedTime;

// No computer's clock is further than this from UTC.
constexpr qint64 kMaxOffsetMs = 18 * 3600 * 1000;
// Records of one download further apart than this are looked up apart, so
// that a record from years ago does not make the lookup read the years
// between.
constexpr qint64 kLookupGapSeconds = 24 * 3600;

// Number of the last connection opened in the whole process. Qt keeps connections in one global
// list by name, so two stores must not use the same one, whatever thread they are opened from.
std::atomic<int> g_connections{0};

// A NULL that still carries its type, for a column that may be empty such as event.logger.
QVariant nullInt()
{
    return QVariant(QMetaType(QMetaType::LongLong));
}

QVariant nullBytes()
{
    return QVariant(QMetaType(QMetaType::QByteArray));
}

// A logger's local time, whatever the Qt::TimeSpec of t, as milliseconds of the
// same wall time taken as UTC.
qint64 wallMs(const QDateTime &t)
{
    // 08:00 at UTC+8 becomes the number of 08:00 UTC, which compares directly with utc_ms +
    // offset_s * 1000 of a live reading.
    return QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch();
}

// The stamped seconds from..to covers: whole seconds at or after from, at
// or before to.
std::pair<qint64, qint64> stampedRange(const QDateTime &from, const QDateTime &to)
{
    // From 10:00:00.500 to 10:00:05.900 gives the seconds 10:00:01 to 10:00:05: the start moves
    // up, as a record of 10:00:00 lies before it.
    qint64 first = stampedSeconds(from);
    if (from.time().msec() > 0)
        ++first;
    return {first, stampedSeconds(to)};
}

// Prepares, binds by position and runs one statement; values must follow the order of the question
// marks. On failure *error is written, so it must not be null. Forward-only is set before the
// statement runs, which spares Qt from caching rows while a long result is read; callers can go
// through the rows once, with next().
bool exec(QSqlQuery &q, const QString &sql, const QVariantList &values, QSqlError *error)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        *error = q.lastError();
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    return true;
}

// The return value says whether the question could be answered, *exists what the answer is. On
// failure *exists is left untouched, so callers look at the return value first.
bool loggerExists(QSqlDatabase db, qint64 id, QSqlError *error, bool *exists)
{
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT 1 FROM logger WHERE id = ?"), {id}, error))
        return false;
    *exists = q.next();
    return true;
}

// An empty text is stored as one, not as NULL.
QString notNull(const QString &s)
{
    // Qt binds a null QString as SQL NULL, which the NOT NULL columns of event refuse.
    return s.isNull() ? QStringLiteral("") : s;
}

QString jsonText(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// One event row and the digest's line for it.
bool insertEvent(QSqlDatabase db, BatchWriter &w, const Event &e, QSqlError *error)
{
    // The instant is kept in UTC with the offset beside it, so that events() can give the time
    // back as the clock showed it. seq is 0 because an event has a batch to itself.
    const qint64 utcMs = e.time.toMSecsSinceEpoch();
    const int offset = e.time.offsetFromUtc();
    QSqlQuery q(db);
    if (!exec(q,
              QStringLiteral("INSERT INTO event (batch, seq, utc_ms, offset_s, logger, user_name, "
                             "kind, payload) VALUES (?, 0, ?, ?, ?, ?, ?, ?)"),
              {w.id(), utcMs, offset, e.logger ? QVariant(*e.logger) : nullInt(), notNull(e.user),
               notNull(e.kind), notNull(e.payload)},
              error))
        return false;
    w.digest().addEvent(0, utcMs, offset, e.logger, e.user, e.kind, e.payload);
    return true;
}

// The row count must match the single row insertEvent() writes. The logger and the stamped range
// are not set, as the event row names its own logger.
BatchDigest::Header eventHeader()
{
    BatchDigest::Header h;
    h.kind = BatchDigest::kEvent;
    h.createdMs = QDateTime::currentMSecsSinceEpoch();
    h.rows = 1;
    return h;
}

// Reads the memory records of a logger, whole seconds first..last, in
// order, handing on each one's stamped seconds, conflict number and words.
using MemoryRow = std::function<void(qint64 stamped, int conflict, const Words &words)>;
// Both readers below run this one text, so columns and sorting are the same on either path.
// eachReading() depends on the sorting, as it merges by time.
const char kEachMemory[] = "SELECT stamped, conflict, words FROM memory_record WHERE logger = ? "
                           "AND stamped BETWEEN ? AND ? ORDER BY stamped, conflict";

// The SQLite connection under db; none for another engine. Debian's QSQLITE
// driver links the system's libsqlite3, the one this program links.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    // The driver hands its connection out as a QVariant that holds a sqlite3*. The type name is
    // checked before the cast, because the handle of another engine would be read as a wrong
    // pointer. The handle still belongs to the driver: it must not be closed here and is good
    // while the connection is open.
    if (!db.driver() || db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// eachMemory() on SQLite, stepping the statement itself: through Qt SQL each
// row becomes a row of QVariants first, which took more than half of the
// time a year of records took to read.
bool eachMemorySqlite(sqlite3 *h, qint64 logger, qint64 first, qint64 last, const MemoryRow &take,
                      QSqlError *error)
{
    // Shapes the failure like one from Qt SQL, with SQLite's number as the native code, so that
    // errors::causeOf() finds the cause the same way on this path.
    const auto failed = [&](int code) {
        *error =
            QSqlError(QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite3_errmsg(h)),
                      QSqlError::StatementError, QString::number(code));
        return false;
    };
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(h, kEachMemory, -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return failed(rc);
    // Taken over right after the prepare, so that the statement is finalized on every way out. One
    // left behind would keep sqlite3_close() from closing the connection.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(st, sqlite3_finalize);
    // SQLite counts parameters from 1 but result columns, as read below, from 0.
    sqlite3_bind_int64(st, 1, logger);
    sqlite3_bind_int64(st, 2, first);
    sqlite3_bind_int64(st, 3, last);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // The pointer is good until the next step, so the words are decoded before it. SQLite
        // gives a null pointer for NULL and for an empty blob; the size is then taken as 0.
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(st, 2));
        const int size = sqlite3_column_bytes(st, 2);
        take(sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1),
             recordbytes::wordsFromBytes(QByteArrayView(bytes, bytes ? size : 0)));
    }
    // The loop ends on any code but SQLITE_ROW: SQLITE_DONE is the regular end, everything else a
    // failure.
    return rc == SQLITE_DONE || failed(sqlite3_extended_errcode(h) & 0xFF);
}

// Reads over SQLite's own interface where its handle can be had, and over Qt SQL otherwise. A
// failure can come after some rows were handed on, so a caller that gets false must not treat what
// it gathered as complete.
bool eachMemory(QSqlDatabase db, qint64 logger, qint64 first, qint64 last, const MemoryRow &take,
                QSqlError *error)
{
    if (sqlite3 *h = sqliteHandle(db))
        return eachMemorySqlite(h, logger, first, last, take, error);
    QSqlQuery q(db);
    if (!exec(q, QLatin1String(kEachMemory), {logger, first, last}, error))
        return false;
    while (q.next())
        take(q.value(0).toLongLong(), q.value(1).toInt(),
             recordbytes::wordsFromBytes(q.value(2).toByteArray()));
    if (q.lastError().isValid()) {
        *error = q.lastError();
        return false;
    }
    return true;
}

// Reads a single number, such as a max() or the first row of a sorted lookup. No row and NULL,
// which max() gives over no rows, both become -1. Callers take a negative number as "none", so it
// suits columns whose values start at 0 or above.
bool bound(QSqlDatabase db, const QString &sql, const QVariantList &values, qint64 *value,
           QSqlError *error)
{
    QSqlQuery q(db);
    if (!exec(q, sql, values, error))
        return false;
    *value = q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : -1;
    return true;
}
} // namespace

HistoryStore::HistoryStore(QObject *parent) : HistoryStore(Options{}, parent) {}

// The timer fires once per start: addLive() starts it when it is not running, and flushOnTimer()
// starts it again after a failed write.
HistoryStore::HistoryStore(Options options, QObject *parent) : QObject(parent), m_options(options)
{
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(m_options.liveFlushMs);
    // A coarse timer may fire early: never a commit sooner than promised.
    m_flushTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_flushTimer, &QTimer::timeout, this, &HistoryStore::flushOnTimer);
}

// A failure to write the held readings cannot be told from here; an owner who must know of it
// calls close() first and looks at its result.
HistoryStore::~HistoryStore()
{
    close();
}

bool HistoryStore::requireOpen(QString *error) const
{
    if (isOpen())
        return true;
    if (error)
        *error = QStringLiteral("历史数据库没有打开");
    return false;
}

// The common check of the reads over a range. A from later than to is let through and finds
// nothing, as BETWEEN then matches no row; events() has its own check and refuses it.
bool HistoryStore::requireRange(const QDateTime &from, const QDateTime &to, QString *error) const
{
    if (!requireOpen(error))
        return false;
    if (from.isValid() && to.isValid())
        return true;
    if (error)
        *error = QStringLiteral("时间范围无效：起止时间都要给出");
    return false;
}

// Opens a connection under a new name, runs the session's setup and then the migration; a failed
// step skips those after it. A database already open is closed first, even if the new one then
// cannot be opened. m_connection is set at the very end, once the database is at the program's
// version, so a failed open leaves no connection behind.
bool HistoryStore::open(const HistoryUrl &url, QString *error)
{
    close();
    m_url = url;
    m_dialect = SqlDialect(url.engine());
    const QString name = QStringLiteral("tq_history_%1").arg(++g_connections);
    QString failure;
    {
        // The enclosing block ends the life of db and its query before removeDatabase() below. Qt
        // warns about a connection that is removed while still in use, and queries left on it stop
        // working.
        QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.driver(), name);
        if (!db.isValid()) {
            failure = QStringLiteral("Qt 的数据库驱动 %1 不可用（Debian 上由 %2 提供）")
                          .arg(m_dialect.driver(), m_dialect.isSqlite()
                                                       ? QStringLiteral("libqt6sql6-sqlite")
                                                       : QStringLiteral("libqt6sql6-psql"));
        } else {
            if (m_dialect.isSqlite()) {
                db.setDatabaseName(url.filePath());
            } else {
                db.setHostName(url.host());
                db.setPort(url.port());
                db.setUserName(url.user());
                db.setDatabaseName(url.databaseName());
            }
            db.setConnectOptions(m_dialect.connectOptions(m_options.busyTimeoutMs));
            QSqlError e;
            QString problem;
            if (!db.open()) {
                e = db.lastError();
            } else {
                QSqlQuery q(db);
                for (const QString &s : m_dialect.sessionSetup()) {
                    if (!q.exec(s)) {
                        e = q.lastError();
                        break;
                    }
                }
                if (!e.isValid())
                    schema::migrate(db, m_dialect, &e, &problem);
            }
            // e holds a failure of the database; problem holds one that migrate() words itself,
            // for a database made by a newer program, and e is then invalid.
            if (e.isValid())
                failure = errors::causeOf(e, url.engine());
            else if (!problem.isEmpty())
                failure = problem;
            if (!failure.isEmpty())
                db.close();
        }
    }
    if (!failure.isEmpty()) {
        QSqlDatabase::removeDatabase(name);
        if (error)
            *error = errors::openFailed(url, failure);
        return false;
    }
    m_connection = name;
    return true;
}

// The held readings are written while the connection is still there; then it is closed and
// removed. If that write fails the readings are dropped, since they would otherwise go into
// whichever database is opened next, so the result and *error are what tells of the loss. A store
// that is not open gives true at once.
bool HistoryStore::close(QString *error)
{
    if (!isOpen())
        return true;
    QString why;
    const bool flushed = flushLive(&why);
    m_flushTimer.stop();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
    if (!flushed) {
        m_held.clear();
        if (error)
            *error = why;
    }
    return flushed;
}

// nullopt has two meanings, told apart by *error: it is cleared first and stays empty when the
// read worked but no logger has this name. findOrCreateLogger() relies on that and passes a text
// of its own.
std::optional<Logger> HistoryStore::findLogger(const QString &name, QString *error)
{
    if (error)
        error->clear();
    if (!requireOpen(error))
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QSqlError e;
    if (!exec(q, QStringLiteral("SELECT id, name, port, address FROM logger WHERE name = ?"),
              {name}, &e)) {
        if (error)
            *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return Logger{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                  q.value(3).toInt()};
}

// Looks the name up without a write first, so a known logger costs one read; it comes back with
// the port and address stored, not those passed. A new logger gets its row and an event within one
// batch, so that neither is there without the other.
std::optional<Logger> HistoryStore::findOrCreateLogger(const QString &name, const QString &port,
                                                       int address, const QString &user,
                                                       QString *error)
{
    QString why;
    if (auto found = findLogger(name, &why))
        return found;
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    if (name.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("记录仪的名称不能为空");
        return std::nullopt;
    }
    QString ignored;
    // The held readings came before this write and get their batch first. This has to happen ahead
    // of begin(), as flushLive() begins a batch of its own on the same connection. Should it fail,
    // the readings stay in m_held and this write goes on without them.
    flushLive(&ignored);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError e;
    BatchWriter w(db, m_dialect);
    const auto fail = [&]() -> std::optional<Logger> {
        if (error)
            *error = errors::writeFailed(m_url, errors::causeOf(e, m_url.engine()));
        return std::nullopt;
    };
    if (!w.begin(&e))
        return fail();
    // Another program may have made it meanwhile.
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT id, port, address FROM logger WHERE name = ?"), {name}, &e))
        return fail();
    if (q.next())
        return Logger{q.value(0).toLongLong(), name, q.value(1).toString(), q.value(2).toInt()};
    qint64 id = 0;
    if (!bound(db, QStringLiteral("SELECT max(id) FROM logger"), {}, &id, &e))
        return fail();
    // bound() gives -1 for an empty table, so the first logger gets 1; with 7 as the highest id
    // the next is 8.
    id = qMax<qint64>(id, 0) + 1;
    if (!exec(q, QStringLiteral("INSERT INTO logger (id, name, port, address) VALUES (?, ?, ?, ?)"),
              {id, name, port, address}, &e))
        return fail();
    Event ev{QDateTime::currentDateTime(), id, user, kEventLoggerAdded,
             jsonText({{QStringLiteral("name"), name},
                       {QStringLiteral("port"), port},
                       {QStringLiteral("address"), address}})};
    w.describe(eventHeader());
    if (!insertEvent(db, w, ev, &e) || !w.finish(&e))
        return fail();
    return Logger{id, name, port, address};
}

std::optional<QList<Logger>> HistoryStore::loggers(QString *error)
{
    if (!requireOpen(error))
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QSqlError e;
    if (!exec(q, QStringLiteral("SELECT id, name, port, address FROM logger ORDER BY name"), {},
              &e)) {
        if (error)
            *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
        return std::nullopt;
    }
    QList<Logger> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toInt()});
    return out;
}

// The checks run after begin(), on the connection that then writes. Giving a logger the name it
// has is a success without an event or a batch. A name that another logger has is refused ahead of
// the UPDATE, as the UNIQUE column would otherwise answer with the database's own error. The event
// keeps the old and the new name.
bool HistoryStore::renameLogger(qint64 logger, const QString &name, const QString &user,
                                QString *error)
{
    if (!requireOpen(error))
        return false;
    if (name.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("记录仪的名称不能为空");
        return false;
    }
    QString ignored;
    flushLive(&ignored);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError e;
    BatchWriter w(db, m_dialect);
    const auto fail = [&] {
        if (error)
            *error = errors::writeFailed(m_url, errors::causeOf(e, m_url.engine()));
        return false;
    };
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!w.begin(&e))
        return fail();
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT name FROM logger WHERE id = ?"), {logger}, &e))
        return fail();
    if (!q.next())
        return refuse(QStringLiteral("历史中没有编号为 %1 的记录仪").arg(logger));
    // Copied out now, because q is used again for the statements that follow.
    const QString old = q.value(0).toString();
    if (old == name)
        return true;
    if (!exec(q, QStringLiteral("SELECT 1 FROM logger WHERE name = ?"), {name}, &e))
        return fail();
    if (q.next())
        return refuse(QStringLiteral("名称“%1”已属于另一台记录仪").arg(name));
    if (!exec(q, QStringLiteral("UPDATE logger SET name = ? WHERE id = ?"), {name, logger}, &e))
        return fail();
    Event ev{QDateTime::currentDateTime(), logger, user, kEventLoggerRenamed,
             jsonText({{QStringLiteral("from"), old}, {QStringLiteral("to"), name}})};
    w.describe(eventHeader());
    if (!insertEvent(db, w, ev, &e) || !w.finish(&e))
        return fail();
    return true;
}

// Adds what the history does not yet have of a download. A record whose bytes cannot be taken
// refuses the whole call before anything is written. The records are sorted by time, compared with
// those kept, and the new ones written as one batch. The same words at the same time count as a
// duplicate; other words at that time are added under the next conflict number, and the earlier
// ones stay as they are.
std::optional<DownloadResult>
HistoryStore::addDownload(qint64 logger, const QList<MemoryRecord> &records, QString *error)
{
    if (!requireOpen(error))
        return std::nullopt;
    struct Row {
        qint64 stamped;
        qsizetype order;
        Words words;
        int conflict = 0;
    };
    QList<Row> rows;
    rows.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        QString why;
        qint64 seconds = 0;
        const auto words =
            recordbytes::wordsOf(records.at(i).raw, records.at(i).stamped, &seconds, &why);
        if (!words) {
            if (error)
                *error = QStringLiteral("第 %1 条记录不能存入历史：%2").arg(i + 1).arg(why);
            return std::nullopt;
        }
        rows.append({seconds, i, *words});
    }
    // Records of the same second keep the order of the download, which decides the conflict
    // numbers they get.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.stamped != b.stamped ? a.stamped < b.stamped : a.order < b.order;
    });

    QString ignored;
    flushLive(&ignored);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError e;
    const auto fail = [&]() -> std::optional<DownloadResult> {
        if (error)
            *error = errors::writeFailed(m_url, errors::causeOf(e, m_url.engine()));
        return std::nullopt;
    };
    BatchWriter w(db, m_dialect);
    if (!w.begin(&e))
        return fail();
    bool exists = false;
    if (!loggerExists(db, logger, &e, &exists))
        return fail();
    if (!exists) {
        if (error)
            *error = QStringLiteral("历史中没有编号为 %1 的记录仪").arg(logger);
        return std::nullopt;
    }

    // What the history holds at these times, in order, looked up a stretch
    // of nearby records at a time.
    QList<std::pair<qint64, Words>> kept;
    QSqlQuery q(db);
    // Stamped seconds 0, 3600 and 200000 make two lookups: 3600 is within kLookupGapSeconds
    // (86400) of 0, while 200000 is 196400 after 3600 and starts a stretch of its own. The
    // stretches rise and do not overlap, so kept is in time order without sorting, as the walk
    // below needs.
    for (qsizetype start = 0; start < rows.size();) {
        qsizetype end = start + 1;
        while (end < rows.size() &&
               rows.at(end).stamped - rows.at(end - 1).stamped <= kLookupGapSeconds)
            ++end;
        if (!exec(q,
                  QStringLiteral("SELECT stamped, words FROM memory_record WHERE logger = ? "
                                 "AND stamped BETWEEN ? AND ? ORDER BY stamped, conflict"),
                  {logger, rows.at(start).stamped, rows.at(end - 1).stamped}, &e))
            return fail();
        while (q.next())
            kept.append(
                {q.value(0).toLongLong(), recordbytes::wordsFromBytes(q.value(1).toByteArray())});
        start = end;
    }

    // Both lists in time order: walk them side by side. At each time the
    // versions are those kept and those this call adds.
    DownloadResult result;
    QList<Row> added;
    QList<Words> versions;
    qsizetype k = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Row &r = rows[i];
        // At a new time the versions start from those in the database. With A kept and A, B, B
        // downloaded for one second, A is a duplicate, B is added as conflict 1 and joins the
        // versions, and so the second B is a duplicate too.
        if (i == 0 || rows.at(i - 1).stamped != r.stamped) {
            versions.clear();
            while (k < kept.size() && kept.at(k).first < r.stamped)
                ++k;
            for (; k < kept.size() && kept.at(k).first == r.stamped; ++k)
                versions.append(kept.at(k).second);
        }
        if (versions.contains(r.words)) {
            ++result.duplicates;
            continue;
        }
        // The versions of a time are numbered from 0 without gaps, so their count is the next free
        // number. A number above 0 means that the time already had other words, and the time is
        // reported.
        r.conflict = int(versions.size());
        if (r.conflict > 0)
            result.conflicts.append(stampedTime(r.stamped));
        versions.append(r.words);
        added.append(r);
    }
    if (added.isEmpty())
        return result; // nothing new: no batch

    // describe() takes the header and returns the digest the rows go into, so it comes before the
    // rows. added is in time order, and its ends give the range of the batch; records skipped as
    // duplicates do not widen it.
    BatchDigest::Header h;
    h.kind = BatchDigest::kMemory;
    h.createdMs = QDateTime::currentMSecsSinceEpoch();
    h.logger = logger;
    h.firstStamped = added.constFirst().stamped;
    h.lastStamped = added.constLast().stamped;
    h.rows = added.size();
    BatchDigest &digest = w.describe(h);
    MultiRowInsert insert(db, m_dialect, QStringLiteral("memory_record"),
                          {{QStringLiteral("logger")},
                           {QStringLiteral("stamped")},
                           {QStringLiteral("conflict")},
                           {QStringLiteral("batch")},
                           {QStringLiteral("words"), true}});
    // Table and digest get the same bytes in the same order. The values in add() follow the column
    // list above, so a change to one needs the same change to the other.
    for (const Row &r : std::as_const(added)) {
        const QByteArray words = recordbytes::wordBytes(r.words);
        if (!insert.add({logger, r.stamped, r.conflict, w.id(), words}, &e))
            return fail();
        digest.addMemory(r.stamped, r.conflict, words);
    }
    // The insert must be complete before w.finish() closes the batch.
    if (!insert.finish(&e) || !w.finish(&e))
        return fail();
    result.added = int(added.size());
    result.batch = w.id();
    return result;
}

// Nothing is written here, and the logger is not checked. A running timer is left alone:
// restarting it with each reading would put the write off for as long as readings keep coming,
// whereas this way the first one held waits about liveFlushMs.
void HistoryStore::addLive(qint64 logger, const LiveReading &reading)
{
    m_held.append({logger, reading.time.toMSecsSinceEpoch(), reading.time.offsetFromUtc(),
                   reading.replied, reading.words});
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void HistoryStore::flushOnTimer()
{
    QString why;
    // No caller waits for a result here, so a failure goes out as a signal.
    if (!flushLive(&why)) {
        emit liveWriteFailed(why);
        m_flushTimer.start(); // the readings are still held: try again
    }
}

// Writes the held readings of all loggers as one batch, which is why its header names no logger.
// m_held is cleared only after finish() has succeeded, so a failure before that leaves the
// readings for another try. With nothing held it succeeds even when no database is open.
bool HistoryStore::flushLive(QString *error)
{
    if (m_held.isEmpty())
        return true;
    if (!requireOpen(error))
        return false;
    m_flushTimer.stop();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError e;
    BatchWriter w(db, m_dialect);
    const auto fail = [&] {
        if (error)
            *error = errors::writeFailed(m_url, errors::causeOf(e, m_url.engine()));
        return false;
    };
    if (!w.begin(&e))
        return fail();
    BatchDigest::Header h;
    h.kind = BatchDigest::kLive;
    h.createdMs = QDateTime::currentMSecsSinceEpoch();
    h.rows = m_held.size();
    BatchDigest &digest = w.describe(h);
    MultiRowInsert insert(db, m_dialect, QStringLiteral("live_reading"),
                          {{QStringLiteral("batch")},
                           {QStringLiteral("seq")},
                           {QStringLiteral("logger")},
                           {QStringLiteral("utc_ms")},
                           {QStringLiteral("offset_s")},
                           {QStringLiteral("words"), true}});
    for (qsizetype seq = 0; seq < m_held.size(); ++seq) {
        const HeldLive &l = m_held.at(seq);
        // A read without a reply is NULL in the table and empty bytes in the digest.
        // liveReadings() and count() tell it by that NULL, so words without values must not be
        // stored in its place.
        const QByteArray words = l.replied ? recordbytes::wordBytes(l.words) : QByteArray();
        if (!insert.add({w.id(), seq, l.logger, l.utcMs, l.offsetSeconds,
                         l.replied ? QVariant(words) : nullBytes()},
                        &e))
            return fail();
        digest.addLive(seq, l.logger, l.utcMs, l.offsetSeconds, words);
    }
    if (!insert.finish(&e) || !w.finish(&e))
        return fail();
    m_held.clear();
    return true;
}

// What can be checked without the database is checked first, the logger only after begin(). The
// payload is parsed just to see that it is JSON and is stored as the text given; an empty one is
// allowed.
bool HistoryStore::addEvent(const Event &event, QString *error)
{
    if (!requireOpen(error))
        return false;
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("事件不能存入历史：%1").arg(why);
        return false;
    };
    if (!event.time.isValid())
        return refuse(QStringLiteral("时间无效"));
    if (event.kind.isEmpty())
        return refuse(QStringLiteral("没有种类"));
    if (!event.payload.isEmpty()) {
        QJsonParseError parse;
        QJsonDocument::fromJson(event.payload.toUtf8(), &parse);
        if (parse.error != QJsonParseError::NoError)
            return refuse(QStringLiteral("附带的数据不是 JSON（%1）").arg(parse.errorString()));
    }
    QString ignored;
    flushLive(&ignored);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError e;
    BatchWriter w(db, m_dialect);
    const auto fail = [&] {
        if (error)
            *error = errors::writeFailed(m_url, errors::causeOf(e, m_url.engine()));
        return false;
    };
    if (!w.begin(&e))
        return fail();
    if (event.logger) {
        bool exists = false;
        if (!loggerExists(db, *event.logger, &e, &exists))
            return fail();
        if (!exists)
            return refuse(QStringLiteral("历史中没有编号为 %1 的记录仪").arg(*event.logger));
    }
    w.describe(eventHeader());
    if (!insertEvent(db, w, event, &e) || !w.finish(&e))
        return fail();
    return true;
}

// The statement grows with the filters given, and values must be appended in the order of their
// question marks: the range, the logger, then the kinds. Two kinds give " AND kind IN (?,?)", so
// the texts themselves stay out of the SQL. Events come in the order of their batches, which can
// differ from the order of their times when a computer's clock was set back.
std::optional<QList<Event>> HistoryStore::events(std::optional<qint64> logger,
                                                 const QStringList &kinds, const QDateTime &from,
                                                 const QDateTime &to, QString *error)
{
    if (!requireOpen(error))
        return std::nullopt;
    if (!from.isValid() || !to.isValid() || from > to) {
        if (error)
            *error = QStringLiteral("时间范围无效");
        return std::nullopt;
    }
    QString sql = QStringLiteral("SELECT utc_ms, offset_s, logger, user_name, kind, payload "
                                 "FROM event WHERE utc_ms BETWEEN ? AND ?");
    QVariantList values{from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch()};
    if (logger) {
        sql += QStringLiteral(" AND logger = ?");
        values.append(*logger);
    }
    if (!kinds.isEmpty()) {
        QStringList marks;
        for (const QString &k : kinds) {
            marks.append(QStringLiteral("?"));
            values.append(k);
        }
        sql += QStringLiteral(" AND kind IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
    sql += QStringLiteral(" ORDER BY batch, seq");
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    QSqlError e;
    if (!exec(q, sql, values, &e)) {
        if (error)
            *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
        return std::nullopt;
    }
    QList<Event> out;
    while (q.next()) {
        Event ev;
        // Puts the time back at the offset it was stored with, so that the hour shows as it did
        // then, even on a computer in another zone.
        ev.time = QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong(), Qt::UTC)
                      .toOffsetFromUtc(q.value(1).toInt());
        if (!q.value(2).isNull())
            ev.logger = q.value(2).toLongLong();
        ev.user = q.value(3).toString();
        ev.kind = q.value(4).toString();
        ev.payload = q.value(5).toString();
        out.append(ev);
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = errors::readFailed(m_url, errors::causeOf(q.lastError(), m_url.engine()));
        return std::nullopt;
    }
    return out;
}

// Expects an open store and a valid range, which eachReading() has checked. The range is wall time
// but the index is on utc_ms, so SQL fetches 18 hours more at either end and the loop keeps what
// fits. Asked for 07:00 to 09:00, a reading stored as 00:00 UTC of that day with an offset of
// 28800 lies in the wider window, gives 08:00 local and is kept.
std::optional<QList<Reading>> HistoryStore::liveReadings(qint64 logger, const QDateTime &from,
                                                         const QDateTime &to, QString *error)
{
    const qint64 fromMs = wallMs(from);
    const qint64 toMs = wallMs(to);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QSqlError e;
    if (!exec(q,
              QStringLiteral("SELECT utc_ms, offset_s, words FROM live_reading WHERE logger = ? "
                             "AND utc_ms BETWEEN ? AND ? ORDER BY utc_ms"),
              {logger, fromMs - kMaxOffsetMs, toMs + kMaxOffsetMs}, &e)) {
        if (error)
            *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
        return std::nullopt;
    }
    QList<Reading> out;
    Reading r;
    r.source = Source::Live;
    while (q.next()) {
        const qint64 local = q.value(0).toLongLong() + q.value(1).toLongLong() * 1000;
        if (local < fromMs || local > toMs)
            continue;
        // The wall time is carried as if it were UTC, the same form as in wallMs(), so that no
        // daylight saving rule of this computer shifts it.
        r.time = QDateTime::fromMSecsSinceEpoch(local, Qt::UTC);
        const QVariant words = q.value(2);
        r.replied = !words.isNull();
        r.words = r.replied ? recordbytes::wordsFromBytes(words.toByteArray()) : noReadings();
        out.append(r);
    }
    // The offset can change (daylight saving): local time need not follow UTC.
    std::stable_sort(out.begin(), out.end(),
                     [](const Reading &a, const Reading &b) { return a.time < b.time; });
    return out;
}

// Gathers what eachReading() hands on. After a failure the readings gathered so far are dropped,
// so a list that comes back is complete.
std::optional<QList<Reading>> HistoryStore::query(qint64 logger, const QDateTime &from,
                                                  const QDateTime &to, Source source,
                                                  QString *error)
{
    QList<Reading> out;
    if (!eachReading(
            logger, from, to, source, [&out](const Reading &r) { out.append(r); }, error))
        return std::nullopt;
    return out;
}

// Hands the readings on in time order without holding the memory records: the live readings are
// loaded and sorted first, then merged into the records as they come from the database. take gets
// a reference to a Reading that is filled again for the next record, so it must copy what it wants
// to keep. When the result is false, take may already have had some readings.
bool HistoryStore::eachReading(qint64 logger, const QDateTime &from, const QDateTime &to,
                               Source source, const ReadingSink &take, QString *error)
{
    if (!requireRange(from, to, error))
        return false;
    QList<Reading> live;
    if (source != Source::Memory) {
        auto l = liveReadings(logger, from, to, error);
        if (!l)
            return false;
        live = std::move(*l);
    }
    qsizetype next = 0; // the first live reading not yet handed on
    if (source != Source::Live) {
        const auto [first, last] = stampedRange(from, to);
        QSqlError e;
        Reading r;
        r.source = Source::Memory;
        const bool ok = eachMemory(
            QSqlDatabase::database(m_connection, false), logger, first, last,
            [&](qint64 stamped, int conflict, const Words &words) {
                r.time = stampedTime(stamped);
                r.conflict = conflict;
                r.words = words;
                // Live readings that are strictly earlier go first, so at an equal time the memory
                // record leads. Live 10:00 and 10:05 with memory 10:00 and 10:10 come out as
                // memory 10:00, live 10:00, live 10:05, memory 10:10.
                while (next < live.size() && live.at(next).time < r.time)
                    take(live.at(next++));
                take(r);
            },
            &e);
        if (!ok) {
            if (error)
                *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
            return false;
        }
    }
    // What is left is not earlier than the last memory record; without memory records in the
    // result it is the whole live list.
    while (next < live.size())
        take(live.at(next++));
    return true;
}

// Finds the first and last time in the range that has a reading, over the sources asked for. Both
// stay invalid when there is none, which is no failure. A live read that got no reply counts here
// too, as the words are not looked at.
std::optional<ReadingSpan> HistoryStore::span(qint64 logger, const QDateTime &from,
                                              const QDateTime &to, Source source, QString *error)
{
    if (!requireRange(from, to, error))
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError e;
    ReadingSpan span;
    const auto widen = [&span](const QDateTime &first, const QDateTime &last) {
        if (!span.first.isValid() || first < span.first)
            span.first = first;
        if (!span.last.isValid() || last > span.last)
            span.last = last;
    };
    if (source != Source::Live) {
        // Two lookups in the key, however many records lie between.
        const auto [first, last] = stampedRange(from, to);
        const QString edge =
            QStringLiteral("SELECT stamped FROM memory_record WHERE logger = ? "
                           "AND stamped BETWEEN ? AND ? ORDER BY stamped %1 LIMIT 1");
        qint64 firstStamped = -1, lastStamped = -1;
        if (!bound(db, edge.arg(QStringLiteral("ASC")), {logger, first, last}, &firstStamped, &e) ||
            !bound(db, edge.arg(QStringLiteral("DESC")), {logger, first, last}, &lastStamped, &e)) {
            if (error)
                *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
            return std::nullopt;
        }
        // One test is enough: both lookups cover the same rows, so either both find a record or
        // neither does.
        if (firstStamped >= 0)
            widen(stampedTime(firstStamped), stampedTime(lastStamped));
    }
    if (source != Source::Memory) {
        const qint64 fromMs = wallMs(from);
        const qint64 toMs = wallMs(to);
        QSqlQuery q(db);
        // The wider window on utc_ms lets the index narrow the rows down; the second BETWEEN then
        // decides by wall time, as the loop in liveReadings() does.
        if (!exec(q,
                  QStringLiteral("SELECT min(utc_ms + offset_s * 1000), max(utc_ms + offset_s * "
                                 "1000) FROM live_reading WHERE logger = ? AND utc_ms BETWEEN ? "
                                 "AND ? AND utc_ms + offset_s * 1000 BETWEEN ? AND ?"),
                  {logger, fromMs - kMaxOffsetMs, toMs + kMaxOffsetMs, fromMs, toMs}, &e)) {
            if (error)
                *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
            return std::nullopt;
        }
        if (q.next() && !q.value(0).isNull())
            widen(QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong(), Qt::UTC),
                  QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong(), Qt::UTC));
    }
    return span;
}

// Goes over the readings twice, as CurveThinning is given its two ends before the first reading:
// span() finds them, then eachReading() feeds it. A range without readings gives empty curves,
// while nullopt is kept for failures.
std::optional<ThinnedCurves> HistoryStore::thinned(qint64 logger, const QDateTime &from,
                                                   const QDateTime &to, Source source, int buckets,
                                                   QString *error)
{
    // The buckets span the readings there are, not the range asked for.
    const auto edges = span(logger, from, to, source, error);
    if (!edges)
        return std::nullopt;
    if (!edges->first.isValid())
        return ThinnedCurves{};
    CurveThinning thinning(edges->first, edges->last, buckets);
    if (!eachReading(
            logger, from, to, source, [&thinning](const Reading &r) { thinning.add(r); }, error))
        return std::nullopt;
    return thinning.result();
}

// Counts the readings, the live reads without a reply and the days that have a reading. Days of
// both sources go into one set, as days since 1970-01-01 in wall time, so a day with memory
// records and live readings counts once.
std::optional<RangeCount> HistoryStore::count(qint64 logger, const QDateTime &from,
                                              const QDateTime &to, Source source, QString *error)
{
    if (!requireRange(from, to, error))
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    QSqlError e;
    const auto fail = [&]() -> std::optional<RangeCount> {
        if (error)
            *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
        return std::nullopt;
    };
    RangeCount count;
    QSet<qint64> days; // days since 1970-01-01 with a reading
    if (source != Source::Live) {
        const auto [first, last] = stampedRange(from, to);
        if (!exec(q,
                  QStringLiteral("SELECT count(*) FROM memory_record WHERE logger = ? "
                                 "AND stamped BETWEEN ? AND ?"),
                  {logger, first, last}, &e))
            return fail();
        count.readings = q.next() ? q.value(0).toLongLong() : 0;
        // The days one key lookup each: the first record at or after the
        // start of a day, then the next day after it.
        constexpr qint64 kDay = 86400;
        // Stamped seconds have an origin of their own, stampedMs(0). This is its distance from
        // 1970 in days, which is added so that days of memory records and of live readings are the
        // same numbers.
        const qint64 epochDays = recordbytes::stampedMs(0) / 1000 / kDay;
        QSqlQuery next(db);
        next.setForwardOnly(true);
        if (!next.prepare(QStringLiteral("SELECT stamped FROM memory_record WHERE logger = ? "
                                         "AND stamped BETWEEN ? AND ? ORDER BY stamped LIMIT 1"))) {
            e = next.lastError();
            return fail();
        }
        // One lookup for each day with records, however many it holds. A record at second 90000 is
        // in day 1, so the next lookup starts at 172800, the first second of day 2; a stretch of
        // days without records is jumped in one go.
        for (qint64 at = first; at <= last && count.readings > 0;) {
            next.bindValue(0, logger);
            next.bindValue(1, at);
            next.bindValue(2, last);
            if (!next.exec()) {
                e = next.lastError();
                return fail();
            }
            if (!next.next())
                break;
            const qint64 day = next.value(0).toLongLong() / kDay;
            days.insert(day + epochDays);
            at = (day + 1) * kDay;
        }
    }
    if (source != Source::Memory) {
        const qint64 fromMs = wallMs(from);
        const qint64 toMs = wallMs(to);
        const QVariantList range = {logger, fromMs - kMaxOffsetMs, toMs + kMaxOffsetMs, fromMs,
                                    toMs};
        const QString where =
            QStringLiteral("FROM live_reading WHERE logger = ? AND utc_ms BETWEEN ? AND ? "
                           "AND utc_ms + offset_s * 1000 BETWEEN ? AND ?");
        if (!exec(q, QStringLiteral("SELECT count(*), count(words) ") + where, range, &e))
            return fail();
        // count(words) leaves out NULL: of 10 rows with 3 unanswered, 7 go to readings and 3 to
        // noReply.
        if (q.next()) {
            count.readings += q.value(1).toLongLong();
            count.noReply += q.value(0).toLongLong() - q.value(1).toLongLong();
        }
        // The division is between integers and cuts the milliseconds down to the day. The
        // condition on words leaves out days on which no live read was answered.
        if (!exec(q,
                  QStringLiteral("SELECT DISTINCT (utc_ms + offset_s * 1000) / 86400000 ") + where +
                      QStringLiteral(" AND words IS NOT NULL"),
                  range, &e))
            return fail();
        while (q.next())
            days.insert(q.value(0).toLongLong());
        if (q.lastError().isValid()) {
            e = q.lastError();
            return fail();
        }
    }
    count.days = days.size();
    return count;
}

// Finds the newest batch that has a row in the range and gives its id and hash. As each hash is
// chained to the batch before, it also stands for what was written earlier. With 12 as the newest
// batch for memory records and 15 for live readings the answer is 15. Without any row the position
// comes back as constructed, which is not an error.
std::optional<ChainPosition> HistoryStore::chainPosition(qint64 logger, const QDateTime &from,
                                                         const QDateTime &to, QString *error,
                                                         Source source)
{
    if (!requireRange(from, to, error))
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlError e;
    const auto fail = [&]() -> std::optional<ChainPosition> {
        if (error)
            *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
        return std::nullopt;
    };
    qint64 newest = -1;
    if (source != Source::Live) {
        const auto [first, last] = stampedRange(from, to);
        if (!bound(db,
                   QStringLiteral("SELECT max(batch) FROM memory_record WHERE logger = ? "
                                  "AND stamped BETWEEN ? AND ?"),
                   {logger, first, last}, &newest, &e))
            return fail();
    }
    if (source != Source::Memory) {
        const qint64 fromMs = wallMs(from);
        const qint64 toMs = wallMs(to);
        qint64 live = -1;
        if (!bound(db,
                   QStringLiteral("SELECT max(batch) FROM live_reading WHERE logger = ? AND utc_ms "
                                  "BETWEEN ? AND ? AND utc_ms + offset_s * 1000 BETWEEN ? AND ?"),
                   {logger, fromMs - kMaxOffsetMs, toMs + kMaxOffsetMs, fromMs, toMs}, &live, &e))
            return fail();
        newest = qMax(newest, live);
    }
    ChainPosition position;
    if (newest < 0)
        return position;
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT id, hash FROM batch WHERE id = ?"), {newest}, &e))
        return fail();
    if (q.next()) {
        position.batch = q.value(0).toLongLong();
        position.hash = q.value(1).toByteArray();
    }
    return position;
}

// Gives one summary per logger, sorted by name, filled by three statements: the loggers, then
// records and live readings grouped by logger. at maps an id to an index in out, not to an
// address, because out can move while it grows. liveCount includes reads without a reply, unlike
// the readings of count().
std::optional<QList<LoggerSummary>> HistoryStore::list(QString *error)
{
    if (!requireOpen(error))
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    QSqlError e;
    const auto fail = [&]() -> std::optional<QList<LoggerSummary>> {
        if (error)
            *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
        return std::nullopt;
    };
    if (!exec(q, QStringLiteral("SELECT id, name, port, address FROM logger ORDER BY name"), {},
              &e))
        return fail();
    QList<LoggerSummary> out;
    QHash<qint64, qsizetype> at;
    while (q.next()) {
        at.insert(q.value(0).toLongLong(), out.size());
        LoggerSummary s;
        s.logger = {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toInt()};
        out.append(s);
    }
    const auto widen = [](LoggerSummary &s, const QDateTime &first, const QDateTime &last) {
        if (!s.first.isValid() || first < s.first)
            s.first = first;
        if (!s.last.isValid() || last > s.last)
            s.last = last;
    };
    if (!exec(q,
              QStringLiteral("SELECT logger, count(*), min(stamped), max(stamped) "
                             "FROM memory_record GROUP BY logger"),
              {}, &e))
        return fail();
    while (q.next()) {
        // Another program can add a logger between these statements. Its rows have no summary in
        // out and are passed over, here and in the loop for live readings.
        if (!at.contains(q.value(0).toLongLong()))
            continue;
        LoggerSummary &s = out[at.value(q.value(0).toLongLong())];
        s.memoryCount = q.value(1).toLongLong();
        widen(s, stampedTime(q.value(2).toLongLong()), stampedTime(q.value(3).toLongLong()));
    }
    if (!exec(q,
              QStringLiteral("SELECT logger, count(*), min(utc_ms + offset_s * 1000), "
                             "max(utc_ms + offset_s * 1000) FROM live_reading GROUP BY logger"),
              {}, &e))
        return fail();
    while (q.next()) {
        if (!at.contains(q.value(0).toLongLong()))
            continue;
        LoggerSummary &s = out[at.value(q.value(0).toLongLong())];
        s.liveCount = q.value(1).toLongLong();
        widen(s, QDateTime::fromMSecsSinceEpoch(q.value(2).toLongLong(), Qt::UTC),
              QDateTime::fromMSecsSinceEpoch(q.value(3).toLongLong(), Qt::UTC));
    }
    return out;
}

// Lists the times that have more than one version, with every version kept. The inner SELECT finds
// the times with a conflict number above 0; the outer one then brings number 0 of those times as
// well, the version stored first. The join adds when the batch of a version was written.
std::optional<QList<Conflict>> HistoryStore::conflicts(qint64 logger, QString *error)
{
    if (!requireOpen(error))
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QSqlError e;
    if (!exec(q,
              QStringLiteral("SELECT m.stamped, m.conflict, m.words, m.batch, b.created_ms "
                             "FROM memory_record m JOIN batch b ON b.id = m.batch "
                             "WHERE m.logger = ? AND m.stamped IN (SELECT stamped FROM "
                             "memory_record WHERE logger = ? AND conflict > 0) "
                             "ORDER BY m.stamped, m.conflict"),
              {logger, logger}, &e)) {
        if (error)
            *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
        return std::nullopt;
    }
    QList<Conflict> out;
    while (q.next()) {
        const qint64 stamped = q.value(0).toLongLong();
        const QDateTime t = stampedTime(stamped);
        // The rows are sorted by time, so a new entry begins where the time changes: numbers 0 and
        // 1 of one time make one entry with two versions.
        if (out.isEmpty() || out.constLast().stamped != t)
            out.append({t, {}});
        out.last().versions.append(
            {q.value(1).toInt(),
             recordbytes::compose(stamped, recordbytes::wordsFromBytes(q.value(2).toByteArray())),
             q.value(3).toLongLong(),
             QDateTime::fromMSecsSinceEpoch(q.value(4).toLongLong(), Qt::UTC)});
    }
    return out;
}

// The held readings are written first, so that they are part of what is checked; if that fails,
// the check still runs over what the database has. nullopt means that the run could not be carried
// out, with the cause in *error.
std::optional<VerifyResult> HistoryStore::verify(QString *error)
{
    if (!requireOpen(error))
        return std::nullopt;
    QString ignored;
    flushLive(&ignored);
    QSqlError e;
    ChainVerifier verifier(QSqlDatabase::database(m_connection, false), m_dialect);
    auto result = verifier.run(&e);
    if (!result && error)
        *error = errors::readFailed(m_url, errors::causeOf(e, m_url.engine()));
    return result;
}

// Copies an SQLite database to a new file and does not replace one that is there. The order
// matters: write the held readings, copy under a temporary name, sync it to the disk, then rename.
// Failures after the temporary file was made go through failedWith(), which removes it. On
// PostgreSQL nothing is copied, and the message gives the pg_dump command to use instead.
bool HistoryStore::backup(const QString &file, QString *error)
{
    if (!requireOpen(error))
        return false;
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString target = QDir::cleanPath(QDir::current().absoluteFilePath(file));
    const QString shown = QDir::toNativeSeparators(target);
    if (m_dialect.copyInto().isEmpty()) {
        return refuse(
            QStringLiteral("PostgreSQL 上的历史数据库 %1 请用 pg_dump 备份，例如：\n"
                           "pg_dump -h %2 -p %3%4 -Fc -f 备份文件 %5")
                .arg(m_url.display(), m_url.host())
                .arg(m_url.port())
                .arg(m_url.user().isEmpty() ? QString() : QStringLiteral(" -U ") + m_url.user(),
                     m_url.databaseName()));
    }
    const auto failed = [&](const QString &cause) {
        return refuse(
            QStringLiteral("历史数据库 %1 未能备份到 %2：%3").arg(m_url.display(), shown, cause));
    };
    // An early answer that spares the work of copying. A file that appears under this name later
    // on is caught by renameNoReplace().
    if (files::pathTaken(target))
        return failed(QStringLiteral("该文件已存在，备份不会覆盖它"));
    QString ignored;
    flushLive(&ignored);

    // The copy is made under a name of its own beside the target and gets
    // the target's name only once whole and on the disk.
    QFile temporary;
    bool made = false;
    // NewOnly fails when the name is taken, and in that case another random one is tried, up to
    // 100 in all. Other failures, such as a folder without write permission, would come back with
    // any name, so they end the loop at once.
    for (int i = 0; i < 100 && !made; ++i) {
        temporary.setFileName(QStringLiteral("%1.%2.tmp")
                                  .arg(target)
                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        made = temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        if (!made && !files::pathTaken(temporary.fileName()))
            break;
    }
    if (!made)
        return failed(temporary.errorString());
    // The empty file stays behind and keeps the name taken until the database writes the copy to
    // it.
    temporary.close();
    const auto failedWith = [&](const QString &cause) {
        QFile::remove(temporary.fileName());
        return failed(cause);
    };
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QSqlError e;
    if (!exec(q, m_dialect.copyInto(), {temporary.fileName()}, &e))
        return failedWith(errors::causeOf(e, m_url.engine()));
    QString why;
    // Opened again because the database wrote the bytes, not this QFile. They must be on the disk
    // before the rename, or a power cut could leave the target's name on an unfinished copy.
    if (!temporary.open(QIODevice::ReadWrite) || !files::syncToDisk(temporary, &why))
        return failedWith(why.isEmpty() ? temporary.errorString() : why);
    temporary.close();
    const int failure = files::renameNoReplace(temporary.fileName(), target);
    if (failure == EEXIST)
        return failedWith(QStringLiteral("该文件已存在，备份不会覆盖它"));
    if (failure != 0)
        return failedWith(qt_error_string(failure));
    return true;
}

} // namespace tq::history
