/*
 * Turns a stored reading back into what callers need: scaled values, or the record's 28 bytes
 * rebuilt from its time and words.
 */
#include "core/history/HistoryTypes.h"

#include "core/history/RecordBytes.h"
#include "core/history/ValueScale.h"

namespace tq::history {

std::optional<double> Reading::value(int i) const
{
    if (!replied || i < 0 || i >= kWords)
        return std::nullopt;
    return scaledValue(words[i], source);
}

QByteArray Reading::raw() const
{
    if (source != Source::Memory)
        return {};
    return recordbytes::compose(recordbytes::stampedSeconds(time), words);
}

} // namespace tq::history
