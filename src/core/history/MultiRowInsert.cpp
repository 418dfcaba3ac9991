/*
 * Gathers rows and sends them as multi-row INSERTs, in one of two shapes the dialect chooses: an
 * array text per column, or a bound value per cell. add() sends a statement whenever enough rows
 * are held, and finish() has to follow the last add() to send the remainder. Both leave the
 * binding and executing to run().
 */
#include "core/history/MultiRowInsert.h"

namespace tq::history {

MultiRowInsert::MultiRowInsert(QSqlDatabase db, const SqlDialect &dialect, const QString &table,
                               const QList<SqlDialect::Column> &columns)
    : m_db(db), m_dialect(dialect), m_table(table), m_columns(columns),
      m_rowsPerStatement(dialect.rowsPerInsert()), m_full(db)
{
    if (m_dialect.insertsArrays())
        m_arrays.resize(columns.size());
}

bool MultiRowInsert::run(QSqlQuery &query, QSqlError *error)
{
    if (m_dialect.insertsArrays()) {
        for (qsizetype c = 0; c < m_arrays.size(); ++c) {
            query.bindValue(int(c), QString::fromLatin1('{' + m_arrays.at(c) + '}'));
            m_arrays[c].clear();
        }
    } else {
        for (qsizetype i = 0; i < m_values.size(); ++i)
            query.bindValue(int(i), m_values.at(i));
        m_values.clear();
    }
    // The rows held are forgotten before the outcome is known, so a failed statement's rows are
    // not sent again by a later call.
    m_rows = 0;
    if (query.exec())
        return true;
    *error = query.lastError();
    return false;
}

bool MultiRowInsert::add(std::initializer_list<QVariant> values, QSqlError *error)
{
    if (m_dialect.insertsArrays()) {
        qsizetype c = 0;
        for (const QVariant &v : values) {
            QByteArray &a = m_arrays[c];
            // The comma goes before each row but the first: 5, null and 7 gather as 5,NULL,7, and
            // run() adds the braces.
            if (m_rows > 0)
                a.append(',');
            if (v.isNull())
                a.append("NULL");
            else if (m_columns.at(c).bytes) // "\\x0102…": bytea's hex form in an array
                a.append("\"\\\\x").append(v.toByteArray().toHex()).append('"');
            else
                a.append(QByteArray::number(v.toLongLong()));
            ++c;
        }
    } else {
        for (const QVariant &v : values)
            m_values.append(v);
    }
    if (++m_rows < m_rowsPerStatement)
        return true;
    // The full statement has the same row count each time, so it is prepared once and reused.
    if (!m_prepared) {
        m_prepared = true;
        if (!m_full.prepare(m_dialect.insertRows(m_table, m_columns, m_rows))) {
            *error = m_full.lastError();
            return false;
        }
    }
    return run(m_full, error);
}

bool MultiRowInsert::finish(QSqlError *error)
{
    if (m_rows == 0)
        return true;
    // The remainder has fewer rows than a full statement, so it needs SQL text of its own.
    QSqlQuery rest(m_db);
    if (!rest.prepare(m_dialect.insertRows(m_table, m_columns, m_rows))) {
        *error = rest.lastError();
        return false;
    }
    return run(rest, error);
}

} // namespace tq::history
