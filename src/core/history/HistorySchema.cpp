/*
 * Creates the tables of the history and brings an older database up to kVersion. migrate() reads
 * the version, opens a transaction, reads the version again and runs the statements of each
 * missing step, followed by the one that records it. The SqlDialect supplies what differs between
 * the engines: the types in braces, the statements that begin a migration and the way the version
 * is kept. A failure after the transaction has begun rolls the change back, so no half-made step
 * remains.
 */
#include "core/history/HistorySchema.h"

#include <QSqlQuery>
#include <QVariant>

namespace tq::history::schema {

namespace {
// Migration n brings version n - 1 to n. Never change one that was released:
// add the next.
QStringList migration(int n, const SqlDialect &d)
{
    QStringList s;
    switch (n) {
    case 1:
        // This table comes first because recordVersion() has to find it at the end of this same
        // step.
        if (!d.isSqlite())
            s << QStringLiteral("CREATE TABLE schema_version (version INTEGER PRIMARY KEY, "
                                "applied TIMESTAMPTZ NOT NULL)");
        // The id is not left to the database: HistoryStore gives out max(id) + 1 itself.
        s << d.table(QStringLiteral("CREATE TABLE logger (id {int} PRIMARY KEY, "
                                    "name TEXT NOT NULL UNIQUE, port TEXT NOT NULL, "
                                    "address INTEGER NOT NULL)"));
        // One row per write; hash chains it to the batch before.
        s << d.table(QStringLiteral("CREATE TABLE batch (id {int} PRIMARY KEY, kind TEXT NOT NULL, "
                                    "created_ms {int} NOT NULL, logger {int}, "
                                    "first_stamped {int}, last_stamped {int}, "
                                    "row_count {int} NOT NULL, hash {blob} NOT NULL)"));
        // Keyed as it is read, without a second index: the words only, as
        // the marker and the time bytes follow from the key.
        s << d.table(QStringLiteral("CREATE TABLE memory_record (logger {int} NOT NULL, "
                                    "stamped {int} NOT NULL, conflict INTEGER NOT NULL, "
                                    "batch {int} NOT NULL, words {blob} NOT NULL, "
                                    "PRIMARY KEY (logger, stamped, conflict)){compact}"));
        // words may be NULL here, which marks a read that got no reply. utc_ms together with
        // offset_s gives back the computer's local time.
        s << d.table(QStringLiteral("CREATE TABLE live_reading (batch {int} NOT NULL, "
                                    "seq INTEGER NOT NULL, logger {int} NOT NULL, "
                                    "utc_ms {int} NOT NULL, offset_s INTEGER NOT NULL, "
                                    "words {blob}, PRIMARY KEY (batch, seq)){compact}"));
        // The primary key follows the batches, so reading one logger over a stretch of time needs
        // an index of its own.
        s << QStringLiteral("CREATE INDEX live_reading_by_time ON live_reading (logger, utc_ms)");
        s << d.table(QStringLiteral("CREATE TABLE event (batch {int} NOT NULL, "
                                    "seq INTEGER NOT NULL, utc_ms {int} NOT NULL, "
                                    "offset_s INTEGER NOT NULL, logger {int}, "
                                    "user_name TEXT NOT NULL, kind TEXT NOT NULL, "
                                    "payload TEXT NOT NULL, PRIMARY KEY (batch, seq)){compact}"));
        s << QStringLiteral("CREATE INDEX event_by_logger ON event (logger, utc_ms)");
        // logger is left out of this list, as renaming a logger updates its row.
        for (const char *t : {"batch", "memory_record", "live_reading", "event"})
            s << d.keepRows(QString::fromLatin1(t));
        break;
    }
    return s;
}

bool run(QSqlDatabase &db, const QString &statement, QSqlError *error)
{
    QSqlQuery q(db);
    if (q.exec(statement))
        return true;
    *error = q.lastError();
    return false;
}

// Gives 0 for a database that keeps no version yet or has none recorded, so that migrate() starts
// from step 1. nullopt means that a statement failed, with *error set.
std::optional<int> currentVersion(QSqlDatabase &db, const SqlDialect &d, QSqlError *error)
{
    QSqlQuery q(db);
    if (!q.exec(d.versionKept())) {
        *error = q.lastError();
        return std::nullopt;
    }
    if (!q.next() || !q.value(0).toBool())
        return 0;
    if (!q.exec(d.readVersion())) {
        *error = q.lastError();
        return std::nullopt;
    }
    return q.next() ? q.value(0).toInt() : 0;
}
} // namespace

bool migrate(QSqlDatabase &db, const SqlDialect &d, QSqlError *error, QString *problem)
{
    const auto tooNew = [problem](int version) {
        *problem = QStringLiteral("它由更新版本的程序创建（结构版本 %1，本程序只认识到 %2）")
                       .arg(version)
                       .arg(kVersion);
        return false;
    };
    auto version = currentVersion(db, d, error);
    if (!version)
        return false;
    if (*version > kVersion)
        return tooNew(*version);
    // An ordinary start ends here, without running any statement of beginMigration().
    if (*version == kVersion)
        return true;

    for (const QString &s : d.beginMigration()) {
        if (!run(db, s, error))
            return false;
    }
    // The result of ROLLBACK is ignored, so that *error keeps the failure that led here.
    const auto rollBack = [&db] {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    // Another program may have migrated it while this one waited.
    version = currentVersion(db, d, error);
    if (!version)
        return rollBack();
    if (*version > kVersion) {
        rollBack();
        return tooNew(*version);
    }
    // From version 0 with kVersion 1 this runs n = 1 alone. The number is recorded inside the same
    // transaction as the tables, so the two cannot disagree after a crash.
    for (int n = *version + 1; n <= kVersion; ++n) {
        for (const QString &s : migration(n, d)) {
            if (!run(db, s, error))
                return rollBack();
        }
        if (!run(db, d.recordVersion(n), error))
            return rollBack();
    }
    if (!run(db, QStringLiteral("COMMIT"), error))
        return rollBack();
    return true;
}

} // namespace tq::history::schema
