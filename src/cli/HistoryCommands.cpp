// history list, export, import, verify, check and backup: the history of
// the program folder read back, checked, copied, and fed with old downloads.
#include "cli/Access.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/HistoryAccess.h"
#include "cli/LoggerLink.h"

#include "core/files/FileWriting.h"
#include "core/files/TextFile.h"
#include "core/records/RecordMessages.h"
#include "core/records/RecordReading.h"

#include <QDir>

namespace tq::cli {

namespace {

using output::Format;
using output::Value;

// The same shape hist::parseTime accepts, so a printed time can be given back to --from or --to.
// Milliseconds are dropped.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// An invalid time gives an empty text. A valid one is written in the zone it carries, without
// conversion.
QString timeText(const QDateTime &at)
{
    return at.isValid() ? at.toString(kTimeFormat) : QString();
}

// Turns the reason hist::open gives into a history failure, so the commands below share one exit
// status for a store that does not open.
std::unique_ptr<history::HistoryStore> openStore(const Context &ctx, Result *failure)
{
    QString why;
    auto store = hist::open(ctx.folder, &why);
    if (!store)
        *failure = fail(kHistory, why);
    return store;
}

} // namespace

// The format is settled before the store is opened, so a bad one is reported first. A history
// without loggers is still a success.
Result historyList(Context &ctx)
{
    Result failure;
    const auto format = ctx.format(&failure);
    if (!format)
        return failure;
    const auto store = openStore(ctx, &failure);
    if (!store)
        return failure;
    QString why;
    const auto loggers = store->list(&why);
    if (!loggers)
        return fail(kHistory, why);
    // One Lines serves the whole listing. It may return several lines for a single row, hence the
    // inner loop further down.
    output::Lines lines(*format);
    for (const history::LoggerSummary &s : *loggers) {
        if (*format == Format::Text) {
            QString text = QStringLiteral("%1  %2 地址 %3  ")
                               .arg(s.logger.name,
                                    s.logger.port.isEmpty() ? QStringLiteral("-") : s.logger.port)
                               .arg(s.logger.address);
            // A logger can be known before it has any reading; its first time is then invalid, and
            // a phrase takes the place of the span.
            text += s.first.isValid()
                        ? QStringLiteral("%1 至 %2  ").arg(timeText(s.first), timeText(s.last))
                        : QStringLiteral("没有读数  ");
            text += QStringLiteral("%1 条（记录仪记录 %2，实时采集 %3）")
                        .arg(s.count())
                        .arg(s.memoryCount)
                        .arg(s.liveCount);
            terminal::printLine(text);
            continue;
        }
        // A logger without readings still gets both time fields, marked missing, so each row
        // carries the same keys.
        const auto time = [](const QString &key, const QDateTime &at) {
            return at.isValid() ? Value::string(key, timeText(at)) : Value::missing(key);
        };
        for (const QString &line :
             lines.of({Value::string(QStringLiteral("logger"), s.logger.name),
                       Value::string(QStringLiteral("port"), s.logger.port),
                       Value::number(QStringLiteral("address"), QString::number(s.logger.address)),
                       time(QStringLiteral("first"), s.first), time(QStringLiteral("last"), s.last),
                       Value::number(QStringLiteral("memory"), QString::number(s.memoryCount)),
                       Value::number(QStringLiteral("live"), QString::number(s.liveCount)),
                       Value::number(QStringLiteral("count"), QString::number(s.count()))}))
            terminal::printLine(line);
    }
    // Only the text form says that the list is empty; in the other formats a script would have to
    // tell this sentence from data.
    if (loggers->isEmpty() && *format == Format::Text)
        terminal::printLine(
            QStringLiteral("历史数据库 %1 中还没有记录仪").arg(store->url().display()));
    return {};
}

// The options that can be judged alone are checked before the store is opened, so a mistyped one
// gives the usage status whatever state the history is in. The logger's name has to wait, as only
// the store knows which names exist.
Result historyExport(Context &ctx)
{
    Result failure;
    const QString out = ctx.options.value(QStringLiteral("out"));
    if (out.isEmpty())
        return fail(kUsage, QStringLiteral("需要 --out FILE（.xls、.csv 或 .json）"));
    // Refused here, before a possibly long query whose result could not be written under this
    // name.
    if (!records::kindOf(out))
        return fail(kUsage,
                    QStringLiteral("输出文件 %1 的名字应以 .xls、.csv 或 .json 结尾").arg(out));
    const auto range = hist::rangeOf(ctx, &failure);
    if (!range)
        return failure;
    const auto values = hist::rowValues(ctx, &failure);
    if (!values)
        return failure;
    const auto store = openStore(ctx, &failure);
    if (!store)
        return failure;
    const auto logger = hist::namedLogger(ctx, *store, &failure);
    if (!logger)
        return failure;
    QString why;
    const auto readings = store->query(logger->id, range->from, range->to, range->source, &why);
    if (!readings)
        return fail(kHistory, why);
    // No readings in the range is not a failure here, unlike in curvesFromHistory: the writer is
    // handed zero rows and the message counts 0.
    if (Result r = records::writeOutput(out, hist::processedOf(*readings, *values)); !r.ok())
        return r;
    terminal::printLine(QStringLiteral("记录仪“%1”的 %2 条读数已导出到 %3")
                            .arg(logger->name)
                            .arg(readings->size())
                            .arg(QDir::toNativeSeparators(out)));
    return {};
}

// Options, account and file are all dealt with before the store is opened, so a failure in any of
// them leaves the history untouched. Keep that order when adding a check.
Result historyImport(Context &ctx)
{
    // Position 0 is the subcommand. at() requires the entry to exist, so the number of arguments
    // must have been checked before this runs.
    const QString path = ctx.options.positionalArguments().at(1); // after "import"
    const QString name = ctx.options.value(hist::kLoggerOption).trimmed();
    if (name.isEmpty())
        return fail(kUsage, QStringLiteral("需要 --logger NAME：导入的记录属于哪台记录仪"));
    // The logger's port and address, when the operator gives them, for a
    // logger the history does not know yet; none is an empty port, not a
    // missing one.
    QString port = QStringLiteral("");
    // The parsed port's own text is passed on rather than what was typed, so the history gets one
    // spelling.
    if (ctx.options.isSet(option::kPort)) {
        const auto p = PortName::parse(ctx.options.value(option::kPort));
        if (!p)
            return fail(kUsage,
                        QStringLiteral("--port 应为 COMn（n 为 1 到 255）或设备路径，而不是“%1”")
                            .arg(ctx.options.value(option::kPort)));
        port = p->text();
    }
    Result failure;
    // An empty address has two meanings, not given or not valid, so the failure is tested and not
    // the optional. Later value_or(0) stands for "not given", which cannot be mistaken for an
    // address, as those start at 1.
    const auto address = ctx.whole(option::kAddress, 1, 255, &failure);
    if (!failure.ok())
        return failure;
    // Comes before the file is read, so an operator who is refused learns nothing about the file
    // and changes nothing.
    if (Result r = access::checkAccount(ctx.options, ctx.folder,
                                        QStringLiteral("导入会改变历史数据 要先核对账户"));
        !r.ok())
        return r;

    QByteArray bytes;
    if (QString error; !readFile(path, &bytes, &error))
        return fail(kFile, QStringLiteral("原始数据文件无法读取：%1").arg(error));
    const tq::records::RecordReading reading = tq::records::readRecords(QString::fromUtf8(bytes));
    const tq::records::ReadingTally tally = reading.tally();
    // A text whose pieces were all left out does contain something, so it passes with an empty
    // list and ends in the reply failure at the bottom, which names what was left out.
    if (reading.records.isEmpty() && !tally.anyLeftOut())
        return fail(kFile, QStringLiteral("原始数据文件 %1 中没有记录（没有 5B 5D）").arg(path));
    // Only the time stamp and the raw bytes are handed over; anything else the reader worked out
    // is not passed on.
    QList<history::MemoryRecord> records;
    records.reserve(reading.records.size());
    for (const tq::records::MemoryRecord &r : reading.records)
        records.append({r.stamped, r.raw});

    const auto store = openStore(ctx, &failure);
    if (!store)
        return failure;
    QString why;
    // The port, address and user matter when the name is new. An existing logger is looked up by
    // the same call, so repeated imports under one name gather in one place.
    const auto logger = store->findOrCreateLogger(name, port, int(address.value_or(0)),
                                                  ctx.options.value(option::kUser), &why);
    if (!logger)
        return fail(kHistory, why);
    // Closing counts as part of the import: its failure is reported as a history failure, and the
    // success line below is not printed. When adding fails, the explicit close is not attempted.
    const auto kept = store->addDownload(logger->id, records, &why);
    if (!kept || !store->close(&why))
        return fail(kHistory, why);

    // Printed ahead of the checks on left-out pieces, so the operator sees what was stored even
    // when the command goes on to fail.
    QString line = QStringLiteral("%1 中的 %2 条记录导入记录仪“%3”：新增 %4 条，已有 %5 条")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(records.size())
                       .arg(logger->name)
                       .arg(kept->added)
                       .arg(kept->duplicates);
    if (!kept->conflicts.isEmpty())
        line += QStringLiteral("；其中 %1 条与已存的同一时间的记录不同，两者都保留（见 history "
                               "check）")
                    .arg(kept->conflicts.size());
    terminal::printLine(line);
    // Only a warning on the error output; the exit status does not change.
    if (const QString mixed = tq::records::message::mixed(tally); !mixed.isEmpty())
        terminal::errorLine(QStringLiteral("tq8860m-cli: ") + mixed);
    // The records that could be read are already in the history and stay there. The status tells a
    // script that the file was not taken in whole.
    if (const QStringList left = tq::records::message::leftOut(tally); !left.isEmpty())
        return fail(kReply, left.join(QStringLiteral("；")));
    return {};
}

// Keeps two outcomes apart: a check that could not be carried out gives kHistory, and one that ran
// and found a batch differing from its hash gives kCheck.
Result historyVerify(Context &ctx)
{
    Result failure;
    const auto store = openStore(ctx, &failure);
    if (!store)
        return failure;
    QString why;
    const auto result = store->verify(&why);
    if (!result)
        return fail(kHistory, why);
    // Batches count from 1, so the ones before the bad one number badBatch - 1: a mismatch in
    // batch 5 reports 4 that agree, and one in batch 1 reports 0.
    if (!result->ok)
        return fail(kCheck, QStringLiteral("历史数据库 %1 已被改动：第 %2 批与它的散列不符（%3）；"
                                           "之前的 %4 批相符")
                                .arg(store->url().display())
                                .arg(result->badBatch)
                                .arg(result->problem)
                                .arg(result->badBatch - 1));
    terminal::printLine(QStringLiteral("历史数据库 %1：%2 批，全部与散列相符；最后一批的散列 %3")
                            .arg(store->url().display())
                            .arg(result->batches)
                            .arg(QString::fromLatin1(result->headHash.toHex())));
    return {};
}

// Lists the times for which a logger has differing records, with every version kept. Finding some
// is a result, not a failure: the status is kOk with or without conflicts.
Result historyCheck(Context &ctx)
{
    Result failure;
    const auto format = ctx.format(&failure);
    if (!format)
        return failure;
    const auto store = openStore(ctx, &failure);
    if (!store)
        return failure;
    QList<history::Logger> loggers;
    QString why;
    // A name the history does not know ends in a usage error here, rather than in a misleading
    // report of no conflicts.
    if (ctx.options.isSet(hist::kLoggerOption)) {
        const auto logger = hist::namedLogger(ctx, *store, &failure);
        if (!logger)
            return failure;
        loggers.append(*logger);
    } else {
        const auto all = store->list(&why);
        if (!all)
            return fail(kHistory, why);
        for (const history::LoggerSummary &s : *all)
            loggers.append(s.logger);
    }
    output::Lines lines(*format);
    // Counts conflicting times over all the loggers, not versions: one time with three versions
    // adds 1. It decides whether the closing sentence is printed.
    int times = 0;
    for (const history::Logger &logger : std::as_const(loggers)) {
        // May fail after lines for earlier loggers have been printed, so the exit status, not the
        // output, says whether the listing is whole.
        const auto conflicts = store->conflicts(logger.id, &why);
        if (!conflicts)
            return fail(kHistory, why);
        for (const history::Conflict &c : *conflicts) {
            ++times;
            if (*format == Format::Text)
                terminal::printLine(QStringLiteral("记录仪“%1”  %2  %3 条不同的记录")
                                        .arg(logger.name, timeText(c.stamped))
                                        .arg(c.versions.size()));
            // In text, the versions stand under the heading just printed. In the other formats
            // each row repeats the logger and the time, so it can be read alone.
            for (const history::Conflict::Version &v : c.versions) {
                // Two capital digits for each byte with spaces between, so the bytes 0x5b 0x5d
                // read "5B 5D".
                const QString raw = QString::fromLatin1(v.raw.toHex(' ')).toUpper();
                if (*format == Format::Text) {
                    terminal::printLine(QStringLiteral("  第 %1 批（存入于 %2 UTC）  %3")
                                            .arg(v.batch)
                                            .arg(timeText(v.stored), raw));
                    continue;
                }
                for (const QString &line : lines.of(
                         {Value::string(QStringLiteral("logger"), logger.name),
                          Value::string(QStringLiteral("time"), timeText(c.stamped)),
                          Value::number(QStringLiteral("version"), QString::number(v.conflict)),
                          Value::number(QStringLiteral("batch"), QString::number(v.batch)),
                          Value::string(QStringLiteral("stored_utc"), timeText(v.stored)),
                          Value::string(QStringLiteral("raw"), raw)}))
                    terminal::printLine(line);
            }
        }
    }
    if (times == 0 && *format == Format::Text)
        terminal::printLine(QStringLiteral("历史数据库 %1 中没有冲突：每个记录时间只有一条记录")
                                .arg(store->url().display()));
    return {};
}

// The target is looked at before the backup runs, because afterwards the file exists through the
// backup itself and the two cases could no longer be told apart.
Result historyBackup(Context &ctx)
{
    const QString file = ctx.options.positionalArguments().at(1); // after "backup"
    // An existing file is never replaced: that is the history's own rule,
    // told apart here only for the exit status.
    const bool taken = files::pathTaken(file);
    Result failure;
    // Opening comes before the target matters, so a history that cannot be opened gives kHistory
    // even when the file name is taken.
    const auto store = openStore(ctx, &failure);
    if (!store)
        return failure;
    QString why;
    // The store alone decides whether the copy is made; the earlier look only picks between the
    // file status and the history status once it has refused.
    if (!store->backup(file, &why))
        return fail(taken ? kFile : kHistory, why);
    // A relative name is shown resolved against the working directory, so "b.sqlite" given in
    // /data is reported as /data/b.sqlite; an absolute one stays as it is.
    terminal::printLine(QStringLiteral("历史数据库 %1 已备份到 %2")
                            .arg(store->url().display(),
                                 QDir::toNativeSeparators(QDir::current().absoluteFilePath(file))));
    return {};
}

} // namespace tq::cli
