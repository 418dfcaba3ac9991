/*
 * Reads and writes a date-and-time block of the logger. A write runs in a fixed order, four
 * registers and then the coil, and can be stopped between steps.
 */
#include "core/device/ClockBlock.h"

#include "core/link/CommandGate.h"

namespace tq::device {

void readClockBlock(RequestCycle &link, quint8 station, const ClockBlock &block,
                    const std::function<void(const QList<std::pair<ClockBox, QString>> &)> &show)
{
    const bool withWeekday = block.withWeekday;
    readRegisters(
        link, station, block.readAt, 4,
        [&](const QByteArray &reply) { show(clockBoxTexts(reply, withWeekday)); }, block.echo);
}

bool ClockBlockWrite::ended() const
{
    return m_stopped || m_link.waiter().stopped();
}

std::optional<WriteResult> ClockBlockWrite::run(const ClockBlock &block,
                                                const std::array<BlockWrite, 4> &writes)
{
    // Lives until run returns by any path, so the pauses fall within the marked activity as well.
    const CommandGate::Mark writing(m_link.gate(), CommandGate::Activity::BlockWrite);
    int done = 0;
    for (const BlockWrite &w : writes) {
        if (m_stopped)
            return std::nullopt;
        const WriteResult r = m_link.writeRegister(0x00, w.reg, w.high, w.low);
        // Looks only at the waiter: a stop() made during the write takes effect after the pause,
        // so a refusal is still returned.
        if (m_link.waiter().stopped())
            return std::nullopt;
        if (r != WriteResult::Sent && r != WriteResult::PortClosed)
            return r;
        if (progress)
            progress(++done);
        m_link.DelayMs(kPauseAfterWriteMs);
        // The pause follows the fourth write too, so a stop during it still keeps the coil from
        // being written.
        if (ended())
            return std::nullopt;
    }
    const WriteResult coil = m_link.writeCoil(0x00, block.coil, 1);
    if (progress && (coil == WriteResult::Sent || coil == WriteResult::PortClosed))
        progress(++done);
    return coil;
}

} // namespace tq::device
