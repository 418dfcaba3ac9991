/*
 * Recomputes the stored batch chain inside one read transaction and reports the first mismatch.
 * run() reads the batches in windows, loads a window's live readings and events at once, and
 * queries memory records batch by batch. Each batch's rows go through BatchDigest together with
 * the hash of the batch before. After the last batch, the rows counted on the way are compared
 * with the tables' totals, which brings out rows that no batch accounts for. A mismatch comes back
 * as a result with ok false; an empty return means that a query failed.
 */
#include "core/history/ChainVerifier.h"

#include "core/history/BatchDigest.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace tq::history {

namespace {
// Batches read at a time, with the live readings and events they hold.
constexpr qint64 kWindow = 1000;

// One row of the batch table. run() fills it by position, so the fields must stay in the order of
// its SELECT.
struct BatchRow {
    qint64 id = 0;
    QString kind;
    qint64 createdMs = 0;
    std::optional<qint64> logger, first, last;
    qint64 rows = 0;
    QByteArray hash;
};

// Keeps NULL apart from 0, which the digest writes differently ("-" and "0").
std::optional<qint64> optionalOf(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

// A query used again and again. It only moves forward, so that long results need not be cached,
// and each exec() drops the rows of the one before: read them to the end first.
class Walk
{
public:
    explicit Walk(QSqlDatabase db) : m_q(db) { m_q.setForwardOnly(true); }

    bool exec(const QString &sql, const QVariantList &values, QSqlError *error)
    {
        m_q.setForwardOnly(true);
        if (!m_q.prepare(sql)) {
            *error = m_q.lastError();
            return false;
        }
        for (int i = 0; i < values.size(); ++i)
            m_q.bindValue(i, values.at(i));
        if (!m_q.exec()) {
            *error = m_q.lastError();
            return false;
        }
        return true;
    }
    QSqlQuery &q() { return m_q; }

private:
    QSqlQuery m_q;
};

// Works on a copy of the result so far, so the batch count and the last good hash stay in the
// report.
VerifyResult bad(VerifyResult r, qint64 batch, const QString &problem)
{
    r.ok = false;
    r.badBatch = batch;
    r.problem = problem;
    return r;
}

// Called only when the numbers differ. With 10 expected, 8 found reports 2 rows missing and 12
// found reports 2 rows added.
QString rowsProblem(qint64 expected, qint64 found)
{
    if (found < expected)
        return QStringLiteral("少了 %1 行（读数被删除）").arg(expected - found);
    return QStringLiteral("多了 %1 行（有读数被加入）").arg(found - expected);
}
} // namespace

std::optional<VerifyResult> ChainVerifier::run(QSqlError *error)
{
    QSqlQuery tx(m_db);
    if (!tx.exec(m_dialect.beginRead())) {
        *error = tx.lastError();
        return std::nullopt;
    }
    // Ends the read transaction on every way out of run(). The queries declared below are
    // destroyed before this object, so they are finished when ROLLBACK runs.
    struct EndRead {
        QSqlQuery &tx;
        ~EndRead() { tx.exec(QStringLiteral("ROLLBACK")); }
    } endRead{tx};

    VerifyResult result;
    QByteArray previous = BatchDigest::firstPrevious();
    // Ids count up from 1 without gaps, as BatchWriter hands them out.
    qint64 expectedId = 1;
    qint64 memoryRows = 0, liveRows = 0, eventRows = 0;
    Walk batches(m_db), rows(m_db);

    for (;;) {
        // The window starts at the id expected next, so a gap shows as a
        // batch whose id is not that one.
        if (!batches.exec(QStringLiteral("SELECT id, kind, created_ms, logger, first_stamped, "
                                         "last_stamped, row_count, hash FROM batch "
                                         "WHERE id >= ? ORDER BY id LIMIT ?"),
                          {expectedId, kWindow}, error))
            return std::nullopt;
        QList<BatchRow> window;
        while (batches.q().next()) {
            const QSqlQuery &b = batches.q();
            window.append({b.value(0).toLongLong(), b.value(1).toString(), b.value(2).toLongLong(),
                           optionalOf(b.value(3)), optionalOf(b.value(4)), optionalOf(b.value(5)),
                           b.value(6).toLongLong(), b.value(7).toByteArray()});
        }
        // The chain is through; expectedId is now one past the last batch. With 2500 batches the
        // windows are 1 to 1000, 1001 to 2000 and 2001 to 2500, and the fourth is empty.
        if (window.isEmpty())
            break;
        const qint64 lastId = window.constLast().id;

        // The live readings and events of the window's batches, in order.
        QHash<qint64, QList<QVariantList>> liveOf, eventOf;
        if (!rows.exec(QStringLiteral("SELECT batch, seq, logger, utc_ms, offset_s, words "
                                      "FROM live_reading WHERE batch BETWEEN ? AND ? "
                                      "ORDER BY batch, seq"),
                       {expectedId, lastId}, error))
            return std::nullopt;
        while (rows.q().next()) {
            const QSqlQuery &r = rows.q();
            // The batch number becomes the key, so the stored list starts with seq: column 1 here
            // is at(0) when the row is hashed.
            liveOf[r.value(0).toLongLong()].append(
                {r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)});
        }
        if (!rows.exec(QStringLiteral("SELECT batch, seq, utc_ms, offset_s, logger, user_name, "
                                      "kind, payload FROM event WHERE batch BETWEEN ? AND ? "
                                      "ORDER BY batch, seq"),
                       {expectedId, lastId}, error))
            return std::nullopt;
        while (rows.q().next()) {
            const QSqlQuery &r = rows.q();
            eventOf[r.value(0).toLongLong()].append({r.value(1), r.value(2), r.value(3), r.value(4),
                                                     r.value(5), r.value(6), r.value(7)});
        }

        for (const BatchRow &b : window) {
            ++result.batches;
            // The query returns ids from expectedId upwards, so a different id is a larger one. If
            // 5 is expected, finding 6 reports batch 5 as missing, and finding 8 reports 5 to 7.
            if (b.id != expectedId) {
                return bad(result, expectedId,
                           b.id == expectedId + 1
                               ? QStringLiteral("批次 %1 不见了（被删除）").arg(expectedId)
                               : QStringLiteral("批次 %1 至 %2 不见了（被删除）")
                                     .arg(expectedId)
                                     .arg(b.id - 1));
            }
            // The previous hash comes from the walk and not from the row, which ties this batch to
            // the one before it.
            BatchDigest::Header h{b.id,    b.kind, b.createdMs, b.logger,
                                  b.first, b.last, b.rows,      previous};
            BatchDigest digest(h);
            qint64 found = 0;
            if (b.kind == BatchDigest::kMemory) {
                // The query below needs all three as bounds.
                if (!b.logger || !b.first || !b.last)
                    return bad(result, b.id, QStringLiteral("批次的记录仪或时间范围被删去"));
                // A row of this batch stamped outside its range is not found here; it shows up in
                // the totals at the end. The order must be the one in which the rows were hashed
                // when written.
                if (!rows.exec(QStringLiteral("SELECT stamped, conflict, words FROM memory_record "
                                              "WHERE logger = ? AND stamped BETWEEN ? AND ? "
                                              "AND batch = ? ORDER BY stamped, conflict"),
                               {*b.logger, *b.first, *b.last, b.id}, error))
                    return std::nullopt;
                while (rows.q().next()) {
                    const QSqlQuery &r = rows.q();
                    digest.addMemory(r.value(0).toLongLong(), r.value(1).toInt(),
                                     r.value(2).toByteArray());
                    ++found;
                }
                memoryRows += found;
            } else if (b.kind == BatchDigest::kLive) {
                for (const QVariantList &r : liveOf.value(b.id)) {
                    digest.addLive(r.at(0).toLongLong(), r.at(1).toLongLong(), r.at(2).toLongLong(),
                                   r.at(3).toInt(), r.at(4).toByteArray());
                    ++found;
                }
                liveRows += found;
            } else if (b.kind == BatchDigest::kEvent) {
                for (const QVariantList &r : eventOf.value(b.id)) {
                    digest.addEvent(r.at(0).toLongLong(), r.at(1).toLongLong(), r.at(2).toInt(),
                                    optionalOf(r.at(3)), r.at(4).toString(), r.at(5).toString(),
                                    r.at(6).toString());
                    ++found;
                }
                eventRows += found;
            } else {
                return bad(result, b.id, QStringLiteral("批次的种类“%1”不对").arg(b.kind));
            }
            // The branches above read only the table of the batch's own kind, so rows of another
            // kind would not touch its hash. Memory records filed under such a batch are left to
            // the totals at the end.
            if (b.kind != BatchDigest::kLive && liveOf.contains(b.id))
                return bad(result, b.id, QStringLiteral("有实时读数被加到了这个批次"));
            if (b.kind != BatchDigest::kEvent && eventOf.contains(b.id))
                return bad(result, b.id, QStringLiteral("有事件被加到了这个批次"));
            // Checked before the hash, which would differ too, because a row count tells the
            // reader more.
            if (found != b.rows)
                return bad(result, b.id, rowsProblem(b.rows, found));
            if (digest.result() != b.hash)
                return bad(
                    result, b.id,
                    QStringLiteral("内容与校验值不符（读数被改动，或前一批次的校验值被改动）"));
            // Equal to the recomputed hash at this point, so the next batch builds on a verified
            // value.
            previous = b.hash;
            result.headHash = b.hash;
            ++expectedId;
        }
    }

    // Rows that no batch counts: added with a batch number that is not in
    // the chain, or outside their batch's range.
    Walk count(m_db);
    // Pairs each table with the number of its rows that went into a digest.
    for (const auto &[table, counted] : {std::pair{QStringLiteral("memory_record"), memoryRows},
                                         std::pair{QStringLiteral("live_reading"), liveRows},
                                         std::pair{QStringLiteral("event"), eventRows}}) {
        if (!count.exec(QStringLiteral("SELECT count(*), min(batch) FROM %1 "
                                       "WHERE batch NOT IN (SELECT id FROM batch) OR batch >= ?")
                            .arg(table),
                        {expectedId}, error))
            return std::nullopt;
        // min(batch) names the lowest batch number that does not exist.
        if (count.q().next() && count.q().value(0).toLongLong() > 0) {
            return bad(result, count.q().value(1).toLongLong(),
                       QStringLiteral("有 %1 行属于不存在的批次（被加入）")
                           .arg(count.q().value(0).toLongLong()));
        }
        if (!count.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table), {}, error))
            return std::nullopt;
        // Each row was counted at most once, so a surplus is rows that no batch took in: 103 in
        // the table against 100 counted reports 3. They cannot be pinned to one batch, hence batch
        // 0.
        if (count.q().next() && count.q().value(0).toLongLong() != counted)
            return bad(result, 0,
                       QStringLiteral("%1 行记录不在其批次的范围之内（被加入或被改动）")
                           .arg(count.q().value(0).toLongLong() - counted));
    }
    return result;
}

} // namespace tq::history
