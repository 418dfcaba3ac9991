#pragma once

#include "cli/ExitStatus.h"
#include "cli/RecordOutput.h"

#include "core/analysis/RecordCurves.h"
#include "core/history/HistoryStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tq {
class ProgramFolder;
}

// The history of the program folder as the command line reads and writes
// it: where it is, which logger, which range, and its readings in the forms
// the record commands already write.
namespace tq::cli {

struct Context;

namespace hist {

inline const QString kLoggerOption = QStringLiteral("logger");

// The history history.set in the folder names (history.sqlite there when
// there is no such file), open. Nothing, with *why naming the database (or
// history.set) and the cause, when it cannot be used.
std::unique_ptr<history::HistoryStore> open(const ProgramFolder &folder, QString *why);

// A time as the commands take it: "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or
// "YYYY-MM-DD HH:MM:SS", the logger's local time. The end of a range takes
// in the whole day or minute it names; its beginning starts there.
std::optional<QDateTime> parseTime(const QString &text, bool endOfRange);

// --from, --to and --source: a range from the first reading to the last
// where a bound is not given, every source unless one is named.
struct Range {
    QDateTime from;
    QDateTime to;
    history::Source source = history::Source::All;
};
std::optional<Range> rangeOf(const Context &ctx, Result *failure);

// The logger --logger names, which must be in the history already.
std::optional<history::Logger> namedLogger(const Context &ctx, history::HistoryStore &store,
                                           Result *failure);

// The values each row gives: --values (0-10), else the module settings' V.
std::optional<int> rowValues(Context &ctx, Result *failure);

// Readings as processing leaves records, ready for the writers of download:
// one row per reading in the order given, a missing reading (or a live cycle
// without a reply) an empty cell.
records::Processed processedOf(const QList<history::Reading> &readings, int valuesPerRecord);

// Readings as curves to sum up: a live cycle without a reply is no point,
// and the curves break there, as they do where time goes back.
RecordCurves curvesOf(const QList<history::Reading> &readings, int valuesPerRecord);

// The readings of --logger over --from/--to/--source as curves, for stats.
std::optional<RecordCurves> curvesFromHistory(Context &ctx, int valuesPerRecord, Result *failure);

} // namespace hist
} // namespace tq::cli
