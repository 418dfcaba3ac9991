/*
 * Supplies the SQL and connection settings in which SQLite and PostgreSQL differ; it only builds
 * text and runs nothing. Where a method returns several statements, they are meant to run in list
 * order. The begin methods open a transaction that the caller has to end. versionKept() tells
 * whether readVersion() has anything to read from, and recordVersion() writes what readVersion()
 * later finds.
 */
#include "core/history/SqlDialect.h"

namespace tq::history {

namespace {
const QString kRefusal = QStringLiteral("history rows are never changed or deleted");
// Any number the two writers of one server agree on.
constexpr int kMigrationLock = 8860;
} // namespace

QString SqlDialect::driver() const
{
    return isSqlite() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString SqlDialect::connectOptions(int busyTimeoutMs) const
{
    if (isSqlite())
        return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
    // A server that does not answer is named after seconds, not minutes.
    return QStringLiteral("connect_timeout=5;application_name=tq8860m");
}

QStringList SqlDialect::sessionSetup() const
{
    if (isSqlite()) {
        // WAL: readers and the writer do not block each other. NORMAL: a
        // commit survives the program being killed; only a power cut can
        // take the last commits before the next checkpoint.
        return {QStringLiteral("PRAGMA journal_mode=WAL"),
                QStringLiteral("PRAGMA synchronous=NORMAL")};
    }
    // Keeps notices, which rank below warnings, from being sent to the client.
    return {QStringLiteral("SET client_min_messages TO WARNING")};
}

QString SqlDialect::table(QString statement) const
{
    const auto put = [&statement](const char *name, const char *text) {
        statement.replace(QLatin1String(name), QLatin1String(text));
    };
    // SQLite's INTEGER holds 64 bits but PostgreSQL's only 32, so the latter needs BIGINT.
    put("{int}", isSqlite() ? "INTEGER" : "BIGINT");
    put("{blob}", isSqlite() ? "BLOB" : "BYTEA");
    // WITHOUT ROWID keeps the rows in the primary key's own tree, so a table using this
    // placeholder must declare a primary key. For PostgreSQL the placeholder simply vanishes.
    put("{compact}", isSqlite() ? " WITHOUT ROWID" : "");
    return statement;
}

QStringList SqlDialect::keepRows(const QString &table) const
{
    if (isSqlite()) {
        QStringList s;
        // An SQLite trigger watches one kind of statement, so each table gets two: for batch,
        // batch_kept_update and batch_kept_delete.
        for (const char *what : {"UPDATE", "DELETE"}) {
            s << QStringLiteral("CREATE TRIGGER %1_kept_%2 BEFORE %3 ON %1 BEGIN "
                                "SELECT RAISE(ABORT, '%4'); END")
                     .arg(table, QString::fromLatin1(what).toLower(), QString::fromLatin1(what),
                          kRefusal);
        }
        return s;
    }
    // The function comes first because both triggers name it, and OR REPLACE lets the list run
    // again for the next table. TRUNCATE does not fire row triggers, hence the separate statement
    // trigger.
    return {QStringLiteral("CREATE OR REPLACE FUNCTION tq_history_kept() RETURNS trigger "
                           "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%1'; END $$")
                .arg(kRefusal),
            QStringLiteral("CREATE TRIGGER %1_kept BEFORE UPDATE OR DELETE ON %1 "
                           "FOR EACH ROW EXECUTE FUNCTION tq_history_kept()")
                .arg(table),
            QStringLiteral("CREATE TRIGGER %1_kept_truncate BEFORE TRUNCATE ON %1 "
                           "FOR EACH STATEMENT EXECUTE FUNCTION tq_history_kept()")
                .arg(table)};
}

QStringList SqlDialect::beginWrite() const
{
    // IMMEDIATE takes the write lock at once. With a plain BEGIN, a transaction that reads first
    // could fail at its first write because another program wrote in between.
    if (isSqlite())
        return {QStringLiteral("BEGIN IMMEDIATE")};
    // This lock mode conflicts with itself but not with plain reads: writers take turns, so two
    // batches cannot both follow the same previous one, while queries go on.
    return {QStringLiteral("BEGIN"),
            QStringLiteral("LOCK TABLE batch IN SHARE ROW EXCLUSIVE MODE")};
}

QStringList SqlDialect::beginMigration() const
{
    if (isSqlite())
        return {QStringLiteral("BEGIN IMMEDIATE")};
    // An advisory lock needs no table, so it works in a database that is still empty. It is
    // released when the transaction ends.
    return {QStringLiteral("BEGIN"),
            QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kMigrationLock)};
}

QString SqlDialect::beginRead() const
{
    // REPEATABLE READ gives all statements of the transaction one snapshot; PostgreSQL's default
    // would take a new one for each statement.
    return isSqlite() ? QStringLiteral("BEGIN")
                      : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

QString SqlDialect::insertRows(const QString &table, const QList<Column> &columns, int rows) const
{
    QStringList names;
    for (const Column &c : columns)
        names << c.name;
    QString s = QStringLiteral("INSERT INTO %1 (%2) ").arg(table, names.join(u','));
    if (!isSqlite()) {
        QStringList arrays;
        for (const Column &c : columns)
            arrays << (c.bytes ? QStringLiteral("?::bytea[]") : QStringLiteral("?::bigint[]"));
        // The text does not depend on rows: unnest() pairs the arrays by position, one array per
        // column. They must be equally long, since a shorter one is filled up with NULL.
        return s + QStringLiteral("SELECT * FROM unnest(%1)").arg(arrays.join(u','));
    }
    // Two columns and three rows give VALUES (?,?),(?,?),(?,?), so values are bound row by row.
    QString one = QStringLiteral("(?");
    for (qsizetype c = 1; c < columns.size(); ++c)
        one += QStringLiteral(",?");
    one += u')';
    s += QStringLiteral("VALUES ");
    s.reserve(s.size() + rows * (one.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r)
            s += u',';
        s += one;
    }
    return s;
}

QString SqlDialect::copyInto() const
{
    return isSqlite() ? QStringLiteral("VACUUM INTO ?") : QString();
}

QString SqlDialect::versionKept() const
{
    // to_regclass() gives NULL for a table that does not exist, where selecting from it would fail
    // and abort the transaction. SQLite's user_version is part of the file itself.
    return isSqlite() ? QStringLiteral("SELECT 1")
                      : QStringLiteral("SELECT to_regclass('schema_version') IS NOT NULL");
}

QString SqlDialect::readVersion() const
{
    // An empty schema_version table reads as 0, just as user_version does in a new SQLite file.
    return isSqlite() ? QStringLiteral("PRAGMA user_version")
                      : QStringLiteral("SELECT coalesce(max(version), 0) FROM schema_version");
}

QString SqlDialect::recordVersion(int version) const
{
    if (isSqlite())
        return QStringLiteral("PRAGMA user_version = %1").arg(version);
    return QStringLiteral("INSERT INTO schema_version (version, applied) VALUES (%1, now())")
        .arg(version);
}

} // namespace tq::history
