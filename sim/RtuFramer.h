#pragma once

#include <QByteArray>
#include <optional>

namespace tq::sim {

// CRC-16/MODBUS of the whole array, table-driven: deliberately not the
// program's own routine, so that the simulator checks the program's frames
// with an implementation of its own.
quint16 modbusCrc(const char *data, qsizetype size);

// Cuts the bytes coming down the line into request frames. The length of a
// frame follows from its function code (8 bytes, or 9 + byte count for
// functions 15 and 16); a frame of another function ends with a pause on
// the line. Frames with a bad CRC are dropped, as are bytes left hanging
// when the line falls silent.
class RtuFramer
{
public:
    static constexpr qint64 kGapMs = 50;

    void feed(const QByteArray &bytes, qint64 nowMs);
    // The next complete frame with a good CRC, CRC included.
    std::optional<QByteArray> next(qint64 nowMs);
    // When bytes now waiting will be dropped or closed as a frame; -1 when
    // nothing waits.
    qint64 deadlineMs() const;
    void clear() { m_buffer.clear(); }

    int badFrames() const { return m_badFrames; }

private:
    QByteArray m_buffer;
    qint64 m_lastByteMs = 0;
    int m_badFrames = 0;
};

} // namespace tq::sim
