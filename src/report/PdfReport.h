#pragma once

#include "report/ReportData.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The report as a PDF file: A4 portrait, the text selectable, the Chinese
// font embedded (only the characters used).
//
// Painting needs fonts, and so a QGuiApplication: the window has one; a
// program without a window creates one on the "offscreen" platform
// (QT_QPA_PLATFORM=offscreen before it is made). Under a plain
// QCoreApplication, or none, the functions refuse with an error instead of
// painting.
namespace tq::report {

struct RenderedReport {
    QByteArray pdf;
    int pages = 0;
};

// Why data makes no report (no records, readings that do not match the
// records, limits upside down, a ΔH that is no energy); empty when it does.
QString whyNoReport(const ReportData &data);

// The report's bytes; nothing, with *error, when it cannot be painted.
std::optional<RenderedReport> renderReport(const ReportData &data, QString *error);

// Paints the report and writes it as the new file path, which must not
// exist: written beside it, then renamed (ReportFile.h). The number of
// pages; nothing, with *error naming the cause, when no file was made.
std::optional<int> writeReport(const ReportData &data, const QString &path, QString *error);

} // namespace tq::report
