#pragma once

#include "core/history/HistoryUrl.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tq::history {

// history.set in the program folder: one line, the history's URL. Blank
// lines and lines starting with # are skipped.
inline const QString kHistorySettingsFile = QStringLiteral("history.set");

// The URL in the bytes of a history.set; the default (history.sqlite in
// folder) when they hold no line. Nothing, with *why naming file and line,
// for a line that is no usable URL or a second URL line.
std::optional<HistoryUrl> historyUrlFromBytes(const QByteArray &bytes, const QString &file,
                                              const QString &folder, QString *why);

// The history of the program folder: as history.set there says, or the
// default when there is no such file. Nothing, with *why, when the file
// cannot be read or holds no usable URL.
std::optional<HistoryUrl> historyUrlOf(const QString &folder, QString *why);

} // namespace tq::history
