// What every command works with: its options read as numbers and forms,
// and the values per record.
#include "cli/Commands.h"

#include "core/link/NumberText.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/SettingsFile.h"

namespace tq::cli {

using output::Format;

// Both empty outcomes look alike to the caller, who tells them apart by failure.ok() afterwards.
// So failure must be ok on entry, as a fresh Result is.
std::optional<qint64> Context::whole(const QString &name, qint64 lo, qint64 hi,
                                     Result *failure) const
{
    if (!options.isSet(name))
        return std::nullopt;
    const QString text = options.value(name);
    const auto v = number::whole(text, lo, hi, number::Rounding::Exact);
    if (!v)
        *failure = fail(kUsage, QStringLiteral("--%1 应为 %2 到 %3 的整数，而不是“%4”")
                                    .arg(name)
                                    .arg(lo)
                                    .arg(hi)
                                    .arg(text));
    return v;
}

std::optional<Format> Context::format(Result *failure) const
{
    const QString text = options.value(QStringLiteral("format"));
    const auto f = output::parseFormat(text);
    if (!f)
        *failure =
            fail(kUsage, QStringLiteral("--format 应为 text、csv 或 json，而不是“%1”").arg(text));
    return f;
}

std::optional<int> Context::valuesPerRecord(int lowest, int highest, Result *failure)
{
    // The option wins outright: when it is set, ModSet.set is not opened, so a missing or broken
    // file cannot stop the command.
    if (options.isSet(QStringLiteral("values"))) {
        const auto v = whole(QStringLiteral("values"), lowest, highest, failure);
        // v lies between two int bounds, so the cast loses nothing.
        return v ? std::optional<int>(int(*v)) : std::nullopt;
    }
    QString cause;
    const auto setup = ModuleSetup::readFile(folder.file(settingsfile::kModuleFile), &cause);
    // Line breaks in the cause become spaces to keep the message on one line.
    if (!setup) {
        *failure = fail(kFile, cause.replace(u'\n', u' '));
        return std::nullopt;
    }
    // The file is held to the same range as the option. live() passes 1 to 125, so a file saying
    // 200 is refused, as a usage error because --values can get past it.
    if (setup->valuesPerRecord < lowest || setup->valuesPerRecord > highest) {
        *failure =
            fail(kUsage, QStringLiteral("ModSet.set 的每条记录数值个数为 %1，这里用不了（应为 "
                                        "%2 到 %3）；请用 --values 指定")
                             .arg(setup->valuesPerRecord)
                             .arg(lowest)
                             .arg(highest));
        return std::nullopt;
    }
    return int(setup->valuesPerRecord);
}

} // namespace tq::cli
