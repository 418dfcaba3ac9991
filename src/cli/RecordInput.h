#pragma once

#include "cli/Commands.h"

#include "core/analysis/RecordCurves.h"
#include "core/analysis/RecordStatistics.h"

#include <QString>
#include <optional>

// What the commands on records read from the command line alike: the raw
// data text, the values a record gives, the limits.
namespace tq::cli {

// The raw data text named by the first argument: a file as page.txt holds it
// or as the 数据源 box shows it, or "-" for the standard input.
struct RawText {
    QString name;
    QString text;
};
std::optional<RawText> rawArgument(const Context &ctx, Result *failure);
Result noRecordsIn(const QString &rawName);

// The values a record gives: --values up to the ten a record holds; the
// module settings' V may ask for more (the window takes the ten then).
std::optional<int> recordValues(Context &ctx, Result *failure);

// --NAME-low and --NAME-high: the limits of one kind of value, each optional.
std::optional<ValueLimits> limitsOf(const Context &ctx, const char *name, Result *failure);

// What lay in the text and counts for nothing, on the standard error. The
// failure when something was left out.
Result reportNotDrawn(const RecordCurves &curves);

} // namespace tq::cli
