// The commands on the record memory: download, export and stats.
#include "cli/Commands.h"
#include "cli/HistoryAccess.h"
#include "cli/HistoryKeeping.h"
#include "cli/LoggerLink.h"
#include "cli/RecordFetch.h"
#include "cli/RecordInput.h"
#include "cli/RecordOutput.h"

#include "core/analysis/RecordCurves.h"
#include "core/analysis/RecordStatistics.h"
#include "core/files/FileWriting.h"
#include "core/files/TextFile.h"
#include "core/records/RecordMessages.h"
#include "core/records/RecordText.h"
#include "core/settings/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <limits>

namespace tq::cli {

namespace {
const QString kPrefix = QStringLiteral("tq8860m-cli: ");

// Like the other helpers here that take a failure, it returns nothing and fills *failure when the
// option will not do; on success *failure is left alone.
std::optional<QString> outPath(const Context &ctx, Result *failure)
{
    const QString out = ctx.options.value(QStringLiteral("out"));
    if (out.isEmpty()) {
        *failure = fail(kUsage, QStringLiteral("需要 --out FILE（.xls、.csv 或 .json）"));
        return std::nullopt;
    }
    // The ending decides the kind of file written, so an unknown one is refused here, before a
    // command connects or reads.
    if (!records::kindOf(out)) {
        *failure = fail(kUsage,
                        QStringLiteral("输出文件 %1 的名字应以 .xls、.csv 或 .json 结尾").arg(out));
        return std::nullopt;
    }
    return out;
}

} // namespace

// With --values given, the number is used as it stands, asked for with kRecordWords as the bound.
// Without it the bound is 32767, and valuesFor turns the number found into the values per record.
std::optional<int> recordValues(Context &ctx, Result *failure)
{
    if (ctx.options.isSet(QStringLiteral("values")))
        return ctx.valuesPerRecord(0, tq::records::kRecordWords, failure);
    const auto v = ctx.valuesPerRecord(0, std::numeric_limits<qint16>::max(), failure);
    return v ? std::optional<int>(RecordProcessor::valuesFor(*v)) : std::nullopt;
}

namespace {

// The file a path names, whether or not it exists yet: two paths to one
// file (a link, "..", a relative path) give the same text.
QString identity(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so the folder is resolved and the
    // name put back on. If /data/a links to /data/b, a new /data/a/x.csv gives /data/b/x.csv. A
    // folder that is missing too leaves the plain absolute path.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

// The files a command is to write, checked before anything is read or sent:
// each folder exists and takes a new file, no path is a folder, and no two
// of them (nor the program's page.txt, which a download appends to) are the
// same file, where one would replace the other.
std::optional<Result> checkOutputs(const QStringList &paths, const QStringList &kept)
{
    // Holds the kept files first, then one entry for each path already checked; the lookup of the
    // other name below relies on this order.
    QStringList seen;
    for (const QString &k : kept)
        seen.append(identity(k));
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QString folder = info.absolutePath();
        if (!QFileInfo(folder).isDir())
            return fail(kFile, QStringLiteral("输出文件 %1 无法写入：文件夹 %2 不存在")
                                   .arg(path, QDir::toNativeSeparators(folder)));
        // An empty text means the folder can be written; otherwise it is the reason, quoted in the
        // message.
        if (const QString why = files::whyNotWritable(folder); !why.isEmpty())
            return fail(kFile, QStringLiteral("输出文件 %1 无法写入：文件夹 %2 不能写（%3）")
                                   .arg(path, QDir::toNativeSeparators(folder), why));
        if (info.isDir())
            return fail(kFile, QStringLiteral("输出文件 %1 是一个文件夹").arg(path));
        const QString id = identity(path);
        if (const qsizetype at = seen.indexOf(id); at >= 0) {
            // An index past the kept files counts into paths. With page.txt kept and paths raw and
            // out, an out equal to raw is found at 1, and 1 - 1 = 0 names raw.
            const QString other = at < kept.size() ? kept.at(at) : paths.at(at - kept.size());
            return fail(kUsage,
                        QStringLiteral("%1 和 %2 是同一个文件，一个会覆盖另一个").arg(path, other));
        }
        seen.append(id);
    }
    return std::nullopt;
}

// What a raw text held besides its records, and records that look like more
// than one logger's, on the standard error. The failure when something was
// left out.
Result reportReading(const records::Processed &p)
{
    // Mixed loggers are only a warning: the line is printed, and the result stays ok unless
    // something was left out as well.
    if (const QString mixed = records::mixedLine(p); !mixed.isEmpty())
        terminal::errorLine(kPrefix + mixed);
    if (const QString left = records::leftOutLine(p); !left.isEmpty())
        return fail(kReply, left);
    return {};
}

} // namespace

std::optional<RawText> rawArgument(const Context &ctx, Result *failure)
{
    const QStringList positional = ctx.options.positionalArguments();
    if (positional.isEmpty()) {
        *failure =
            fail(kUsage, QStringLiteral("需要原始数据文件 RAW（page.txt，或“-”为标准输入）"));
        return std::nullopt;
    }
    const QString rawPath = positional.first();
    QByteArray bytes;
    // Standard input is read to its end before anything is processed, so the command waits until
    // the sender closes it.
    if (rawPath == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            *failure = fail(kFile, QStringLiteral("标准输入无法读取：%1").arg(in.errorString()));
            return std::nullopt;
        }
        bytes = in.readAll();
    } else if (QString error; !readFile(rawPath, &bytes, &error)) {
        *failure = fail(kFile, QStringLiteral("原始数据文件无法读取：%1").arg(error));
        return std::nullopt;
    }
    RawText raw{rawPath, QString::fromUtf8(bytes)};
    // Tested on the decoded text, so a file of nothing but spaces and line ends also counts as
    // empty.
    if (raw.text.trimmed().isEmpty()) {
        *failure = fail(kFile, QStringLiteral("原始数据文件 %1 是空的").arg(rawPath));
        return std::nullopt;
    }
    return raw;
}

// Shared by exportRaw and stats, so both answer a raw text without records with the same message
// and code.
Result noRecordsIn(const QString &rawName)
{
    return fail(kFile, QStringLiteral("原始数据文件 %1 中没有记录（没有 5B 5D）").arg(rawName));
}

// Builds the option names from name: "t" reads --t-low and --t-high. Either may be absent, and its
// limit then stays unset, which is no failure.
std::optional<ValueLimits> limitsOf(const Context &ctx, const char *name, Result *failure)
{
    ValueLimits limits;
    // Returns true for an absent option as well as a good one; false means *failure has been
    // filled.
    const auto one = [&](const char *end, std::optional<double> *limit) {
        const QString option = QStringLiteral("%1-%2").arg(QLatin1String(name), QLatin1String(end));
        if (!ctx.options.isSet(option))
            return true;
        const QString text = ctx.options.value(option);
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            *failure = fail(kUsage, QStringLiteral("--%1 应为数值，而不是“%2”").arg(option, text));
            return false;
        }
        *limit = v;
        return true;
    };
    if (!one("low", &limits.lower) || !one("high", &limits.upper))
        return std::nullopt;
    // Equal limits pass: 5 and 5 are accepted, 8 and 2 are not. With only one limit set there is
    // nothing to compare.
    if (limits.lower && limits.upper && *limits.lower > *limits.upper) {
        *failure = fail(kUsage, QStringLiteral("--%1-low 大于 --%1-high").arg(QLatin1String(name)));
        return std::nullopt;
    }
    return limits;
}

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Two decimals with a point whatever the locale, 23.456 giving 23.46, so the text can stand as a
// bare JSON number.
QString fixed(double v)
{
    return QString::number(v, 'f', 2);
}

// One series' statistics for scripts; the extremes and means are missing
// when the series has no reading.
QList<output::Value> statisticsRow(const CurveSeries &series, const SeriesStatistics &st)
{
    using output::Value;
    // With no reading the extremes and the mean have no meaning. They go out as missing values
    // under their usual keys, so a row has the same columns for every series and fits the one CSV
    // header.
    const bool any = st.count > 0;
    const auto number = [any](const QString &key, double v) {
        return any ? Value::number(key, fixed(v)) : Value::missing(key);
    };
    const auto time = [any](const QString &key, const QDateTime &at) {
        return any ? Value::string(key, at.toString(kTimeFormat)) : Value::missing(key);
    };
    // The order here is the order of the CSV columns and JSON members. The mean kinetic value has
    // a test of its own, since it can be absent even when there are readings.
    return {Value::string(QStringLiteral("series"), series.heading),
            Value::string(QStringLiteral("unit"),
                          series.temperature ? QStringLiteral("℃") : QStringLiteral("%RH")),
            Value::number(QStringLiteral("count"), QString::number(st.count)),
            number(QStringLiteral("minimum"), st.minimum),
            time(QStringLiteral("minimum_at"), st.minimumAt),
            number(QStringLiteral("maximum"), st.maximum),
            time(QStringLiteral("maximum_at"), st.maximumAt),
            number(QStringLiteral("mean"), st.mean),
            st.meanKinetic ? Value::number(QStringLiteral("mean_kinetic"), fixed(*st.meanKinetic))
                           : Value::missing(QStringLiteral("mean_kinetic")),
            Value::number(QStringLiteral("seconds_below"), QString::number(st.secondsBelow)),
            Value::number(QStringLiteral("seconds_above"), QString::number(st.secondsAbove))};
}

QString statisticsText(const CurveSeries &series, const SeriesStatistics &st)
{
    const QString unit = series.temperature ? QStringLiteral(" ℃") : QStringLiteral(" %RH");
    QString text = QStringLiteral("%1  读数个数 %2").arg(series.heading).arg(st.count);
    if (st.count > 0) {
        // One call with six texts fills the places in a single pass; the unit, %2, is used three
        // times.
        text += QStringLiteral("  最小值 %1%2（%3）  最大值 %4%2（%5）  平均值 %6%2")
                    .arg(fixed(st.minimum), unit, st.minimumAt.toString(kTimeFormat),
                         fixed(st.maximum), st.maximumAt.toString(kTimeFormat), fixed(st.mean));
        if (st.meanKinetic)
            text += QStringLiteral("  平均动力学温度 %1%2").arg(fixed(*st.meanKinetic), unit);
    }
    // Time outside the limits is named only when there is some, so a series within its limits, or
    // one without limits, gets no such part.
    if (st.secondsOutside() > 0)
        text += QStringLiteral("  超限时间 %1 秒（低于下限 %2 秒，高于上限 %3 秒）")
                    .arg(st.secondsOutside())
                    .arg(st.secondsBelow)
                    .arg(st.secondsAbove);
    return text;
}

} // namespace

// The counterpart of reportReading for curves: mixed loggers give a line on the standard error,
// while left-out data becomes the failure, its several messages joined into one cause.
Result reportNotDrawn(const RecordCurves &curves)
{
    if (const QString mixed = tq::records::message::mixed(curves.tally); !mixed.isEmpty())
        terminal::errorLine(kPrefix + mixed);
    if (const QStringList left = tq::records::message::leftOut(curves.tally); !left.isEmpty())
        return fail(kReply, left.join(QStringLiteral("；")));
    return {};
}
namespace {
// Each series' statistics on the standard output; what was not drawn on the
// standard error.
Result printStatistics(const RecordCurves &curves, output::Format format,
                       const ValueLimits &temperature, const ValueLimits &humidity)
{
    // Made once for all series, so the CSV header comes out before the first row only.
    output::Lines lines(format);
    for (int s = 0; s < curves.series.size(); ++s) {
        const CurveSeries &series = curves.series.at(s);
        // Each series is measured against the limits of its own quantity: the --t ones for
        // temperature, the --rh ones otherwise.
        const SeriesStatistics st =
            seriesStatistics(curves, s, series.temperature ? temperature : humidity);
        const QList<output::Value> row = statisticsRow(series, st);
        // Text must not go through lines, which would write it as CSV.
        if (format == output::Format::Text)
            terminal::printLine(statisticsText(series, st));
        else
            for (const QString &line : lines.of(row))
                terminal::printLine(line);
    }
    // Comes after the printing, so the statistics are out in full even when the command then ends
    // with a failure.
    return reportNotDrawn(curves);
}
} // namespace

// Checks the options and output files first, then connects, fetches, writes the raw text and the
// output, and keeps the download in the history. Problems found in the data are reported last,
// once the files are written.
Result download(Context &ctx)
{
    Result failure;
    const auto out = outPath(ctx, &failure);
    if (!out)
        return failure;
    const auto values = recordValues(ctx, &failure);
    if (!values)
        return failure;
    const bool all = ctx.options.isSet(QStringLiteral("all"));
    const QString raw = ctx.options.value(QStringLiteral("raw"));
    QStringList outputs{*out};
    if (!raw.isEmpty())
        outputs.prepend(raw);
    // Done before connecting, so a bad path costs no time on the line and no half-finished
    // download.
    if (const auto bad = checkOutputs(outputs, {ctx.folder.file(QStringLiteral("page.txt"))}))
        return *bad;
    if (Result r = ctx.connect(); !r.ok())
        return r;
    LoggerLink &logger = *ctx.logger;

    // Empty until fetchRecords, given its address, fills it; an interrupt before that does
    // nothing, hence the test in the handler.
    std::function<void()> stop;
    ctx.onInterrupt = [&stop] {
        if (stop)
            stop();
    };
    const Fetched fetched = fetchRecords(
        logger, all,
        [&ctx](qint64 page, qint64 pages) {
            ctx.progress.show(QStringLiteral("正在读取第 %1/%2 页").arg(page).arg(pages));
        },
        &stop);
    // The handler refers to the local stop, so it must be taken off before any return below.
    ctx.onInterrupt = nullptr;
    // Cleared before messages are written, so that they do not run into the progress text.
    ctx.progress.clear();
    // Pages missed on the way are not this failure: they come in missedPages, and what was read is
    // still written.
    if (!fetched.result.ok())
        return fetched.result;
    if (!fetched.notice.isEmpty())
        terminal::errorLine(kPrefix + fetched.notice);

    // Written before processing, so the raw text is already on disk if writing the output fails.
    if (!raw.isEmpty()) {
        QString error;
        if (!replaceFile(raw, fetched.dataText.toUtf8(), &error))
            return fail(kFile, QStringLiteral("原始数据文件无法写入：%1").arg(error));
    }
    // The window bounds processing by the record count it shows: the count
    // read, or for the whole memory every record it can hold.
    const records::Processed processed =
        records::process(fetched.dataText, *values, fetched.recordCount);
    if (Result r = records::writeOutput(*out, processed); !r.ok())
        return r;
    // The result is held back, not returned at once, because problems with the reading itself rank
    // above it.
    const Result kept = hist::keepDownload(ctx, processed);
    // Only a message: an empty memory does not make the command fail, and the output file has been
    // written all the same.
    if (fetched.noRecords)
        terminal::errorLine(kPrefix + tq::records::message::noRecords());
    Result reading = reportReading(processed);
    // Only one failure can be returned and missed pages come first, so a failure from
    // reportReading is printed here or it would be lost.
    if (!fetched.missedPages.isEmpty()) {
        if (!reading.ok())
            terminal::errorLine(kPrefix + reading.cause);
        // A copy, since fetched is const and sorting works in place; numberRanges is then given
        // the pages in ascending order.
        QList<qint64> pages = fetched.missedPages;
        std::sort(pages.begin(), pages.end());
        return fail(kReply,
                    QStringLiteral("共 %1 页，其中 %2 页没有读到：第 %3 页；它们的记录不在 %4 中")
                        .arg(fetched.pages)
                        .arg(pages.size())
                        .arg(tq::records::numberRanges(pages), *out));
    }
    // Reached with no page missed: left-out records come next in rank, then whatever keepDownload
    // returned.
    return reading.ok() ? kept : reading;
}

Result exportRaw(Context &ctx)
{
    Result failure;
    const auto out = outPath(ctx, &failure);
    if (!out)
        return failure;
    const auto values = recordValues(ctx, &failure);
    if (!values)
        return failure;
    const QStringList positional = ctx.options.positionalArguments();
    QStringList kept;
    // The input counts as a kept file, so an output path that names it is refused before it could
    // replace it. "-" names no file, and a missing argument is left for rawArgument to report.
    if (!positional.isEmpty() && positional.first() != QLatin1String("-"))
        kept.append(positional.first());
    if (const auto bad = checkOutputs({*out}, kept))
        return *bad;
    const auto raw = rawArgument(ctx, &failure);
    if (!raw)
        return failure;
    // A raw file brings no record count, so 0 stands where download passes the count it read.
    const records::Processed processed = records::process(raw->text, *values, 0);
    // Tested before writing, so an existing output file is not replaced when the input has no
    // records.
    if (processed.places <= 0)
        return noRecordsIn(raw->name);
    if (Result r = records::writeOutput(*out, processed); !r.ok())
        return r;
    return reportReading(processed);
}

// Takes its data from the history with --logger, otherwise from a raw text; both ways end in
// printStatistics. The format, values and limits are checked first, so a wrong option fails before
// any data is read.
Result stats(Context &ctx)
{
    Result failure;
    const auto format = ctx.format(&failure);
    if (!format)
        return failure;
    const auto values = recordValues(ctx, &failure);
    if (!values)
        return failure;
    const auto temperature = limitsOf(ctx, "t", &failure);
    if (!temperature)
        return failure;
    const auto humidity = limitsOf(ctx, "rh", &failure);
    if (!humidity)
        return failure;
    if (ctx.options.isSet(hist::kLoggerOption)) {
        if (!ctx.options.positionalArguments().isEmpty())
            return fail(kUsage, QStringLiteral("--logger 与原始数据文件 RAW 只能给一个"));
        const auto curves = hist::curvesFromHistory(ctx, *values, &failure);
        // No curves means curvesFromHistory has put its reason in failure.
        return curves ? printStatistics(*curves, *format, *temperature, *humidity) : failure;
    }
    const auto raw = rawArgument(ctx, &failure);
    if (!raw)
        return failure;

    const RecordCurves curves = readCurves(raw->text, *values);
    // Without records nothing is printed on the standard output, not even a CSV header. Data that
    // was there but left out is reported as such; otherwise the text held no records.
    if (curves.records() == 0)
        return curves.tally.anyLeftOut() ? reportNotDrawn(curves) : noRecordsIn(raw->name);
    return printStatistics(curves, *format, *temperature, *humidity);
}

} // namespace tq::cli
