#pragma once

#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "cli/Terminal.h"

#include <QCommandLineParser>
#include <functional>
#include <optional>

namespace tq {
class ProgramFolder;
struct ProgramState;
} // namespace tq

namespace tq::cli {

class LoggerLink;

// What a command works with. A command first reads its own options, so that
// a usage error ends it before a password is asked for; then connect()
// checks the account and opens the port, and logger is there.
struct Context {
    const QCommandLineParser &options;
    const ProgramFolder &folder;
    ProgramState &state;
    std::function<Result()> connect;
    LoggerLink *logger = nullptr;
    // Runs when SIGINT or SIGTERM arrives, besides ending every wait.
    std::function<void()> onInterrupt;
    terminal::Progress progress;
    // The port as the operator named it ("COM1", "/dev/ttyUSB0"), once
    // connect() has opened it.
    QString portName;

    // The values per record: --values, else the third field of ModSet.set.
    std::optional<int> valuesPerRecord(int lowest, int highest, Result *failure);
    // An option read as a whole number in [lo, hi]; nothing when it is not
    // set (failure untouched) or not such a number (failure set).
    std::optional<qint64> whole(const QString &name, qint64 lo, qint64 hi, Result *failure) const;
    // --format; nothing (failure set) for a form it does not know.
    std::optional<output::Format> format(Result *failure) const;
};

Result info(Context &ctx);
Result live(Context &ctx);
Result clock(Context &ctx);
Result interval(Context &ctx);
Result scan(Context &ctx);
Result clear(Context &ctx);
Result download(Context &ctx);
Result exportRaw(Context &ctx);
Result stats(Context &ctx);
Result makeReport(Context &ctx);
Result historyList(Context &ctx);
Result historyExport(Context &ctx);
Result historyImport(Context &ctx);
Result historyVerify(Context &ctx);
Result historyCheck(Context &ctx);
Result historyBackup(Context &ctx);
Result alarmSettings(Context &ctx);
Result monitor(Context &ctx);

} // namespace tq::cli
