#pragma once

#include "core/history/BatchDigest.h"
#include "core/history/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <memory>

namespace tq::history {

// One write: a transaction that holds off every other writer, and the batch
// row that closes it, chained to the batch before. Rolled back unless
// finished.
class BatchWriter
{
public:
    BatchWriter(QSqlDatabase db, const SqlDialect &dialect);
    ~BatchWriter();
    BatchWriter(const BatchWriter &) = delete;
    BatchWriter &operator=(const BatchWriter &) = delete;

    // Begins the transaction and finds the end of the chain.
    bool begin(QSqlError *error);
    // The id the batch will have.
    qint64 id() const { return m_lastId + 1; }

    // The batch's header (its id and previous hash are filled in here); the
    // rows then go to digest() in their canonical order.
    BatchDigest &describe(BatchDigest::Header header);
    BatchDigest &digest() { return *m_digest; }

    // Writes the batch row and commits.
    bool finish(QSqlError *error);
    void rollback();

private:
    QSqlDatabase m_db;
    const SqlDialect &m_dialect;
    bool m_open = false;
    qint64 m_lastId = 0;
    QByteArray m_lastHash;
    BatchDigest::Header m_header;
    std::unique_ptr<BatchDigest> m_digest;
};

} // namespace tq::history
