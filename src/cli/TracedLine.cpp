/*
 * Passes serial traffic through to another line and writes each frame to a trace. Sent bytes are
 * traced as they are given; received pieces are gathered until their CRC fits or until a write, a
 * discard, a close or the destructor flushes them. The inner line and the trace are only referred
 * to, so both must outlive the TracedLine.
 */
#include "cli/TracedLine.h"

#include "core/link/Crc16.h"
#include "core/link/Hex.h"

#include <cstdio>

namespace tq::cli {

namespace {
// The shortest frame with a CRC: station, function, CRC.
constexpr int kShortestFrame = 4;

bool wholeFrame(const QByteArray &bytes)
{
    // The length is tested first, so crcMatches is not asked about a fragment too short to hold a
    // CRC.
    return bytes.size() >= kShortestFrame && crcMatches(bytes);
}
} // namespace

std::unique_ptr<FrameTrace> FrameTrace::open(const QString &name, QString *error)
{
    std::unique_ptr<FrameTrace> trace(new FrameTrace);
    trace->m_name = name;
    const bool opened = name == QLatin1String("-")
                            ? trace->m_file.open(stderr, QIODevice::WriteOnly | QIODevice::Text)
                            : (trace->m_file.setFileName(name),
                               trace->m_file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (!opened) {
        *error = QStringLiteral("跟踪文件 %1 无法写入：%2").arg(name, trace->m_file.errorString());
        return nullptr;
    }
    return trace;
}

void FrameTrace::frame(const QDateTime &at, const char *direction, const QByteArray &bytes)
{
    // The first failure is kept and ends the trace; later frames are dropped without disturbing
    // the traffic.
    if (!m_error.isEmpty())
        return;
    const QString line =
        QStringLiteral("%1 %2%3 crc=%4\n")
            .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), QLatin1String(direction),
                 replyEcho(bytes), QLatin1String(wholeFrame(bytes) ? "ok" : "bad"));
    const QByteArray utf8 = line.toUtf8();
    if (m_file.write(utf8) != utf8.size() || !m_file.flush())
        m_error = QStringLiteral("跟踪文件 %1 无法写入：%2").arg(m_name, m_file.errorString());
}

TracedLine::TracedLine(SerialLine &inner, FrameTrace *trace, std::function<QDateTime()> now)
    : m_inner(inner), m_trace(trace), m_now(std::move(now))
{}

TracedLine::~TracedLine()
{
    flush();
}

void TracedLine::close()
{
    flush();
    m_inner.close();
}

void TracedLine::discardInput()
{
    flush();
    m_inner.discardInput();
}

void TracedLine::write(const QByteArray &bytes)
{
    flush();
    if (m_trace && m_inner.isOpen())
        m_trace->frame(m_now(), "TX", bytes);
    m_inner.write(bytes);
}

QByteArray TracedLine::readAll()
{
    const QByteArray bytes = m_inner.readAll();
    // Without a trace nothing is gathered, which is why flush can use m_trace untested.
    if (!m_trace || bytes.isEmpty())
        return bytes;
    // The frame carries the time its first piece was read, not the time it became complete.
    if (m_received.isEmpty())
        m_receivedAt = m_now();
    m_received += bytes;
    if (wholeFrame(m_received))
        flush();
    return bytes;
}

void TracedLine::flush()
{
    if (m_received.isEmpty())
        return;
    // A late answer followed by the answer to the next request: two frames
    // whose CRCs fit, though the bytes together fit none.
    qsizetype split = 0;
    // Both parts need at least 4 bytes: for 15 bytes k runs from 4 to 11, and an answer of 7
    // before one of 8 is found at k = 7.
    for (qsizetype k = kShortestFrame;
         !wholeFrame(m_received) && k + kShortestFrame <= m_received.size(); ++k) {
        if (wholeFrame(m_received.first(k)) && wholeFrame(m_received.sliced(k))) {
            split = k;
            break;
        }
    }
    if (split > 0) {
        m_trace->frame(m_receivedAt, "RX", m_received.first(split));
        m_trace->frame(m_receivedAt, "RX", m_received.sliced(split));
    } else {
        // Either one whole frame, or bytes that fit no split, which are shown together as crc=bad.
        m_trace->frame(m_receivedAt, "RX", m_received);
    }
    m_received.clear();
}

} // namespace tq::cli
