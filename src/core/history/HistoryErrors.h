#pragma once

#include "core/history/HistoryUrl.h"

#include <QSqlError>
#include <QString>

// The operator's words for what went wrong with the history: the database
// named, the cause in Chinese, the driver's own text after it for whoever
// has to look further.
namespace tq::history::errors {

QString causeOf(const QSqlError &error, HistoryUrl::Engine engine);

QString openFailed(const HistoryUrl &url, const QString &cause);
QString writeFailed(const HistoryUrl &url, const QString &cause);
QString readFailed(const HistoryUrl &url, const QString &cause);

} // namespace tq::history::errors
