/*
 * Names an office suite from a version text by searching a fixed table. The version query here
 * gives nothing, so GetInstalledOfficeVersion ends at its fixed "Not Install" text.
 */
#include "core/export/OfficeProbe.h"

namespace tq {

QString officeSuiteForVersion(const QString &version)
{
    static const struct {
        const char *contains;
        const char *suite;
    } kTable[] = {
        {"8", "Microsoft Office 97"},       {"9", "Microsoft Office 2000"},
        {"10", "Microsoft Office XP 2002"}, {"11", "Microsoft Office 2003"},
        {"12", "Microsoft Office 2007"},    {"13", "Microsoft Office 2010"},
        {"14", "Microsoft Office 2012"},
    };
    // Rows are tried from the top and matched as substrings: "12.0" fails on "8" to "11" and stops
    // at "12".
    for (const auto &row : kTable) {
        if (version.contains(QLatin1String(row.contains)))
            return QLatin1String(row.suite);
    }
    return {};
}

std::optional<QString> office::wordApplicationVersion()
{
    return std::nullopt;
}

QString GetInstalledOfficeVersion()
{
    // "0" contains no table text, so without a reported version the lookup gives an empty result.
    QString version = QStringLiteral("0");
    const auto reported = office::wordApplicationVersion();
    if (reported)
        version = *reported;
    const QString result = officeSuiteForVersion(version);
    // The object could not be created ("object required"): no suite to name.
    if (!reported)
        return QStringLiteral("Not Install Microsoft Office or Over 2007");
    return result;
}

} // namespace tq
