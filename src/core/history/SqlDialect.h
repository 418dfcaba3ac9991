#pragma once

#include "core/history/HistoryUrl.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tq::history {

// Everything the two engines spell differently, in one place; the rest of
// the store speaks the SQL both understand.
class SqlDialect
{
public:
    explicit SqlDialect(HistoryUrl::Engine engine) : m_engine(engine) {}

    HistoryUrl::Engine engine() const { return m_engine; }
    bool isSqlite() const { return m_engine == HistoryUrl::Engine::Sqlite; }
    QString driver() const;
    QString connectOptions(int busyTimeoutMs) const;
    // Run once after the connection opens.
    QStringList sessionSetup() const;

    // A table statement with {int}, {blob} and {compact} filled in.
    QString table(QString statement) const;
    // The statements that make a table refuse UPDATE and DELETE.
    QStringList keepRows(const QString &table) const;
    // Statements that begin a write transaction, holding off any other
    // writer until it ends, so the batches stay one chain.
    QStringList beginWrite() const;
    QStringList beginMigration() const;
    // A read transaction that sees one state of the database throughout.
    QString beginRead() const;

    // The schema version: whether the database keeps one at all, a
    // statement giving it, and the one recording version n.
    QString versionKept() const;
    QString readVersion() const;
    QString recordVersion(int version) const;

    // The statement that copies the whole database, while in use, into the
    // file bound to it; empty where the engine has none (pg_dump does it).
    QString copyInto() const;

    // A column of a multi-row insert: integers or bytes.
    struct Column {
        QString name;
        bool bytes = false;
    };
    // The INSERT of rows rows into table. SQLite takes VALUES (?, …), (?, …):
    // Qt's preparation of a statement grows with the square of its
    // placeholders (500 rows of five took 50 ms against 0.4 ms for 50), and
    // rows beyond a few dozen save little. PostgreSQL takes one array per
    // column, unnested on the server: a year of records went in 2.5 times
    // faster than with VALUES of 1000 rows.
    QString insertRows(const QString &table, const QList<Column> &columns, int rows) const;
    bool insertsArrays() const { return !isSqlite(); }
    int rowsPerInsert() const { return isSqlite() ? 50 : 10000; }

private:
    HistoryUrl::Engine m_engine;
};

} // namespace tq::history
