/*
 * Files the accepted records of a download in the history as one batch and settles which logger
 * they belong to. keepDownload() opens the store, finds or creates the logger, adds the batch and
 * closes the store; each step needs the one before it, and the first that fails ends the
 * download's keeping with one error line. loggerName(), loggerOf() and notKept() do not depend on
 * a download, so a live run picks its logger and words its failures by the same rules.
 */
#include "cli/HistoryKeeping.h"

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/HistoryAccess.h"
#include "cli/LoggerLink.h"

#include "core/history/HistoryTypes.h"

namespace tq::cli::hist {

namespace {
const QString kPrefix = QStringLiteral("tq8860m-cli: ");
// The conflict times an end message names; the rest are counted.
constexpr int kConflictsNamed = 5;

QString timeText(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString notKept(const QString &why, const QString &what)
{
    // The cause may already say that something was not stored; it then stands alone, so the
    // message does not say it twice.
    if (why.contains(QStringLiteral("没有存入历史")))
        return why;
    return QStringLiteral("%1；%2没有存入历史").arg(why, what);
}

std::optional<history::Logger> loggerOf(const Context &ctx, history::HistoryStore &store,
                                        QString *why)
{
    // Without a link the address is 0, as in loggerName(), so the name and the address handed to
    // the store agree.
    const int address = ctx.logger ? ctx.logger->station() : 0;
    return store.findOrCreateLogger(loggerName(ctx), ctx.portName, address,
                                    ctx.options.value(option::kUser), why);
}

QString loggerName(const Context &ctx)
{
    const QString given = ctx.options.value(kLoggerOption).trimmed();
    // A --logger of nothing but blanks counts as not given.
    if (!given.isEmpty())
        return given;
    return history::defaultLoggerName(ctx.portName, ctx.logger ? ctx.logger->station() : 0);
}

Result keepDownload(Context &ctx, const records::Processed &processed)
{
    const auto refused = [](const QString &why) {
        terminal::errorLine(kPrefix + notKept(why, QStringLiteral("这次下载的记录")));
        return Result{kHistory, {}};
    };
    QList<history::MemoryRecord> records;
    records.reserve(processed.records.size());
    for (const records::Processed::Record &r : processed.records)
        records.append({r.stamped, r.raw});

    QString why;
    const auto store = open(ctx.folder, &why);
    if (!store)
        return refused(why);
    const auto logger = loggerOf(ctx, *store, &why);
    if (!logger)
        return refused(why);
    const auto kept = store->addDownload(logger->id, records, &why);
    // A failed close counts as a failure of the whole download, so the counts below are printed
    // only once the store has closed without an error.
    if (!kept || !store->close(&why))
        return refused(why);

    QString line = QStringLiteral("历史数据（记录仪“%1”）：新增 %2 条，已有 %3 条")
                       .arg(logger->name)
                       .arg(kept->added)
                       .arg(kept->duplicates);
    // With 7 conflicts the line gives the count 7, the first five times and then "等".
    if (!kept->conflicts.isEmpty()) {
        QStringList times;
        for (const QDateTime &at : kept->conflicts.mid(0, kConflictsNamed))
            times.append(timeText(at));
        if (kept->conflicts.size() > kConflictsNamed)
            times.append(QStringLiteral("等"));
        line += QStringLiteral("；其中 %1 条与已存的同一时间的记录不同，两者都保留（冲突，见 "
                               "history check）：%2")
                    .arg(kept->conflicts.size())
                    .arg(times.join(QStringLiteral("、")));
    }
    terminal::printLine(line);
    return {};
}

} // namespace tq::cli::hist
