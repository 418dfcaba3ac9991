#pragma once

#include "core/history/SqlDialect.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace tq::history {

// Inserts rows many at a time, in the form the engine takes fastest (see
// SqlDialect::insertRows): one statement carries many rows, values bound,
// never written into the SQL text.
class MultiRowInsert
{
public:
    MultiRowInsert(QSqlDatabase db, const SqlDialect &dialect, const QString &table,
                   const QList<SqlDialect::Column> &columns);

    // One row, its values in the order of the columns (a null QVariant is
    // NULL). False, with *error, when a full statement failed.
    bool add(std::initializer_list<QVariant> values, QSqlError *error);
    // Inserts the rows still held.
    bool finish(QSqlError *error);

private:
    bool run(QSqlQuery &query, QSqlError *error);

    QSqlDatabase m_db;
    const SqlDialect &m_dialect;
    QString m_table;
    QList<SqlDialect::Column> m_columns;
    int m_rowsPerStatement;
    int m_rows = 0;
    QSqlQuery m_full;
    bool m_prepared = false;
    QList<QVariant> m_values;   // rows bound one value each
    QList<QByteArray> m_arrays; // or one array text per column
};

} // namespace tq::history
