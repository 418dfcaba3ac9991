#pragma once

#include <QString>
#include <optional>

namespace tq::history {

// Where the history lives: an SQLite file, or a PostgreSQL database on a
// server. A PostgreSQL password is never part of it: libpq reads it from
// ~/.pgpass (or the file PGPASSFILE names) by itself.
class HistoryUrl
{
public:
    enum class Engine { Sqlite, Postgresql };

    static constexpr int kDefaultPostgresqlPort = 5432;
    static inline const QString kDefaultFileName = QStringLiteral("history.sqlite");

    // "postgresql://user@host:5432/dbname" (postgres:// too; user and port may
    // be left out), "sqlite:PATH" or a bare PATH. A relative path is taken
    // from folder. Nothing, with *why, for anything else, and for a URL with
    // a password in it.
    static std::optional<HistoryUrl> parse(const QString &text, const QString &folder,
                                           QString *why);
    static HistoryUrl sqliteFile(const QString &path);
    // history.sqlite in the program folder.
    static HistoryUrl defaultIn(const QString &folder);

    Engine engine() const { return m_engine; }
    QString filePath() const { return m_path; }
    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString user() const { return m_user; } // empty: libpq's default (the login name)
    QString databaseName() const { return m_database; }

    // How messages name the database: the file's path, or the URL.
    QString display() const;

private:
    Engine m_engine = Engine::Sqlite;
    QString m_path;
    QString m_host;
    int m_port = kDefaultPostgresqlPort;
    QString m_user;
    QString m_database;
};

} // namespace tq::history
