// The report: a PDF to sign, made from a raw data text or from a range of
// the history.
#include "cli/Access.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/RecordInput.h"

#include "core/alarms/AlarmSettings.h"
#include "core/history/HistorySettings.h"
#include "core/history/HistoryStore.h"
#include "core/link/NumberText.h"
#include "core/records/RecordMessages.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/SettingsFile.h"
#include "report/PdfReport.h"
#include "report/ReportAlarms.h"
#include "report/ReportFile.h"
#include "report/ReportRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace tq::cli {

namespace {

// Quoted in the usage messages; it has to say the same as the pattern in parseTime.
const QString kTimeForm = QStringLiteral("YYYY-MM-DD[ HH:MM[:SS]]");

// Causes from the readers and the report writer may span lines; here they become part of a
// one-line message. The text is taken by value because replace changes it in place.
QString oneLine(QString text)
{
    return text.replace(u'\n', u' ');
}

// "YYYY-MM-DD[ HH:MM[:SS]]" as the logger's own time. An end reaches to the
// last moment of what it names: the day, the minute or the second.
std::optional<QDateTime> parseTime(const QString &text, bool end)
{
    // Seconds are accepted only after hours and minutes, and those two only together. Group 4
    // therefore stands for the whole time of day, and group 6 for the seconds.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const auto number = [&m](int n) { return m.captured(n).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // The pattern checks digits only; a day such as 2024-02-30 is turned away here.
    if (!date.isValid())
        return std::nullopt;
    // The time when only a date is given: as an end, 2024-05-01 means 23:59:59.999 of that day.
    QTime time = end ? QTime(23, 59, 59, 999) : QTime(0, 0);
    if (m.hasCaptured(4)) {
        const bool seconds = m.hasCaptured(6);
        // With 10:30 a start becomes 10:30:00.000 and an end 10:30:59.999; with 10:30:15 an end
        // becomes 10:30:15.999.
        time = QTime(number(4), number(5), seconds ? number(6) : (end ? 59 : 0), end ? 999 : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    // UTC serves as a clock without daylight saving, so no time of the logger is skipped or moved.
    // Nothing is converted to or from the computer's zone.
    return QDateTime(date, time, Qt::UTC);
}

// Gives the time of one end of the range, or nothing with the failure set. An option that is
// absent and one that cannot be read get different messages, so presence is asked of isSet and not
// of the text being empty.
std::optional<QDateTime> timeOption(const Context &ctx, const QString &name, bool end,
                                    Result *failure)
{
    const QString text = ctx.options.value(name);
    if (!ctx.options.isSet(name)) {
        *failure =
            fail(kUsage, QStringLiteral("--logger 需要 --from 和 --to（%1）").arg(kTimeForm));
        return std::nullopt;
    }
    const auto t = parseTime(text, end);
    if (!t)
        *failure =
            fail(kUsage, QStringLiteral("--%1 应为时间 %2，而不是“%3”").arg(name, kTimeForm, text));
    return t;
}

// What the command line asks of the report, read before anything else is.
struct Request {
    QString out;
    QString logger; // empty: the raw text
    QDateTime from;
    QDateTime to;
    int values = 0;
    // Set when the command line gives any limit: then they alone apply.
    std::optional<ValueLimits> temperature;
    // Set together with temperature or not at all; setLimits tests only temperature and then reads
    // both.
    std::optional<ValueLimits> humidity;
    QString title;
    double activationEnergy = report::kDefaultActivationEnergy;
    bool records = false;
};

// Checks the options in order and stops at the first fault, with the failure set. It opens no
// history and makes no report, so a mistyped command ends before an account is asked for. A
// returned request has either an empty logger, meaning raw text, or a logger name that is not
// blank with from no later than to.
std::optional<Request> readRequest(Context &ctx, Result *failure)
{
    const QCommandLineParser &o = ctx.options;
    // Sets the failure and gives the nullopt that readRequest returns, so each check below is a
    // single statement.
    const auto usage = [failure](const QString &cause) {
        *failure = fail(kUsage, cause);
        return std::nullopt;
    };
    Request q;
    q.out = o.value(QStringLiteral("out"));
    if (q.out.isEmpty())
        return usage(QStringLiteral("需要 --out FILE.pdf"));
    if (!q.out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return usage(QStringLiteral("报告文件 %1 的名字应以 .pdf 结尾").arg(q.out));

    const bool raw = !o.positionalArguments().isEmpty();
    q.logger = o.value(QStringLiteral("logger"));
    // isSet and not the text decides here, so an empty --logger beside RAW is still a conflict.
    if (raw && o.isSet(QStringLiteral("logger")))
        return usage(QStringLiteral("原始数据文件 RAW 和 --logger 只能给一个"));
    if (!raw && !o.isSet(QStringLiteral("logger")))
        return usage(QStringLiteral("需要原始数据文件 RAW（“-”为标准输入），或 --logger NAME "
                                    "--from T --to T"));
    if (raw) {
        // The raw text is not cut by time, so a range given with it is refused instead of being
        // ignored.
        for (const char *name : {"from", "to"})
            if (o.isSet(QLatin1String(name)))
                return usage(QStringLiteral("--%1 只用于 --logger").arg(QLatin1String(name)));
    } else {
        // makeReport takes an empty logger for raw text, so a blank name must not get past this
        // point.
        if (q.logger.trimmed().isEmpty())
            return usage(QStringLiteral("--logger 不能为空"));
        // From takes the first moment of what it names and to the last, so the same date for both
        // covers that whole day and passes the order check below.
        const auto from = timeOption(ctx, QStringLiteral("from"), false, failure);
        if (!from)
            return std::nullopt;
        const auto to = timeOption(ctx, QStringLiteral("to"), true, failure);
        if (!to)
            return std::nullopt;
        if (*from > *to)
            return usage(QStringLiteral("--from 晚于 --to"));
        q.from = *from;
        q.to = *to;
    }

    const auto values = recordValues(ctx, failure);
    if (!values)
        return std::nullopt;
    q.values = *values;

    // Both kinds are read whether or not they were given, so a bad limit is reported here; whether
    // they apply is settled in the loop below.
    const auto temperature = limitsOf(ctx, "t", failure);
    if (!temperature)
        return std::nullopt;
    const auto humidity = limitsOf(ctx, "rh", failure);
    if (!humidity)
        return std::nullopt;
    // One limit is enough to set both kinds. With --t-high alone the humidity limits come from the
    // command line too, and alarm.set is not read for either.
    for (const char *name : {"t-low", "t-high", "rh-low", "rh-high"}) {
        if (o.isSet(QLatin1String(name))) {
            q.temperature = *temperature;
            q.humidity = *humidity;
        }
    }

    // An absent title leaves q.title empty, which later keeps the report's default; a blank one
    // that was given is an error.
    if (o.isSet(QStringLiteral("title"))) {
        q.title = o.value(QStringLiteral("title")).trimmed();
        if (q.title.isEmpty())
            return usage(QStringLiteral("--title 不能为空"));
    }
    if (o.isSet(QStringLiteral("mkt-dh"))) {
        const QString text = o.value(QStringLiteral("mkt-dh"));
        const auto dh = number::parse(text);
        // The finite test is needed beside the comparison: NaN <= 0 is false, so NaN would
        // otherwise pass.
        if (!dh || !std::isfinite(*dh) || *dh <= 0)
            return usage(
                QStringLiteral("--mkt-dh 应为大于 0 的活化能（kJ/mol），而不是“%1”").arg(text));
        q.activationEnergy = *dh;
    }
    q.records = o.isSet(QStringLiteral("records"));
    return q;
}

// The limits of every value: the command line's, or each value's own in
// alarm.set.
Result setLimits(const Context &ctx, const Request &q, report::ReportData *data)
{
    if (q.temperature) {
        // Runs over the series already in data, so the records have to be taken before the limits.
        for (report::ReportSeries &s : data->series)
            s.limits = s.temperature ? *q.temperature : *q.humidity;
        return {};
    }
    QString cause;
    // The file is read only when the command line gave no limit, so a broken alarm.set does not
    // stop a report that brings its own.
    const auto settings =
        alarms::AlarmSettings::readFile(ctx.folder.file(alarms::kAlarmFile), &cause);
    if (!settings)
        return fail(kFile, oneLine(cause));
    report::takeLimits(*settings, data);
    return {};
}

// The port and address the command line gives, else those of the program
// folder's settings, as a download would have used them.
void setLoggerOfSettings(const Context &ctx, report::ReportData *data)
{
    const QCommandLineParser &o = ctx.options;
    QString ignored;
    // The raw text does not say which logger it came from, so this is filled in as far as it is
    // known. A settings file that cannot be read is no failure; the field just stays as it was.
    if (o.isSet(option::kPort))
        data->port = o.value(option::kPort);
    else if (const auto comm =
                 CommSettings::readFile(ctx.folder.file(settingsfile::kCommFile), &ignored))
        data->port = QStringLiteral("COM%1").arg(comm->port);
    // Once --address is given the module settings are not consulted, even when its value is not a
    // whole number from 1 to 255.
    if (o.isSet(option::kAddress)) {
        if (const auto a =
                number::whole(o.value(option::kAddress), 1, 255, number::Rounding::Exact))
            data->address = int(*a);
    } else if (const auto setup =
                   ModuleSetup::readFile(ctx.folder.file(settingsfile::kModuleFile), &ignored)) {
        data->address = setup->deviceAddress;
    }
    // The default name is built from port and address together, so with one of them unknown no
    // name is set.
    if (!data->port.isEmpty() && data->address)
        data->loggerName = history::defaultLoggerName(data->port, *data->address);
}

// The records of the raw text. What was left out is said in the report and,
// after it is made, by the exit status.
Result fromRawText(Context &ctx, const Request &q, report::ReportData *data, RecordCurves *curves)
{
    Result failure;
    const auto raw = rawArgument(ctx, &failure);
    if (!raw)
        return failure;
    *curves = readCurves(raw->text, q.values);
    // Without a single record there is no report. If something was left out, that is the cause to
    // tell; otherwise the text simply held no records.
    if (curves->records() == 0)
        return curves->tally.anyLeftOut() ? reportNotDrawn(*curves) : noRecordsIn(raw->name);
    report::takeRecords(*curves, data);
    data->source.description =
        raw->name == QLatin1String("-")
            ? QStringLiteral("原始数据（标准输入）")
            : QStringLiteral("原始数据 %1").arg(QDir::toNativeSeparators(raw->name));
    // The remark is for the reader of the PDF; the standard error and the exit status get theirs
    // from makeReport once the file is written.
    if (const QStringList left = tq::records::message::leftOut(curves->tally); !left.isEmpty())
        data->remarks.append(QStringLiteral("未计入：") + left.join(QStringLiteral("；")));
    if (const QString mixed = tq::records::message::mixed(curves->tally); !mixed.isEmpty())
        data->remarks.append(mixed);
    setLoggerOfSettings(ctx, data);
    return {};
}

// The logger's memory records from..to in the history, and where the newest
// of them stands in its chain.
Result fromHistory(const Context &ctx, const Request &q, report::ReportData *data)
{
    // Shared by all the calls below. findLogger's answer is read from it, so it must still be
    // empty when that lookup starts.
    QString why;
    const auto url = history::historyUrlOf(ctx.folder.path(), &why);
    if (!url)
        return fail(kFile, oneLine(why));
    // Opening an SQLite history makes it: a report only reads one.
    if (url->engine() == history::HistoryUrl::Engine::Sqlite && !QFileInfo::exists(url->filePath()))
        return fail(
            kFile,
            QStringLiteral("历史数据库 %1 不存在").arg(QDir::toNativeSeparators(url->filePath())));
    history::HistoryStore store;
    if (!store.open(*url, &why))
        return fail(kFile, oneLine(why));
    const auto logger = store.findLogger(q.logger, &why);
    // An empty cause means the lookup worked and found no such name, which is a usage error; a
    // filled one means the history could not be read.
    if (!logger)
        return fail(why.isEmpty() ? kUsage : kFile,
                    why.isEmpty() ? QStringLiteral("历史中没有名为“%1”的记录仪").arg(q.logger)
                                  : oneLine(why));
    // Only readings from the logger's memory are asked for, over the same range as the chain
    // position and the alarms below.
    const auto readings = store.query(logger->id, q.from, q.to, history::Source::Memory, &why);
    if (!readings)
        return fail(kFile, oneLine(why));
    const auto position = store.chainPosition(logger->id, q.from, q.to, &why);
    if (!position)
        return fail(kFile, oneLine(why));
    const auto alarmEvents = report::historyAlarms(store, logger->id, q.from, q.to, &why);
    if (!alarmEvents)
        return fail(kFile, oneLine(why));
    store.close();
    data->alarmEvents = *alarmEvents;

    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // An empty range is a failure here, although the query itself succeeded.
    if (readings->isEmpty())
        return fail(kFile, QStringLiteral("历史中记录仪“%1”在 %2 到 %3 之间没有记录")
                               .arg(q.logger, q.from.toString(format), q.to.toString(format)));

    // The count returned is of readings that contradict one stored earlier for the same time; they
    // do not stop the report but are named in it.
    const int conflicts = report::takeReadings(*readings, q.values, data);
    if (conflicts > 0)
        data->remarks.append(QStringLiteral("有 %1 条记录与先存入的同一时间的记录不同（冲突），"
                                            "报告用先存入的")
                                 .arg(conflicts));
    // Name, port and address come from the history's own entry, not from the command line or the
    // settings files.
    data->loggerName = logger->name;
    data->port = logger->port;
    data->address = logger->address;
    data->source.description =
        QStringLiteral("历史数据 %1，%2 到 %3 的存储记录")
            .arg(url->display(), q.from.toString(format), q.to.toString(format));
    data->source.batch = position->batch;
    data->source.batchHash = QString::fromLatin1(position->hash.toHex());
    return {};
}

} // namespace

// Works in a fixed order: request, writable target, account, records, limits, PDF. The cheap
// checks come first, and the limits wait for the records because they are set on the series those
// create. Any failure up to the writing returns at once.
Result makeReport(Context &ctx)
{
    Result failure;
    const auto q = readRequest(ctx, &failure);
    if (!q)
        return failure;
    // Before the password is asked for: a report that cannot be written is
    // not worth it.
    if (const QString why = report::whyNoNewFile(q->out); !why.isEmpty())
        return fail(kFile, QStringLiteral("报告未能生成：%1").arg(why));
    // The report names the one who made it.
    if (Result r = access::checkAccount(ctx.options, ctx.folder,
                                        QStringLiteral("报告写明由谁生成，要先核对账户"));
        !r.ok())
        return r;

    report::ReportData data;
    if (!q->title.isEmpty())
        data.title = q->title;
    data.program = QCoreApplication::applicationName();
    data.version = QCoreApplication::applicationVersion();
    data.generatedAt = QDateTime::currentDateTime();
    data.generatedBy = ctx.options.value(option::kUser);
    data.includeRecords = q->records;
    data.activationEnergy = q->activationEnergy;

    RecordCurves curves;
    // Holds because readRequest refuses a blank --logger.
    const bool raw = q->logger.isEmpty();
    Result read = raw ? fromRawText(ctx, *q, &data, &curves) : fromHistory(ctx, *q, &data);
    if (!read.ok())
        return read;
    if (Result r = setLimits(ctx, *q, &data); !r.ok())
        return r;

    QString error;
    const auto pages = report::writeReport(data, q->out, &error);
    if (!pages)
        return fail(kFile, QStringLiteral("报告未能生成：%1").arg(oneLine(error)));
    terminal::printLine(
        QStringLiteral("已生成报告 %1（%2 页）").arg(QDir::toNativeSeparators(q->out)).arg(*pages));
    // The PDF is already written here. Raw text with places left out still gives a failure, so a
    // script notices; the history path has no curves to report on.
    return raw ? reportNotDrawn(curves) : Result{};
}

} // namespace tq::cli
