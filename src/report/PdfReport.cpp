/*
 * Turns report data into PDF bytes and, through writeReport, into a new file. writeReport checks
 * the path and calls renderReport, which checks the application, the data and the font before it
 * computes the facts, lays out the blocks and paints them page by page. Layout is finished before
 * painting starts, so the first footer can already give the number of pages. A failure comes back
 * as an empty optional with its cause in *error.
 */
#include "report/PdfReport.h"

#include "report/ReportFacts.h"
#include "report/ReportFile.h"
#include "report/ReportLayout.h"
#include "report/ReportSections.h"
#include "report/ReportStyle.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace tq::report {

namespace {

// Fonts come from the platform integration, which only a QGuiApplication has.
QString whyNoPainting()
{
    // The cast also gives null for a null instance, so no application and a plain QCoreApplication
    // get the same answer.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QStringLiteral("生成报告需要图形应用对象（QGuiApplication）提供字体；"
                              "没有窗口的程序请在 offscreen 平台上创建它");
    return {};
}

} // namespace

QString whyNoReport(const ReportData &data)
{
    const int n = data.records();
    if (n == 0)
        return QStringLiteral("没有记录，无法生成报告");
    if (!data.breakBefore.isEmpty() && data.breakBefore.size() != n)
        return QStringLiteral("记录中断标记有 %1 个，记录有 %2 条")
            .arg(data.breakBefore.size())
            .arg(n);
    for (int r = 0; r < n; ++r)
        if (!data.times.at(r).isValid())
            return QStringLiteral("第 %1 条记录没有有效的时间").arg(r + 1);
    for (const ReportSeries &s : data.series) {
        // reportFacts reaches the readings by record number with at(), which needs one entry per
        // record.
        if (s.readings.size() != n)
            return QStringLiteral("“%1”有 %2 个读数位置，记录有 %3 条")
                .arg(s.heading)
                .arg(s.readings.size())
                .arg(n);
        // Equal limits pass. A NaN limit passes here as well, since comparisons with NaN are
        // false, and is caught by the isfinite test that follows.
        if (s.limits.lower && s.limits.upper && *s.limits.lower > *s.limits.upper)
            return QStringLiteral("“%1”的下限高于上限").arg(s.heading);
        if ((s.limits.lower && !std::isfinite(*s.limits.lower)) ||
            (s.limits.upper && !std::isfinite(*s.limits.upper)))
            return QStringLiteral("“%1”的限值不是有限的数").arg(s.heading);
    }
    // meanKineticTemperature divides by a multiple of ΔH, so zero must not get through.
    if (!(std::isfinite(data.activationEnergy) && data.activationEnergy > 0))
        return QStringLiteral("活化能 ΔH 必须是大于 0 的数（kJ/mol），而不是 %1")
            .arg(data.activationEnergy);
    return {};
}

std::optional<RenderedReport> renderReport(const ReportData &data, QString *error)
{
    const auto fail = [&](const QString &cause) -> std::optional<RenderedReport> {
        // error may be null; the caller then learns only that there is no report.
        if (error)
            *error = cause;
        return std::nullopt;
    };
    if (const QString why = whyNoPainting(); !why.isEmpty())
        return fail(why);
    if (const QString why = whyNoReport(data); !why.isEmpty())
        return fail(why);
    const QString family = ReportStyle::chineseFamily();
    if (family.isEmpty())
        return fail(QStringLiteral("找不到中文字体（Debian 上请安装 fonts-wqy-zenhei）"));

    const ReportFacts facts = reportFacts(data);
    RenderedReport report;
    QBuffer buffer(&report.pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(ReportStyle::kResolution);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(data.title);
    writer.setCreator(QStringLiteral("%1 %2").arg(data.program, data.version).trimmed());

    const ReportStyle style(&writer, family);
    ReportLayout layout(style.content());
    layOutReport(layout, style, data, facts);
    const QList<ReportLayout::Page> &pages = layout.pages();
    report.pages = int(pages.size());

    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("无法开始绘制 PDF"));
    for (int n = 0; n < report.pages; ++n) {
        // begin() has already opened the first page; asking for one here too would leave a blank
        // page in front.
        if (n > 0)
            writer.newPage();
        for (const ReportLayout::Placed &block : pages.at(n))
            block.paint(painter, block.rect);
        paintFooter(painter, style, data, facts, n + 1, report.pages);
    }
    // The end of the document is written here; report.pdf is not a complete file before it.
    painter.end();
    return report;
}

std::optional<int> writeReport(const ReportData &data, const QString &path, QString *error)
{
    // Checked first, so that a report is not painted for nothing.
    if (const QString why = whyNoNewFile(path); !why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    const auto report = renderReport(data, error);
    if (!report)
        return std::nullopt;
    // The whole PDF is in memory by now, so a failed rendering never gets as far as writing.
    if (!writeNewFile(path, report->pdf, error))
        return std::nullopt;
    return report->pages;
}

} // namespace tq::report
