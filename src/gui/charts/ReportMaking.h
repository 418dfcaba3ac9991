#pragma once

#include "core/analysis/RecordStatistics.h"
#include "gui/window/AppContext.h"
#include "report/ReportData.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tq {

// The limits the operator typed for one report: temperatures and humidities.
struct TypedLimits {
    ValueLimits temperature;
    ValueLimits humidity;
};

// Whom the records of a report are of, and where they come from.
struct ReportOrigin {
    QString loggerName;
    QString port;
    std::optional<int> address;
    report::ReportSource source;
    QStringList remarks;
};

// "生成报告", as every window makes it: the report of data (its records
// filled in by the window) from origin as a PDF in the folder "data",
// named like the export with ".pdf", never replacing a file: the next
// numbered name is taken when one is. Limits: typed when given, else each
// value's own in alarm.set. The program, the time and the logged-in user
// are filled in here. The file made, after the message; nothing, after the
// message naming the cause, when none was.
std::optional<QString> makeReportFile(AppContext &ctx, report::ReportData data,
                                      const ReportOrigin &origin,
                                      const std::optional<TypedLimits> &typed);

// The folder "data", made when missing; nothing, after the message that
// begins with failure, when it cannot be.
std::optional<QString> dataFolderFor(AppContext &ctx, const QString &failure);

} // namespace tq
