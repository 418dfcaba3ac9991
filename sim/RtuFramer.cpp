/*
 * Turns a stream of bytes into Modbus RTU request frames. feed() appends bytes and notes their
 * time; next() takes one frame off the front of the buffer, so a caller repeats it until it
 * returns nothing. Frames of known length are cut once complete, others after kGapMs of silence.
 * The times given to both must come from the same clock.
 */
#include "RtuFramer.h"

#include <array>

namespace tq::sim {

namespace {

// Entry n is what eight shifts make of byte n, so modbusCrc() needs one lookup a byte.
std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> table{};
    for (int n = 0; n < 256; ++n) {
        quint16 c = quint16(n);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? quint16((c >> 1) ^ 0xA001) : quint16(c >> 1);
        table[size_t(n)] = c;
    }
    return table;
}

// The frame length that the function code announces, 0 when it needs more
// bytes to tell, -1 when the code has no fixed layout.
int expectedLength(const QByteArray &b)
{
    if (b.size() < 2)
        return 0;
    switch (quint8(b.at(1))) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return 8;
    case 15:
    case 16:
        // Byte 6 counts the data bytes: two registers make 4, so the frame has 7 + 4 + 2 = 13.
        return b.size() < 7 ? 0 : 9 + quint8(b.at(6));
    default:
        return -1;
    }
}

bool crcGood(const QByteArray &frame)
{
    // A frame closed by silence can be this short; the test keeps the CRC reads inside it.
    if (frame.size() < 4)
        return false;
    const quint16 crc = modbusCrc(frame.constData(), frame.size() - 2);
    // Low byte first on the wire.
    return quint8(frame.at(frame.size() - 2)) == (crc & 0xFF) &&
           quint8(frame.at(frame.size() - 1)) == (crc >> 8);
}

} // namespace

quint16 modbusCrc(const char *data, qsizetype size)
{
    static const std::array<quint16, 256> table = makeTable();
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < size; ++i)
        crc = quint16((crc >> 8) ^ table[(crc ^ quint8(data[i])) & 0xFF]);
    return crc;
}

void RtuFramer::feed(const QByteArray &bytes, qint64 nowMs)
{
    if (bytes.isEmpty())
        return;
    m_buffer.append(bytes);
    m_lastByteMs = nowMs;
}

std::optional<QByteArray> RtuFramer::next(qint64 nowMs)
{
    const bool silent = nowMs - m_lastByteMs >= kGapMs;
    while (!m_buffer.isEmpty()) {
        const int length = expectedLength(m_buffer);
        if (length < 0) {
            if (!silent)
                return std::nullopt;
            const QByteArray frame = m_buffer;
            m_buffer.clear();
            if (crcGood(frame))
                return frame;
            ++m_badFrames;
            return std::nullopt;
        }
        if (length == 0 || m_buffer.size() < length) {
            if (silent) { // a fragment: the rest never came
                ++m_badFrames;
                m_buffer.clear();
            }
            return std::nullopt;
        }
        const QByteArray frame = m_buffer.left(length);
        m_buffer.remove(0, length);
        if (crcGood(frame))
            return frame;
        // The loop goes on with the bytes behind the bad frame.
        ++m_badFrames;
    }
    return std::nullopt;
}

qint64 RtuFramer::deadlineMs() const
{
    return m_buffer.isEmpty() ? -1 : m_lastByteMs + kGapMs;
}

} // namespace tq::sim
