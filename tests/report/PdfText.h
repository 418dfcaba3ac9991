#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

// A PDF read back as its reader gets it, with poppler-utils.
namespace pdftext {

// What a poppler tool writes on its standard output; nothing when it fails.
inline std::optional<QString> poppler(const QString &tool, const QStringList &arguments)
{
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning(
            "%s failed (poppler-utils): %s", qPrintable(tool),
            qPrintable(p.errorString() + u' ' + QString::fromLocal8Bit(p.readAllStandardError())));
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page as pdftotext lays it out.
inline QStringList pageTexts(const QString &pdf)
{
    const auto text =
        poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text)
        return {};
    QStringList pages = text->split(u'\f');
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

inline int pdfPages(const QString &pdf)
{
    const auto info = poppler(QStringLiteral("pdfinfo"), {pdf});
    const auto m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.value_or(QString()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text in the order it was drawn: a table cell's lines together.
inline QString drawnText(const QString &pdf)
{
    return poppler(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
        .value_or(QString());
}

// pdftotext keeps no blank between Chinese characters and figures.
inline QString squeezed(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Whether one line holds the cells in this order, each apart from the next.
inline bool hasRow(const QString &text, const QStringList &cells)
{
    QStringList parts;
    for (const QString &cell : cells) {
        QStringList words;
        for (const QString &w : cell.split(u' ', Qt::SkipEmptyParts))
            words.append(QRegularExpression::escape(w));
        parts.append(words.join(QStringLiteral("\\s*")));
    }
    const QRegularExpression row(QStringLiteral("(^|\\s)") + parts.join(QStringLiteral("\\s+")) +
                                     QStringLiteral("(\\s|$)"),
                                 QRegularExpression::MultilineOption);
    return row.match(text).hasMatch();
}

} // namespace pdftext
