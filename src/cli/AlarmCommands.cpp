// tq8860m-cli alarms: the limits of alarm.set shown, and changed by an
// operator with an account, each change kept in the history.
#include "cli/Commands.h"

#include "cli/Access.h"
#include "cli/CommandLine.h"
#include "cli/HistoryAccess.h"
#include "cli/Terminal.h"

#include "core/alarms/AlarmHistory.h"
#include "core/alarms/AlarmSettings.h"
#include "core/link/NumberText.h"
#include "core/settings/ProgramFolder.h"

#include <QDateTime>

namespace tq::cli {

namespace {

using alarms::AlarmSettings;

const QString kSet = QStringLiteral("set");
const QString kClear = QStringLiteral("clear");
const QString kLow = QStringLiteral("low");
const QString kHigh = QStringLiteral("high");
const QString kDelay = QStringLiteral("delay");
const QString kCommDelay = QStringLiteral("comm-delay");

// A limit that is not set shows as "--", which keeps it apart from a limit of 0.
QString limitCell(const std::optional<double> &limit)
{
    return limit ? alarms::limitText(*limit) : QStringLiteral("--");
}

void show(const AlarmSettings &settings)
{
    terminal::printLine(QStringLiteral("值        下限      上限      延迟"));
    for (int i = 0; i < alarms::kValueCount; ++i) {
        const alarms::ValueLimits &l = settings.limits(i);
        // The first three cells are padded to ten characters, to stand in columns; the delay comes
        // last and needs no padding.
        terminal::printLine(QStringLiteral("%1%2%3%4")
                                .arg(alarms::valueName(i).leftJustified(10),
                                     limitCell(l.low).leftJustified(10),
                                     limitCell(l.high).leftJustified(10))
                                .arg(l.delay));
    }
    terminal::printLine(
        QStringLiteral("通信中断：连续 %1 个周期没有有效回复").arg(settings.commDelay()));
}

// A limit option: a number, or "" (none).
bool takeLimit(const QCommandLineParser &o, const QString &name, std::optional<double> *limit,
               Result *failure)
{
    // An option that is absent leaves *limit as the caller filled it, and that counts as success.
    if (!o.isSet(name))
        return true;
    const QString text = o.value(name).trimmed();
    // Given but empty, as in --low "", removes the limit; this is different from leaving the
    // option out.
    if (text.isEmpty()) {
        limit->reset();
        return true;
    }
    QString why;
    const auto v = alarms::parseLimit(text, &why);
    if (!v) {
        *failure =
            fail(kUsage, QStringLiteral("--%1 “%2”不能用：%3").arg(name, o.value(name), why));
        return false;
    }
    *limit = v;
    return true;
}

// The index of the value that the option names, spaces around the name ignored. When the name is
// unknown, the failure is filled in and nothing is returned, so callers only have to stop.
std::optional<int> valueNamed(const QCommandLineParser &o, const QString &option, Result *failure)
{
    const auto index = alarms::valueIndex(o.value(option).trimmed());
    if (!index)
        *failure = fail(kUsage, QStringLiteral("--%1 应为 1#温度、1#湿度 … 5#湿度 之一，而不是“%2”")
                                    .arg(option, o.value(option)));
    return index;
}

// The change the options ask for, applied to settings. False, with the
// failure, when an option does not name a value or a usable number.
bool applyOptions(const QCommandLineParser &o, AlarmSettings &settings, Result *failure)
{
    const bool limitsGiven = o.isSet(kLow) || o.isSet(kHigh) || o.isSet(kDelay);
    if (o.isSet(kSet) && o.isSet(kClear)) {
        *failure = fail(kUsage, QStringLiteral("--set 与 --clear 只能用一个"));
        return false;
    }
    // Without --set there is no value these limits could belong to, so this also refuses them next
    // to --clear.
    if (limitsGiven && !o.isSet(kSet)) {
        *failure = fail(kUsage, QStringLiteral("--low、--high、--delay 要与 --set 值名 一起用"));
        return false;
    }
    if (o.isSet(kSet)) {
        const auto index = valueNamed(o, kSet, failure);
        if (!index)
            return false;
        if (!limitsGiven) {
            *failure = fail(kUsage, QStringLiteral("--set 需要 --low、--high 或 --delay"));
            return false;
        }
        // Starts from the present limits, so options left out keep their values: with a low of 5
        // and a high of 30, --high 35 alone gives 5 and 35.
        alarms::ValueLimits limits = settings.limits(*index);
        if (!takeLimit(o, kLow, &limits.low, failure) ||
            !takeLimit(o, kHigh, &limits.high, failure))
            return false;
        if (o.isSet(kDelay)) {
            const auto d =
                number::whole(o.value(kDelay), 1, alarms::kMaxDelay, number::Rounding::Exact);
            if (!d) {
                *failure = fail(kUsage, QStringLiteral("--delay 应为 1 到 %1 的整数，而不是“%2”")
                                            .arg(alarms::kMaxDelay)
                                            .arg(o.value(kDelay)));
                return false;
            }
            limits.delay = int(*d);
        }
        QString why;
        // Low, high and delay go in with one call, so the new limits are judged together and not
        // against a half-changed pair.
        if (!settings.set(*index, limits, &why)) {
            *failure = fail(kUsage, QStringLiteral("%1：%2").arg(alarms::valueName(*index), why));
            return false;
        }
    }
    if (o.isSet(kClear)) {
        const auto index = valueNamed(o, kClear, failure);
        if (!index)
            return false;
        settings.clear(*index);
    }
    // Independent of the branches above: --comm-delay can stand alone or go with either --set or
    // --clear.
    if (o.isSet(kCommDelay)) {
        const auto d =
            number::whole(o.value(kCommDelay), 1, alarms::kMaxDelay, number::Rounding::Exact);
        QString why;
        // A text that is no whole number in range stops at !d, so *d is read only when there is a
        // number.
        if (!d || !settings.setCommDelay(int(*d), &why)) {
            *failure = fail(kUsage, QStringLiteral("--comm-delay 应为 1 到 %1 的整数，而不是“%2”")
                                        .arg(alarms::kMaxDelay)
                                        .arg(o.value(kCommDelay)));
            return false;
        }
    }
    return true;
}

} // namespace

Result alarmSettings(Context &ctx)
{
    const QCommandLineParser &o = ctx.options;
    const QString path = ctx.folder.file(alarms::kAlarmFile);
    QString cause;
    const auto before = AlarmSettings::readFile(path, &cause);
    if (!before)
        return fail(kFile, cause);
    // --low, --high and --delay count even without --set, so that a command with only these
    // reaches the usage failure in applyOptions instead of showing the table.
    const bool changes = o.isSet(kSet) || o.isSet(kClear) || o.isSet(kCommDelay) || o.isSet(kLow) ||
                         o.isSet(kHigh) || o.isSet(kDelay);
    if (!changes) {
        show(*before);
        return {};
    }

    // The options work on a copy; before stays as read, for the comparison below, and a failure
    // halfway through applyOptions leaves the file untouched.
    AlarmSettings after = *before;
    Result failure;
    if (!applyOptions(o, after, &failure))
        return failure;
    // Comes after the options are checked, so a mistyped option fails before a password is asked
    // for, and before the file is written, so a refused account changes nothing.
    if (Result r = access::checkAccount(ctx.options, ctx.folder,
                                        QStringLiteral("修改报警设置要先核对账户"));
        !r.ok())
        return r;
    // The difference between the two states drives all that follows: an empty list ends the
    // command with success, with neither file nor history written, and the same list is printed
    // and recorded as the event.
    const QList<alarms::SettingChange> changed = AlarmSettings::changes(*before, after);
    if (changed.isEmpty()) {
        terminal::printLine(QStringLiteral("报警设置没有变化"));
        return {};
    }
    // The file is written before the event is recorded, so a failed write leaves no history entry
    // for a change that did not happen.
    if (QString error; !after.writeFile(path, &error))
        return fail(kFile, error);
    for (const alarms::SettingChange &c : changed)
        terminal::printLine(QStringLiteral("%1：%2 → %3").arg(c.item, c.before, c.after));

    // The file is changed; the history tells who did it.
    QString why;
    auto store = hist::open(ctx.folder, &why);
    // addEvent runs only on a store that did open; either failure leaves its reason in why.
    if (!store || !store->addEvent(alarms::settingsEvent(changed, QDateTime::currentDateTime(),
                                                         o.value(option::kUser)),
                                   &why)) {
        terminal::errorLine(
            QStringLiteral("tq8860m-cli: %1；报警设置已改，但这次修改没有记入历史").arg(why));
        // The new limits stay in force on disk; only the exit status tells of the missing record.
        // The message is empty because the text has just been printed.
        return {kHistory, {}};
    }
    // The event counts as recorded only once the store has closed without error, so a failure here
    // is reported like a failed addEvent.
    if (!store->close(&why)) {
        terminal::errorLine(
            QStringLiteral("tq8860m-cli: %1；报警设置已改，但这次修改没有记入历史").arg(why));
        return {kHistory, {}};
    }
    return {};
}

} // namespace tq::cli
