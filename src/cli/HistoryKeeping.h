#pragma once

#include "cli/ExitStatus.h"
#include "cli/RecordOutput.h"

#include "core/history/HistoryStore.h"

#include <QString>
#include <optional>

namespace tq::cli {

struct Context;

namespace hist {

// The logger the readings of a download or a live run belong to: --logger,
// else the port as the operator named it and the address ("COM1-2").
QString loggerName(const Context &ctx);

// A failure of the history as one line that says what is not in it.
QString notKept(const QString &why, const QString &what);

// The logger of loggerName() in the store, made when it is new.
std::optional<history::Logger> loggerOf(const Context &ctx, history::HistoryStore &store,
                                        QString *why);

// The records a download's processing accepted, into the history of its
// logger as one batch; one line on the standard output counts what was
// added, what the history held already and the conflicts, by their times.
// When the history fails, one line on the standard error names the database
// and the cause and says the records are not in it; the result is then
// kHistory, its cause already shown.
Result keepDownload(Context &ctx, const records::Processed &processed);

} // namespace hist
} // namespace tq::cli
