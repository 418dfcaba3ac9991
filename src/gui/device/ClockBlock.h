#pragma once

#include "gui/window/AppContext.h"

namespace tq::device {

// A BCD date-and-time block of the logger (the clock, the start of
// recording) as the seven txtTime boxes show it.
struct ClockBlock {
    quint16 readAt;   // first register of the read
    quint8 writeAt;   // first register of the write (one byte: 0x00xx)
    quint8 coil;      // switched on after the four writes
    bool withWeekday; // whether a read fills the day-of-week box
};

// Reads the block into the boxes. The reply echo comes before or after the
// boxes are filled, as each command has always done it.
void readClockBlock(AppContext &ctx, const ClockBlock &block, bool echoAfterDecode);

// Writes the boxes to the block: four register writes, highest first, with
// a 500 ms pause after each, then the coil. Every box is checked before the
// first write, so a bad box never leaves the block half written.
void writeClockBlock(AppContext &ctx, const ClockBlock &block);

} // namespace tq::device
