#include "core/history/ValueScale.h"

#include "core/live/LiveValues.h"

namespace tq::history {

std::optional<double> scaledValue(quint16 word, Source source)
{
    if (word == kNoReading)
        return std::nullopt;
    if (source == Source::Live)
        return live::hundredths(word) / 100.0;
    // The processing's rule for a record's word (two's complement once the
    // high byte is above 0x30: 0x3100 is -529.92).
    return (word >> 8) > 0x30 ? (int(word) - 65536) / 100.0 : word / 100.0;
}

} // namespace tq::history
