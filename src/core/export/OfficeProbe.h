#pragma once

#include <QString>
#include <optional>

namespace tq {

// The office suite named by a word processor version text: the first row of
// the table whose text occurs anywhere in version ("14.0" gives "Microsoft
// Office 2012"); the empty text when no row matches (15.0, 16.0).
QString officeSuiteForVersion(const QString &version);

// Names the installed office suite by asking the word processor's
// automation server ("Word.Application.8") for its version. Without such a
// server the answer is "Not Install Microsoft Office or Over 2007".
QString GetInstalledOfficeVersion();

namespace office {
// The version the automation server reports; nothing when the server object
// cannot be created. This platform has no such server.
std::optional<QString> wordApplicationVersion();
} // namespace office

} // namespace tq
