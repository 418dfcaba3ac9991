// The commands that read and set the logger: info, live, clock, interval,
// scan and clear.
#include "cli/Commands.h"
#include "cli/LiveKeeping.h"
#include "cli/LoggerLink.h"
#include "cli/LoggerTime.h"
#include "cli/Output.h"

#include "core/device/ClockBlock.h"
#include "core/device/Registers.h"
#include "core/export/RecordProcessor.h"
#include "core/link/NumberText.h"
#include "core/link/PortKeeper.h"
#include "core/live/LiveValues.h"
#include "core/records/RecordStoreWrites.h"
#include "core/records/RecordText.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/ProgramState.h"
#include "core/settings/SettingsFile.h"

#include <QDateTime>

#include <limits>

namespace tq::cli {

using output::Format;
using output::Value;

namespace {

// The clock is taken by the logger only when its coil arrives, four register
// writes after the first; a clock set to "now" is written that far ahead.
constexpr qint64 kClockLeadMs =
    4 * (RequestCycle::kRegisterWriteWaitMs + device::ClockBlockWrite::kPauseAfterWriteMs);
// How far the clock read back may be from what was written.
constexpr qint64 kClockToleranceMs = 2000;
// Live values come in registers from the first; a reply holds at most 125.
constexpr int kMaxLiveValues = 125;
constexpr quint8 kHighestScanAddress = 249; // 250 answers for every logger
// How long live waits for a port that went, with --count and without
// --reconnect-wait; and the longest wait that may be asked for.
constexpr qint64 kReconnectWaitS = 30;
// Seven days is 604800 seconds; awaitPort() turns it into milliseconds in 64 bits.
constexpr qint64 kMaxReconnectWaitS = 7 * 24 * 3600;

// Codes count from 1 and the table from 0, so code 3 takes kRates[2] and reads "3（14400 波特）". The
// range test keeps the index inside the table; a code outside 1 to 6 is shown as the bare number.
QString baudText(quint16 code)
{
    static const char *const kRates[] = {"4800", "9600", "14400", "19200", "38400", "57600"};
    if (code >= 1 && code <= 6)
        return QStringLiteral("%1（%2 波特）").arg(code).arg(QLatin1String(kRates[code - 1]));
    return QString::number(code);
}

// The lines of a reading as its format wants them; text is the caller's.
void printValues(Format format, output::Lines &lines, const QList<Value> &values)
{
    for (const QString &line : lines.of(values))
        terminal::printLine(line);
    Q_UNUSED(format);
}

// "label   value" lines for people; the labels are Chinese, two columns a
// character on a terminal.
void printLabelled(const QList<std::pair<QString, QString>> &rows)
{
    // Widths are counted in characters here and doubled only when padding. With a longest label of
    // 6 characters, one of 2 gets (6 - 2) * 2 + 2 = 10 spaces: 4 + 10 columns, the same 14 as 12 +
    // 2 for the longest.
    qsizetype width = 0;
    for (const auto &row : rows)
        width = qMax(width, row.first.size());
    for (const auto &[label, text] : rows)
        terminal::printLine(label + QString((width - label.size()) * 2 + 2, u' ') + text);
}

// A word that did not come keeps its key and goes out as missing, so a row has the same fields
// whether or not the logger answered.
Value wordValue(const QString &key, std::optional<quint16> word)
{
    return word ? Value::number(key, QString::number(*word)) : Value::missing(key);
}

// The suffix is left off along with the number: an interval that was not read shows as "?" and not
// as "? 秒".
QString wordText(std::optional<quint16> word, const QString &suffix = {})
{
    return word ? QString::number(*word) + suffix : QStringLiteral("?");
}

// Waits until the keeper has the port open again, at most limitS seconds
// (none: for as long as it takes). False when it did not come back, or the
// command was interrupted.
bool awaitPort(LoggerLink &logger, std::optional<qint64> limitS)
{
    const PortKeeper &keeper = logger.keeper();
    // Without a limit, until stays 0 and is not looked at. The deadline is fixed once, so waking
    // early does not lengthen the wait.
    const qint64 until = limitS ? logger.waiter().nowMs() + *limitS * 1000 : 0;
    while (keeper.waiting() && !logger.stopped()) {
        // The wait is cut into slices of at most kRetryMs, so the keeper, the interrupt and the
        // deadline are looked at again even if nothing wakes it.
        qint64 left = PortKeeper::kRetryMs;
        if (limitS) {
            left = qMin(left, until - logger.waiter().nowMs());
            // A limit of 0 ends here on the first pass: --reconnect-wait 0 means not waiting at
            // all for a port that is gone.
            if (left <= 0)
                return false;
        }
        // The keeper's beat tries the port; its return wakes this wait.
        logger.waiter().waitForBytes(qint32(left));
    }
    // An interrupt counts more than a port that came back at the same moment, so the caller does
    // not start another reading.
    return !keeper.waiting() && !logger.stopped();
}

} // namespace

// Reads one item after another and goes on past a failed one, so a logger that leaves one register
// unanswered still shows the rest. Items that failed appear as "?" or missing, and the first
// failure becomes the result.
Result info(Context &ctx)
{
    Result failure;
    const auto format = ctx.format(&failure);
    if (!format)
        return failure;
    if (Result r = ctx.connect(); !r.ok())
        return r;
    LoggerLink &logger = *ctx.logger;

    Result first; // the first read that failed
    // Only the first failure is kept in first; later ones show just by their empty values. The
    // Read is handed back either way, and its word() is then empty.
    const auto readAt = [&](quint8 station, quint16 reg, quint16 count, const QString &what) {
        const Read r = logger.read(station, 0x03, reg, count);
        if (!r.ok() && first.ok())
            first = logger.failure(r, what);
        return r;
    };
    // Asked at address 250 and not at the chosen station, so this read does not depend on knowing
    // the logger's own address. The reads after it go to logger.station().
    const Read address = readAt(device::kAnyLogger, device::kAddressRegister, 1,
                                QStringLiteral("读取设备地址（地址 250）"));
    const Read baud =
        readAt(logger.station(), device::kBaudRegister, 1, QStringLiteral("读取波特率"));
    const Read interval =
        readAt(logger.station(), device::kIntervalRegister, 1, QStringLiteral("读取记录间隔"));
    const Read clock =
        readAt(logger.station(), device::kClock.readAt, 4, QStringLiteral("读取时钟"));
    const Read start = readAt(logger.station(), device::kRecordStart.readAt, 4,
                              QStringLiteral("读取开始记录时间"));
    const Read storage =
        readAt(logger.station(), device::kStorageStateRegister, 2, QStringLiteral("读取存储状态"));
    const Read count =
        readAt(logger.station(), device::kRecordCountRegister, 1, QStringLiteral("读取记录条数"));
    const Read pointer =
        readAt(logger.station(), device::kRecordPointerRegister, 2, QStringLiteral("读取记录指针"));
    // With the port gone or the run interrupted nothing is printed, since a table of question
    // marks would look like a logger that does not answer.
    if (logger.stopped() || first.status == kPort)
        return logger.notSent();

    // Only the text of a time is shown, so a clock holding no valid date is still printed as it
    // came and is no failure here; clock() does fail on it.
    const std::optional<LoggerTime> clockTime =
        clock.ok() ? std::optional(LoggerTime::fromReply(clock.frame, true)) : std::nullopt;
    const std::optional<LoggerTime> startTime =
        start.ok() ? std::optional(LoggerTime::fromReply(start.frame, false)) : std::nullopt;
    // The pages a download must fetch, as 读记录信息 shows them; empty when
    // the pointer did not come.
    const QString pages =
        pointer.word(0) ? QString::number(records::pagesFromPointer(*pointer.word(0))) : QString();

    if (*format == Format::Text) {
        printLabelled({
            {QStringLiteral("设备地址"), wordText(address.word(0))},
            {QStringLiteral("波特率代码"),
             baud.word(0) ? baudText(*baud.word(0)) : QStringLiteral("?")},
            {QStringLiteral("记录间隔"), wordText(interval.word(0), QStringLiteral(" 秒"))},
            {QStringLiteral("时钟"),
             clockTime ? clockTime->text + u' ' + LoggerTime::weekdayName(clockTime->weekday)
                       : QStringLiteral("?")},
            {QStringLiteral("开始记录时间"), startTime ? startTime->text : QStringLiteral("?")},
            {QStringLiteral("存储状态"),
             wordText(storage.word(0)) + QStringLiteral("  ") + wordText(storage.word(1))},
            {QStringLiteral("记录条数"), wordText(count.word(0))},
            {QStringLiteral("记录指针"), wordText(pointer.word(0))},
            {QStringLiteral("页数"), pages.isEmpty() ? QStringLiteral("?") : pages},
        });
    } else {
        output::Lines lines(*format);
        const auto timeValue = [](const QString &key, const std::optional<LoggerTime> &t) {
            return t ? Value::string(key, t->text) : Value::missing(key);
        };
        // The row is built in a fixed order with every key present, so a script can rely on the
        // fields even when some reads failed.
        printValues(*format, lines,
                    {wordValue(QStringLiteral("address"), address.word(0)),
                     wordValue(QStringLiteral("baud_code"), baud.word(0)),
                     wordValue(QStringLiteral("interval_s"), interval.word(0)),
                     timeValue(QStringLiteral("clock"), clockTime),
                     timeValue(QStringLiteral("recording_start"), startTime),
                     wordValue(QStringLiteral("storage_0029"), storage.word(0)),
                     wordValue(QStringLiteral("storage_002a"), storage.word(1)),
                     wordValue(QStringLiteral("record_count"), count.word(0)),
                     wordValue(QStringLiteral("pointer"), pointer.word(0)),
                     pages.isEmpty() ? Value::missing(QStringLiteral("pages"))
                                     : Value::number(QStringLiteral("pages"), pages)});
    }
    // Ok only if every read was answered; the output above has been printed in both cases.
    return first;
}

// Takes readings at a fixed pace, passing each cycle, answered or not, to kept and to the output.
// A lost port costs readings but does not end the run unless it stays away past the limit. The
// result sums up the failures at the end.
Result live(Context &ctx)
{
    Result failure;
    const auto format = ctx.format(&failure);
    if (!format)
        return failure;
    // The upper bound is that of qint32 because the pause between readings is passed to DelayMs()
    // as one.
    const auto every =
        ctx.whole(QStringLiteral("every"), 1, std::numeric_limits<qint32>::max(), &failure);
    if (!failure.ok())
        return failure;
    const auto count =
        ctx.whole(QStringLiteral("count"), 1, std::numeric_limits<qint64>::max() / 2, &failure);
    if (!failure.ok())
        return failure;
    const auto reconnectWait =
        ctx.whole(QStringLiteral("reconnect-wait"), 0, kMaxReconnectWaitS, &failure);
    if (!failure.ok())
        return failure;
    const auto values = ctx.valuesPerRecord(1, kMaxLiveValues, &failure);
    if (!values)
        return failure;
    // One reading by default; --every alone reads until interrupted.
    const qint64 readings = count ? *count : (every ? 0 : 1);
    // With --count alone, readings are 1000 ms apart.
    const qint64 periodMs = every.value_or(1000);
    // A port that went is waited for as long as an endless run lasts; a run
    // of so many readings is to end some time.
    const std::optional<qint64> waitLimitS =
        reconnectWait ? reconnectWait
                      : (count ? std::optional<qint64>(kReconnectWaitS) : std::nullopt);
    if (Result r = ctx.connect(); !r.ok())
        return r;
    LoggerLink &logger = *ctx.logger;
    PortKeeper &keeper = logger.keeper();
    hist::LiveKeeping kept(ctx);

    // One line when the port goes and one when it is back, whatever the
    // readings do meanwhile; for as long as this run lasts.
    QObject run;
    // run is the context object of both connections. Qt drops them when it is destroyed, whichever
    // return ends live(), so these lines are not printed during anything that follows.
    QObject::connect(&keeper, &PortKeeper::wentAway, &run, [&logger, &keeper] {
        terminal::errorLine(QStringLiteral("tq8860m-cli: 串口 %1已断开，正在等待重新连接…")
                                .arg(logger.portAndDevice(keeper.lostDevice())));
    });
    QObject::connect(&keeper, &PortKeeper::cameBack, &run, [&logger] {
        terminal::errorLine(QStringLiteral("tq8860m-cli: 串口 %1已重新连接")
                                .arg(logger.portAndDevice(logger.context().line.deviceInUse())));
        // Without this awaitPort() would notice the return only when its current slice ran out.
        logger.waiter().wake();
    });

    output::Lines lines(*format);
    // taken counts every cycle, the failed ones included, so the closing message can say "10 次读取中有
    // 3 次失败".
    qint64 failed = 0, taken = 0;
    Result last;
    // A cycle without an answer: its time and no value, in every format.
    const auto showNoReply = [&](const QDateTime &at) {
        const QString time = LoggerTime::format(at);
        if (*format == Format::Text) {
            terminal::printLine(time + QStringLiteral("  无应答"));
            return;
        }
        QList<Value> row{Value::string(QStringLiteral("time"), time)};
        // One missing value per heading keeps this row as wide as a good one, with status still
        // the last field.
        for (int i = 0; i < *values; ++i)
            row.append(Value::missing(RecordProcessor::heading(i)));
        row.append(Value::string(QStringLiteral("status"), QStringLiteral("no_reply")));
        printValues(*format, lines, row);
    };
    // Reading k is due at startMs + k * periodMs, not a period after the last one ended, so the
    // time a reading takes does not add up. With a period of 1000 ms and a reading of 300 ms the
    // pause is 700 ms.
    qint64 startMs = logger.waiter().nowMs();
    for (qint64 k = 0; readings == 0 || k < readings; ++k) {
        if (k > 0) {
            const qint64 left = startMs + k * periodMs - logger.waiter().nowMs();
            // A reading that is already overdue gives a negative rest, which becomes 0: it goes at
            // once, and the following ones catch up with the schedule.
            logger.link().DelayMs(qint32(qMax<qint64>(left, 0)));
        }
        // Looked at after the pause, because an interrupt also ends the pause early and no reading
        // should follow it.
        if (logger.stopped())
            break;
        const QDateTime at = QDateTime::currentDateTime();
        // A cycle that falls in an outage uses up one of the --count readings, so such a run does
        // not grow longer by the readings it lost.
        if (keeper.waiting()) {
            // The port went since the last reading: this one gets no reply.
            ++taken;
            ++failed;
            kept.add(at, Read{Read::Kind::NoReply, {}, {}});
            showNoReply(at);
            last = fail(kReply,
                        QStringLiteral("%1 读取实时数据：串口已断开").arg(LoggerTime::format(at)));
            // False has two causes. An interrupt leaves the loop for the usual summary; a limit
            // that ran out ends the run with kPort, whatever the count of failures.
            if (!awaitPort(logger, waitLimitS)) {
                if (logger.stopped())
                    break;
                return kept.finish(fail(kPort, QStringLiteral("串口 %1断开后 %2 秒内没有重新连接")
                                                   .arg(logger.portAndDevice(keeper.lostDevice()))
                                                   .arg(waitLimitS.value_or(0))));
            }
            // The readings go on at their pace from the return.
            startMs = logger.waiter().nowMs() - k * periodMs;
            // startMs was moved so that reading k + 1 comes one period after the return; otherwise
            // the outage would be made up in a burst. With k = 5, a period of 1000 ms and the port
            // back at 60000, startMs is 55000 and reading 6 is due at 61000.
            continue;
        }
        // Registers from the first, as the window reads them with 起始地址 1.
        Read r = logger.read(logger.station(), 0x03, 0, quint16(*values));
        // NotSent has three meanings here: interrupted, which leaves the loop; a port the keeper
        // has neither lost nor reported lost, which ends the command; and a port lost just now,
        // which counts as no reply so that the next cycle can wait for it.
        if (r.kind == Read::Kind::NotSent) {
            if (logger.stopped())
                break;
            if (!keeper.waiting() && !keeper.lossReported())
                return logger.notSent();
            // The port went during this reading.
            r = Read{Read::Kind::NoReply, {}, {}};
        }
        ++taken;
        kept.add(at, r);
        if (!r.ok()) {
            ++failed;
            // For a single reading last is the command's own result, so its cause is returned and
            // not printed here. In longer runs the cause is printed at once, as the final result
            // gives only the counts.
            last = logger.failure(r, QStringLiteral("%1 读取实时数据").arg(LoggerTime::format(at)));
            // A port that went is told once, by the keeper.
            if (readings != 1 && !keeper.waiting())
                terminal::errorLine(last.cause);
            showNoReply(at);
            continue;
        }
        QList<Value> row{Value::string(QStringLiteral("time"), LoggerTime::format(at))};
        QString text = LoggerTime::format(at);
        for (int i = 0; i < *values; ++i) {
            const QString key = RecordProcessor::heading(i);
            // A word absent from the reply and the logger's own mark for no reading are treated
            // alike. The cycle still counts as answered and its status stays "ok".
            const auto raw = r.word(i);
            if (!raw || *raw == live::kNoReading) {
                row.append(Value::missing(key));
                text += QStringLiteral("  %1 --").arg(key);
                continue;
            }
            // The value is held in hundredths, so 2345 is printed as "23.45", with two decimals
            // even for a whole number.
            const QString number = QString::number(live::hundredths(*raw) / 100.0, 'f', 2);
            row.append(Value::number(key, number));
            text += QStringLiteral("  %1 %2").arg(key, number);
        }
        row.append(Value::string(QStringLiteral("status"), QStringLiteral("ok")));
        if (*format == Format::Text)
            terminal::printLine(text);
        else
            printValues(*format, lines, row);
    }
    // Failures are looked at before the interrupt, so an endless run ended by the operator still
    // reports the readings that failed.
    if (failed > 0)
        return kept.finish(
            readings == 1
                ? last
                : fail(kReply, QStringLiteral("%1 次读取中有 %2 次失败").arg(taken).arg(failed)));
    // Interrupting an endless run is how it ends.
    if (logger.stopped() && readings != 0)
        return kept.finish(logger.notSent());
    // Reached by a run in which every reading was answered, and by an endless one interrupted
    // without a failure.
    return kept.finish({});
}

// Without --set it prints the logger's clock. With it, it writes the time as a sequence of
// register writes and a coil, reads the clock back and compares it with where the written time
// should have got to by then. Only that comparison makes the setting a success.
Result clock(Context &ctx)
{
    const bool setting = ctx.options.isSet(QStringLiteral("set"));
    const QString wanted = ctx.options.value(QStringLiteral("set"));
    const bool now = wanted == QLatin1String("now");
    std::optional<QDateTime> given;
    if (setting && !now) {
        given = LoggerTime::parse(wanted);
        if (!given)
            return fail(kUsage, QStringLiteral("--set 应为 now 或 \"YYYY-MM-DD HH:MM:SS\"（2000 到 "
                                               "2099 年），而不是“%1”")
                                    .arg(wanted));
    }
    if (Result r = ctx.connect(); !r.ok())
        return r;
    LoggerLink &logger = *ctx.logger;

    if (!setting) {
        const Read r = logger.read(device::kClock.readAt, 4);
        if (!r.ok())
            return logger.failure(r, QStringLiteral("读取时钟"));
        // The text is printed before it is judged, so the operator sees what the logger holds even
        // when it is no valid date.
        const LoggerTime t = LoggerTime::fromReply(r.frame, true);
        terminal::printLine(t.text);
        if (!t.at)
            return fail(kReply, QStringLiteral("时钟不是有效的日期时间：%1").arg(t.text));
        return {};
    }

    // Whole seconds only: the logger keeps no fraction. "now" is rounded to
    // the nearest second of the moment the coil makes the logger take it.
    const QDateTime target =
        now ? QDateTime::fromSecsSinceEpoch(
                  (QDateTime::currentMSecsSinceEpoch() + kClockLeadMs + 500) / 1000)
            : *given;
    // For "now", adding 500 before the whole division rounds to the nearest second: 12.600 s
    // becomes 13.100 and gives 13, 12.400 s becomes 12.900 and gives 12. The texts are made before
    // anything is sent, so a time that cannot be written leaves the clock untouched.
    const auto writes =
        device::clockBlockWrites(device::kClock.writeAt, device::clockTextsAt(target));
    if (!writes)
        return fail(kUsage, QStringLiteral("时间 %1 无法写入时钟").arg(LoggerTime::format(target)));
    device::ClockBlockWrite write(logger.link());
    // A write the logger refused or left unanswered ends the sequence: the
    // clock is then not set, whatever a read-back would show.
    Result refused;
    // Besides showing progress, this callback is where the logger's answer to each write is
    // checked, as run() goes on to the next one otherwise. It refers to locals of clock(), which
    // outlive write's run.
    write.progress = [&](int done) {
        ctx.progress.show(
            QStringLiteral("正在写时钟 %1/%2").arg(done).arg(device::ClockBlockWrite::kWrites));
        // The first refusal is kept. With the port closed there is no answer to judge, and refused
        // stays ok so that PortClosed is reported below instead.
        if (refused.ok() && logger.link().line().isOpen()) {
            refused = logger.written();
            if (!refused.ok())
                write.stop();
        }
    };
    const auto written = write.run(device::kClock, *writes);
    ctx.progress.clear();
    // The coil went out at the start of its own wait.
    const qint64 coilAtMs = logger.waiter().nowMs() - RequestCycle::kCoilWriteWaitMs;
    // Must come before the test of written: stop() cuts the sequence short, and the refusal that
    // led to it would otherwise be told as a write that was not sent. After an interrupt the
    // refusal does not count, since the wait for the answer was cut off.
    if (!refused.ok() && !logger.stopped())
        return refused;
    if (!written || *written == WriteResult::PortClosed || logger.stopped())
        return logger.notSent();
    if (*written != WriteResult::Sent)
        return fail(kUsage, QStringLiteral("设备地址 %1 不能用于写入").arg(logger.station()));

    // Taken before the request goes out; the time the reply needs is not in expected and has to
    // fit within the tolerance.
    const qint64 readAtMs = logger.waiter().nowMs();
    const Read r = logger.read(device::kClock.readAt, 4);
    if (!r.ok())
        return logger.failure(r, QStringLiteral("读回时钟"));
    const LoggerTime back = LoggerTime::fromReply(r.frame, true);
    terminal::printLine(back.text);
    // The logger's clock has been running since the coil. With target 12:00:00, the coil at 5000
    // ms and this read at 5800 ms, 12:00:00.800 is expected; reading back 12:00:01 is then 200 ms
    // off.
    const QDateTime expected = target.addMSecs(readAtMs - coilAtMs);
    if (!back.at)
        return fail(kCheck, QStringLiteral("写入 %1 后读回的时钟不是有效的日期时间：%2")
                                .arg(LoggerTime::format(target), back.text));
    const qint64 offMs = expected.msecsTo(*back.at);
    // The sign of offMs tells the direction, positive when the logger is ahead. Its clock has
    // whole seconds only, so part of a second is a normal difference; exactly 2000 ms still
    // passes.
    if (qAbs(offMs) > kClockToleranceMs)
        return fail(kCheck, QStringLiteral(
                                "写入 %1 后读回 %2，相差 %3 秒（允许 %4 秒）：记录仪没有接受新时间")
                                .arg(LoggerTime::format(target), back.text)
                                .arg(QString::number(offMs / 1000.0, 'f', 1))
                                .arg(kClockToleranceMs / 1000));
    return {};
}

Result interval(Context &ctx)
{
    Result failure;
    // The range is that of one 16-bit register. An empty seconds with failure still ok means that
    // the interval is only read.
    const auto seconds = ctx.whole(QStringLiteral("set"), 0, 65535, &failure);
    if (!failure.ok())
        return failure;
    if (Result r = ctx.connect(); !r.ok())
        return r;
    LoggerLink &logger = *ctx.logger;

    if (seconds) {
        // The value goes out as high byte and low byte: 3600 becomes 14 and 16, since 14 * 256 +
        // 16 = 3600.
        const WriteResult w = logger.link().writeRegister(0x00, quint8(device::kIntervalRegister),
                                                          int(*seconds >> 8), int(*seconds & 0xFF));
        // Whether the write went out is settled first, as written() judges the answer to a write
        // that was sent.
        if (w != WriteResult::Sent || logger.stopped())
            return logger.notSent();
        if (Result refused = logger.written(); !refused.ok())
            return refused;
    }
    // Read in both cases, so what is printed is what the logger holds and not what was asked for.
    // After a refused setting a differing value is printed first and then reported.
    const Read r = logger.read(device::kIntervalRegister, 1);
    if (!r.ok())
        return logger.failure(r, seconds ? QStringLiteral("读回记录间隔")
                                         : QStringLiteral("读取记录间隔"));
    terminal::printLine(QString::number(*r.word(0)));
    if (seconds && *r.word(0) != *seconds)
        return fail(kCheck, QStringLiteral("写入记录间隔 %1 秒后读回 %2 秒：记录仪没有接受")
                                .arg(*seconds)
                                .arg(*r.word(0)));
    return {};
}

// Asks each address in turn for its baud code and, where something answers, for its record count.
// Silence at an address is normal; the command fails for lack of answers only if no logger was
// found in the whole range.
Result scan(Context &ctx)
{
    Result failure;
    const auto format = ctx.format(&failure);
    if (!format)
        return failure;
    const auto from = ctx.whole(QStringLiteral("from"), 1, kHighestScanAddress, &failure);
    if (!failure.ok())
        return failure;
    const auto to = ctx.whole(QStringLiteral("to"), 1, kHighestScanAddress, &failure);
    if (!failure.ok())
        return failure;
    if (*from > *to)
        return fail(kUsage, QStringLiteral("--from %1 大于 --to %2").arg(*from).arg(*to));
    if (Result r = ctx.connect(); !r.ok())
        return r;
    LoggerLink &logger = *ctx.logger;

    output::Lines lines(*format);
    int found = 0;
    // The loop counts in 64 bits and narrows inside; the bound of 249 keeps the address within a
    // quint8.
    for (qint64 a = *from; a <= *to; ++a) {
        const auto station = quint8(a);
        ctx.progress.show(
            QStringLiteral("正在询问地址 %1（%2 到 %3）…").arg(a).arg(*from).arg(*to));
        const Read baud = logger.read(station, 0x03, device::kBaudRegister, 1);
        // Nothing more can be sent after an interrupt or a lost port, so the scan ends instead of
        // taking the remaining addresses for silent ones. Loggers already printed stay printed.
        if (baud.kind == Read::Kind::NotSent) {
            ctx.progress.clear();
            return logger.notSent();
        }
        if (baud.kind == Read::Kind::NoReply)
            continue;
        // Something was received, so it is reported, but it is not counted in found: a damaged
        // reply does not show that a logger has this address.
        if (baud.kind == Read::Kind::Damaged) {
            ctx.progress.clear();
            terminal::errorLine(logger.failure(baud, QStringLiteral("地址 %1").arg(a)).cause);
            continue;
        }
        // A refusal is an answer too: a logger is there.
        const Read count = logger.read(station, 0x03, device::kRecordCountRegister, 1);
        // Any other failure of this second read still lists the logger, with its record count as
        // "?" or missing.
        if (count.kind == Read::Kind::NotSent) {
            ctx.progress.clear();
            return logger.notSent();
        }
        ++found;
        // The progress text is cleared before each result, so that the two do not share a line.
        ctx.progress.clear();
        if (*format == Format::Text) {
            terminal::printLine(
                QStringLiteral("地址 %1  波特率代码 %2  记录条数 %3")
                    .arg(a)
                    .arg(baud.word(0) ? baudText(*baud.word(0)) : QStringLiteral("?"),
                         wordText(count.word(0))));
        } else {
            printValues(*format, lines,
                        {Value::number(QStringLiteral("address"), QString::number(a)),
                         wordValue(QStringLiteral("baud_code"), baud.word(0)),
                         wordValue(QStringLiteral("record_count"), count.word(0))});
        }
    }
    ctx.progress.clear();
    if (found == 0)
        return fail(kReply, QStringLiteral("地址 %1 到 %2 都没有应答").arg(*from).arg(*to));
    return {};
}

// Clears the record count, the pointer or both, then reads back what was cleared. Both option
// checks come before connect(), so a call without --yes ends with nothing sent to the logger.
Result clear(Context &ctx)
{
    const bool count = ctx.options.isSet(QStringLiteral("count"));
    const bool pointer = ctx.options.isSet(QStringLiteral("pointer"));
    if (!count && !pointer)
        return fail(kUsage, QStringLiteral("请用 --count 或 --pointer 说明要清除什么"));
    if (!ctx.options.isSet(QStringLiteral("yes")))
        return fail(kUsage,
                    QStringLiteral("清除会丢掉记录仪中的记录：确认请加 --yes（什么也没有发送）"));
    if (Result r = ctx.connect(); !r.ok())
        return r;
    LoggerLink &logger = *ctx.logger;
    RequestCycle &link = logger.link();

    // Each write must go out and be acknowledged before the next one goes.
    Result stopped;
    // Called after each write with its outcome; false means the sequence must not go on. The
    // reason stays in stopped, which is ok only while every write so far was acknowledged.
    const auto acknowledged = [&](WriteResult w, const std::optional<QString> &) {
        if (w != WriteResult::Sent || logger.stopped())
            stopped = logger.notSent();
        else
            stopped = logger.written();
        return stopped.ok();
    };
    // The count goes first. If it fails the command ends here and the pointer is not touched.
    if (count) {
        records::clearCount(link, acknowledged);
        if (!stopped.ok())
            return stopped;
    }
    if (pointer) {
        records::clearPointer(link, acknowledged);
        if (!stopped.ok())
            return stopped;
    }

    Result result;
    QList<std::pair<QString, QString>> rows;
    // The writes were acknowledged, but only a 0 read back counts as cleared. A failed read gives
    // a "?" row and does not keep the other item from being checked; the first problem found
    // becomes the result.
    const auto readBack = [&](quint16 reg, quint16 n, const QString &label, const QString &what) {
        const Read r = logger.read(reg, n);
        if (!r.ok()) {
            if (result.ok())
                result = logger.failure(r, what);
            rows.append({label, QStringLiteral("?")});
            return;
        }
        rows.append({label, QString::number(*r.word(0))});
        if (*r.word(0) != 0 && result.ok())
            result = fail(kCheck,
                          QStringLiteral("清除后读回的%1是 %2，不是 0").arg(label).arg(*r.word(0)));
    };
    if (count)
        readBack(device::kRecordCountRegister, 1, QStringLiteral("记录条数"),
                 QStringLiteral("读回记录条数"));
    // Two registers are read for the pointer, but only the first word is shown and compared with
    // 0, the same word info() derives the pages from.
    if (pointer)
        readBack(device::kRecordPointerRegister, 2, QStringLiteral("记录指针"),
                 QStringLiteral("读回记录指针"));
    if (logger.stopped())
        return logger.notSent();
    // Printed even when a check failed, so the operator sees the values left in the logger beside
    // the error.
    printLabelled(rows);
    return result;
}

} // namespace tq::cli
