#pragma once

#include "core/device/DeviceReplies.h"
#include "core/device/DeviceRequests.h"

#include <array>
#include <functional>
#include <optional>

namespace tq::device {

// A BCD date-and-time block of the logger (the clock, the start of
// recording) as the seven clock boxes show it.
struct ClockBlock {
    quint16 readAt;   // first register of the read
    quint8 writeAt;   // first register of the write (one byte: 0x00xx)
    quint8 coil;      // switched on after the four writes
    bool withWeekday; // whether a read fills the day-of-week box
    Echo echo;        // the reply echo before or after the boxes are filled
};

// The clock is read at 001C-001F but written at 0022-0025; coil 8 makes the
// logger take the written time.
inline constexpr ClockBlock kClock{0x001C, 0x22, 0x08, true, Echo::AfterDecode};
// The start of recording: one block address for reading and writing, coil 10
// makes the logger take it. The logger keeps no day of the week here.
inline constexpr ClockBlock kRecordStart{0x0018, 0x18, 0x0A, false, Echo::BeforeDecode};

// Reads the block; show gets the box texts of an answer.
void readClockBlock(RequestCycle &link, quint8 station, const ClockBlock &block,
                    const std::function<void(const QList<std::pair<ClockBox, QString>> &)> &show);

// Writes a block: four register writes, highest first, with a pause after
// each, then the coil. It holds the port from the first write to the coil,
// so the logger never holds registers of two different dates.
class ClockBlockWrite
{
public:
    static constexpr qint32 kPauseAfterWriteMs = 500;
    static constexpr int kWrites = 5; // four registers and the coil

    explicit ClockBlockWrite(RequestCycle &link) : m_link(link) {}

    // After each write that went out (or found the port closed): how many of
    // the five are done.
    std::function<void(int done)> progress;
    // Ends the sequence before its next write.
    void stop() { m_stopped = true; }

    // The result of the write that ended the sequence: a refusal ends it
    // early (a closed port does not: the pauses run all the same), else the
    // coil's. Nothing when it was stopped, or the program is closing.
    std::optional<WriteResult> run(const ClockBlock &block,
                                   const std::array<BlockWrite, 4> &writes);

private:
    bool ended() const;

    RequestCycle &m_link;
    bool m_stopped = false;
};

} // namespace tq::device
