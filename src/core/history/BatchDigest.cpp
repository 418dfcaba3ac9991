/*
 * Turns a batch into lines of text and feeds them to one running SHA-256. The constructor hashes
 * the header, so rows can only follow it; the caller adds them in the batch's order and then asks
 * for result(). A change to the order or spelling of the fields changes the hash, and batches
 * stored earlier would no longer verify.
 */
#include "core/history/BatchDigest.h"

#include <charconv>

namespace tq::history {

namespace {
const QByteArray kFormat("tq8860m-history-batch 1");
// Holds the place of an absent value or empty bytes; no number or hex text is a lone dash.
const QByteArray kNone("-");

QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

QByteArray optional(const std::optional<qint64> &v)
{
    return v ? num(*v) : kNone;
}

QByteArray hex(const QByteArray &bytes)
{
    return bytes.isEmpty() ? kNone : bytes.toHex();
}

// Hex keeps spaces and line breaks in the text from passing for separators: "a b" becomes 612062.
QByteArray text(const QString &s)
{
    return hex(s.toUtf8());
}

// v in decimal, written into buffer, without a heap allocation.
QByteArrayView number(char (&buffer)[24], qint64 v)
{
    // The longest qint64 takes 20 characters with its sign, so 24 always suffice.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return QByteArrayView(buffer, end - buffer);
}
} // namespace

BatchDigest::BatchDigest(const Header &h)
{
    line({kFormat});
    line({"id", num(h.id)});
    const QByteArray kind = h.kind.toLatin1();
    line({"kind", kind});
    line({"created", num(h.createdMs)});
    line({"logger", optional(h.logger)});
    line({"range", optional(h.firstStamped), optional(h.lastStamped)});
    line({"rows", num(h.rows)});
    line({"prev", h.previousHash.toHex()});
}

// The views may point into temporaries, which live until this call returns.
void BatchDigest::line(std::initializer_list<QByteArrayView> fields)
{
    m_line.clear();
    for (const QByteArrayView &f : fields) {
        if (!m_line.isEmpty())
            m_line.append(' ');
        m_line.append(f);
    }
    m_line.append('\n');
    m_hash.addData(m_line);
}

void BatchDigest::addMemory(qint64 stamped, int conflict, const QByteArray &words)
{
    // One buffer per number, because the views still point into them while the line is built.
    char n1[24], n2[24];
    line({number(n1, stamped), number(n2, conflict), hex(words)});
}

void BatchDigest::addLive(qint64 seq, qint64 logger, qint64 utcMs, int offsetSeconds,
                          const QByteArray &words)
{
    char n1[24], n2[24], n3[24], n4[24];
    line({number(n1, seq), number(n2, logger), number(n3, utcMs), number(n4, offsetSeconds),
          hex(words)});
}

void BatchDigest::addEvent(qint64 seq, qint64 utcMs, int offsetSeconds,
                           std::optional<qint64> logger, const QString &user, const QString &kind,
                           const QString &payload)
{
    line({num(seq), num(utcMs), num(offsetSeconds), optional(logger), text(user), text(kind),
          text(payload)});
}

QByteArray BatchDigest::result() const
{
    return m_hash.result();
}

} // namespace tq::history
