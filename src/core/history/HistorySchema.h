#pragma once

#include "core/history/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// The tables of the history and their numbered changes. Each change runs
// once, in order, in one transaction, when a database behind the program's
// version is opened; the version sits in PRAGMA user_version on SQLite and in
// the table schema_version on PostgreSQL.
namespace tq::history::schema {

constexpr int kVersion = 1;

// Brings db to kVersion. False when a statement failed (*error) or the
// database is newer than this program (*problem, error left invalid).
bool migrate(QSqlDatabase &db, const SqlDialect &dialect, QSqlError *error, QString *problem);

} // namespace tq::history::schema
