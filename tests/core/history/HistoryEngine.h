#pragma once

#include "core/history/HistoryUrl.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <atomic>
#include <optional>

// The engine one run of the history's tests uses: SQLite files in a
// temporary folder, or, with TQ_HISTORY_ENGINE=postgresql, the throwaway
// server pg_virtualenv started (it sets PGHOST, PGPORT, PGUSER, PGDATABASE
// and PGPASSWORD, which libpq reads by itself).
namespace historyengine {

inline bool isPostgresql()
{
    return qgetenv("TQ_HISTORY_ENGINE") == "postgresql";
}

inline QString name()
{
    return isPostgresql() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

// Whether the engine can be used at all; *why when not.
inline bool ready(QString *why)
{
    if (!isPostgresql())
        return true;
    for (const char *v : {"PGHOST", "PGPORT", "PGUSER", "PGDATABASE"}) {
        if (qEnvironmentVariableIsEmpty(v)) {
            *why = QStringLiteral("%1 is not set: run the test under pg_virtualenv").arg(v);
            return false;
        }
    }
    return true;
}

inline tq::history::HistoryUrl serverUrl(const QString &database)
{
    QString why;
    return *tq::history::HistoryUrl::parse(QStringLiteral("postgresql://%1@%2:%3/%4")
                                               .arg(qEnvironmentVariable("PGUSER"),
                                                    qEnvironmentVariable("PGHOST"),
                                                    qEnvironmentVariable("PGPORT"), database),
                                           QString(), &why);
}

// A new, empty database: a file in dir, or a database of its own on the server.
inline tq::history::HistoryUrl fresh(const QTemporaryDir &dir,
                                     const QString &file = QStringLiteral("history.sqlite"))
{
    static std::atomic<int> counter{0};
    if (!isPostgresql())
        return tq::history::HistoryUrl::sqliteFile(dir.filePath(file));
    const QString database = QStringLiteral("tq_test_%1").arg(++counter);
    {
        QSqlDatabase admin =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        admin.setHostName(qEnvironmentVariable("PGHOST"));
        admin.setPort(qEnvironmentVariable("PGPORT").toInt());
        admin.setUserName(qEnvironmentVariable("PGUSER"));
        admin.setDatabaseName(qEnvironmentVariable("PGDATABASE"));
        if (admin.open()) {
            QSqlQuery q(admin);
            if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(database)))
                qWarning("CREATE DATABASE: %s", qPrintable(q.lastError().text()));
        } else {
            qWarning("admin connection: %s", qPrintable(admin.lastError().text()));
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return serverUrl(database);
}

// A connection of the test's own to the database, beside the store's.
inline QSqlDatabase connect(const tq::history::HistoryUrl &url, const QString &name)
{
    QSqlDatabase db;
    if (url.engine() == tq::history::HistoryUrl::Engine::Sqlite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(url.filePath());
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(url.host());
        db.setPort(url.port());
        db.setUserName(url.user());
        db.setDatabaseName(url.databaseName());
    }
    if (!db.open())
        qWarning("%s", qPrintable(db.lastError().text()));
    return db;
}

// Runs SQL through the engine's own shell (sqlite3, psql), as anybody who
// can reach the database could. The shell's output; nothing when it failed,
// with *error.
inline std::optional<QString> shell(const tq::history::HistoryUrl &url, const QString &sql,
                                    QString *error = nullptr)
{
    QProcess p;
    if (url.engine() == tq::history::HistoryUrl::Engine::Sqlite)
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), url.filePath(), sql});
    else
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"),
                 QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                 url.display(), QStringLiteral("-c"), sql});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
        return std::nullopt;
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// What lets a tamperer change or delete rows of table: the guard triggers
// dropped or switched off.
inline QString unguard(const QString &table)
{
    if (!isPostgresql())
        return QStringLiteral("DROP TRIGGER %1_kept_update; DROP TRIGGER %1_kept_delete; ")
            .arg(table);
    return QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER; ").arg(table);
}

} // namespace historyengine
