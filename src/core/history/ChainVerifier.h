#pragma once

#include "core/history/HistoryTypes.h"
#include "core/history/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <optional>

namespace tq::history {

// Walks the batch chain from the first batch: every batch's hash is
// recomputed from its rows and the hash of the batch before, the ids must
// follow each other, and every row must belong to a batch that counts it.
// Stops at the first batch that does not match and says what is wrong.
class ChainVerifier
{
public:
    ChainVerifier(QSqlDatabase db, const SqlDialect &dialect) : m_db(db), m_dialect(dialect) {}

    // Nothing, with *error, when the database could not be read.
    std::optional<VerifyResult> run(QSqlError *error);

private:
    QSqlDatabase m_db;
    const SqlDialect &m_dialect;
};

} // namespace tq::history
