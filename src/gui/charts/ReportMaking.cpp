/*
 * Turns a window's records into a PDF report in the data folder and tells the user how it went.
 * makeReportFile completes the data it is given with limits, origin, program, time and user, then
 * gets the folder from dataFolderFor, renders the report and writes it under a free name. Every
 * failure ends in one message through showFailure and an empty result, so a caller need not report
 * it again.
 */
#include "gui/charts/ReportMaking.h"

#include "core/alarms/AlarmSettings.h"
#include "core/export/RecordExport.h"
#include "core/files/FileWriting.h"
#include "core/files/NewFile.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/ProgramState.h"
#include "gui/form/Messages.h"
#include "report/PdfReport.h"
#include "report/ReportFile.h"
#include "report/ReportRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tq {

namespace {

// Tries the numbered names in turn when one is taken; more would be a fault.
constexpr int kMaxNumberedNames = 1000;

void showFailure(AppContext &ctx, const QString &failure, const QString &why)
{
    ctx.messages.show(failure + why, title::kSystemError, MessageIcon::Critical);
}

} // namespace

std::optional<QString> dataFolderFor(AppContext &ctx, const QString &failure)
{
    const QString folder = ctx.folder.file(QStringLiteral("data"));
    // The outcome of creating the folder is not looked at here; the isDir test below decides, and
    // it also catches a plain file that bears the folder's name.
    if (!QFileInfo::exists(folder))
        CreateNewDirectory(folder);
    if (QFileInfo(folder).isDir())
        return folder;
    // With a file in the way that is the cause; otherwise the parent folder is asked, and an empty
    // answer gives the message without brackets.
    const QString cause = QFileInfo::exists(folder)
                              ? QStringLiteral("已有同名的文件")
                              : files::whyNotWritable(QFileInfo(folder).absolutePath());
    const QString name = QDir::toNativeSeparators(folder);
    showFailure(ctx, failure,
                cause.isEmpty() ? QStringLiteral("文件夹“%1”无法创建。").arg(name)
                                : QStringLiteral("文件夹“%1”无法创建（%2）。").arg(name, cause));
    return std::nullopt;
}

std::optional<QString> makeReportFile(AppContext &ctx, report::ReportData data,
                                      const ReportOrigin &origin,
                                      const std::optional<TypedLimits> &typed)
{
    const QString failure = QStringLiteral("报告未能生成：");
    const auto failed = [&](const QString &why) -> std::optional<QString> {
        showFailure(ctx, failure, why);
        return std::nullopt;
    };
    // Typed limits replace those of every series, and alarm.set is then not read, so an unreadable
    // one cannot stop such a report.
    if (typed) {
        for (report::ReportSeries &s : data.series)
            s.limits = s.temperature ? typed->temperature : typed->humidity;
    } else {
        QString cause;
        const auto settings =
            alarms::AlarmSettings::readFile(ctx.folder.file(alarms::kAlarmFile), &cause);
        if (!settings)
            return failed(cause);
        report::takeLimits(*settings, &data);
    }
    data.loggerName = origin.loggerName;
    data.port = origin.port;
    data.address = origin.address;
    data.source = origin.source;
    // Appended, unlike the fields around it, so remarks the window already put into data stay in
    // front.
    data.remarks += origin.remarks;
    data.program = QCoreApplication::applicationName();
    data.version = QCoreApplication::applicationVersion();
    data.generatedAt = ctx.now();
    data.generatedBy = ctx.state.loggedInName;

    // dataFolderFor has shown its own message by now; going through failed here would show a
    // second one.
    const auto folder = dataFolderFor(ctx, failure);
    if (!folder)
        return std::nullopt;
    QString why;
    const auto rendered = report::renderReport(data, &why);
    if (!rendered)
        return failed(why);
    // The first name nothing has: another program may take one meanwhile,
    // and the report then goes under the next.
    QString name = workbookName(data.generatedAt);
    // Cuts the four characters of the workbook ending so that ".pdf" can take their place.
    name.chop(QStringLiteral(".xls").size());
    const QString path = QDir(*folder).filePath(name + QStringLiteral(".pdf"));
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const QString candidate = numberedPath(path, n);
        if (files::pathTaken(candidate))
            continue;
        if (report::writeNewFile(candidate, rendered->pdf, &why)) {
            ctx.messages.show(
                QStringLiteral("报告已生成（%1 页），文件所在位置为").arg(rendered->pages) +
                    QDir::toNativeSeparators(candidate),
                title::kSystemPrompt, MessageIcon::None);
            return candidate;
        }
        // If the name is taken now, the next number is tried; if it is still free, the write
        // failed for another reason, which ends the attempts.
        if (!files::pathTaken(candidate))
            return failed(why);
    }
    return failed(QStringLiteral("文件夹“%1”中这一分钟的报告已太多。")
                      .arg(QDir::toNativeSeparators(*folder)));
}

} // namespace tq
