#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <optional>

namespace tq::history {

// The SHA-256 of one batch over its canonical text (README, "The batch
// chain"): a header naming the batch and the previous batch's hash, then one
// line per row in the batch's order. Feeding it is all that the writer and
// verify share, so both hash the same text.
class BatchDigest
{
public:
    static inline const QString kMemory = QStringLiteral("memory");
    static inline const QString kLive = QStringLiteral("live");
    static inline const QString kEvent = QStringLiteral("event");
    static constexpr int kHashBytes = 32;

    struct Header {
        qint64 id = 0;
        QString kind;
        qint64 createdMs = 0;
        std::optional<qint64> logger;
        std::optional<qint64> firstStamped; // memory batches
        std::optional<qint64> lastStamped;
        qint64 rows = 0;
        QByteArray previousHash; // 32 zero bytes before the first batch
    };

    explicit BatchDigest(const Header &header);

    // A memory record: stamped seconds, conflict number, its 20 word bytes.
    void addMemory(qint64 stamped, int conflict, const QByteArray &words);
    // A live reading: words empty when it got no reply.
    void addLive(qint64 seq, qint64 logger, qint64 utcMs, int offsetSeconds,
                 const QByteArray &words);
    void addEvent(qint64 seq, qint64 utcMs, int offsetSeconds, std::optional<qint64> logger,
                  const QString &user, const QString &kind, const QString &payload);

    QByteArray result() const;

    static QByteArray firstPrevious() { return QByteArray(kHashBytes, '\0'); }

private:
    void line(std::initializer_list<QByteArrayView> fields);

    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QByteArray m_line; // reused: a download can have half a million lines
};

} // namespace tq::history
