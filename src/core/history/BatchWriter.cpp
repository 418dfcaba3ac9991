/*
 * Writes one batch to the chain inside one transaction. begin() opens it and reads the last
 * batch's id and hash, describe() starts the digest from them, and finish() stores the batch row
 * and commits. The calls must come in that order, as finish() uses the header and digest that
 * describe() left. m_open says whether a transaction is there to undo.
 */
#include "core/history/BatchWriter.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace tq::history {

namespace {
QVariant optionalValue(const std::optional<qint64> &v)
{
    // A null that still carries the 64-bit integer type, so that the column gets NULL and not 0.
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::LongLong));
}
} // namespace

BatchWriter::BatchWriter(QSqlDatabase db, const SqlDialect &dialect) : m_db(db), m_dialect(dialect)
{}

BatchWriter::~BatchWriter()
{
    rollback();
}

bool BatchWriter::begin(QSqlError *error)
{
    QSqlQuery q(m_db);
    for (const QString &s : m_dialect.beginWrite()) {
        if (!q.exec(s)) {
            *error = q.lastError();
            if (m_open)
                rollback();
            return false;
        }
        // Set once the first statement has succeeded, so that a failure in a later one is rolled
        // back.
        m_open = true;
    }
    if (!q.exec(QStringLiteral("SELECT id, hash FROM batch ORDER BY id DESC LIMIT 1"))) {
        *error = q.lastError();
        rollback();
        return false;
    }
    if (q.next()) {
        m_lastId = q.value(0).toLongLong();
        m_lastHash = q.value(1).toByteArray();
    } else {
        // With no batch yet, id() gives 1.
        m_lastId = 0;
        m_lastHash = BatchDigest::firstPrevious();
    }
    return true;
}

BatchDigest &BatchWriter::describe(BatchDigest::Header header)
{
    // Whatever the caller put in these two fields is overwritten.
    header.id = id();
    header.previousHash = m_lastHash;
    m_header = header;
    m_digest = std::make_unique<BatchDigest>(header);
    return *m_digest;
}

bool BatchWriter::finish(QSqlError *error)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO batch (id, kind, created_ms, logger, first_stamped, "
                             "last_stamped, row_count, hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(m_header.id);
    q.addBindValue(m_header.kind);
    q.addBindValue(m_header.createdMs);
    q.addBindValue(optionalValue(m_header.logger));
    q.addBindValue(optionalValue(m_header.firstStamped));
    q.addBindValue(optionalValue(m_header.lastStamped));
    q.addBindValue(m_header.rows);
    // The hash is taken here, so all rows must be in the digest by now.
    q.addBindValue(m_digest->result());
    if (!q.exec() || !q.exec(QStringLiteral("COMMIT"))) {
        *error = q.lastError();
        rollback();
        return false;
    }
    m_open = false;
    return true;
}

void BatchWriter::rollback()
{
    if (!m_open)
        return;
    // Cleared first, so a later call or the destructor does nothing.
    m_open = false;
    // A failed write may have ended the transaction already; that is fine.
    QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

} // namespace tq::history
