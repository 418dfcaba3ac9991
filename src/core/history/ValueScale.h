#pragma once

#include "core/history/HistoryTypes.h"

#include <optional>

namespace tq::history {

// A stored word in the unit of its channel (hundredths), signed as the rest
// of the program reads it: a record's word as processing does (high byte
// above 0x30 is negative), a live word as the live panel does (above 40000
// is negative). 0xFFFF is no reading.
std::optional<double> scaledValue(quint16 word, Source source);

} // namespace tq::history
