/*
 * Lays out a grid of text cells and paints a run of its rows. Rows, caption and header settings
 * come first; layOut() turns them into column widths, row heights and the height of the head, and
 * the measuring and painting methods only read those results. So layOut() has to run after the
 * last change and before rowsFitting(), height() or paint(). The last two step through the same
 * stored heights, so the same first and count give the space that the painted part takes.
 */
#include "report/ReportTable.h"

#include "report/ReportStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace tq::report {

namespace {

const double kPadX = ReportStyle::mm(1.0);
const double kPadY = ReportStyle::mm(0.6);
const double kCaptionGap = ReportStyle::mm(1.2);
// A wrapping column narrows to this at the least.
const double kNarrowest = ReportStyle::mm(18);

// The natural width of a cell is that of its widest line, not of the whole text, since "\n" breaks
// it.
double linesWidth(const QFontMetricsF &fm, const QString &text)
{
    double w = 0;
    for (const QString &line : text.split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

} // namespace

ReportTable::ReportTable(QList<Column> columns, const QFont &font, const QFont &headerFont,
                         const QPaintDevice *device)
    : m_columns(std::move(columns)), m_font(font), m_headerFont(headerFont), m_device(device)
{}

void ReportTable::setCaption(const QString &caption, const QFont &font)
{
    m_caption = caption;
    m_captionFont = font;
}

void ReportTable::addRow(QStringList cells)
{
    // A short row is filled up with empty cells and a long one is cut, so the loops over the
    // columns can read one cell for each without checking.
    cells.resize(m_columns.size());
    m_rows.append(std::move(cells));
}

double ReportTable::cellHeight(const QFont &font, const QString &text, double width) const
{
    const QFontMetricsF fm(font, m_device);
    // The box is practically endless downwards, so only the width limits the text. An empty cell
    // is measured as a blank, and the result is at least the height of one line.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e9), Qt::TextWordWrap,
                                     text.isEmpty() ? QStringLiteral(" ") : text);
    return std::max(r.height(), fm.height());
}

void ReportTable::layOut(double width)
{
    const QFontMetricsF fm(m_font, m_device);
    const QFontMetricsF hfm(m_headerFont, m_device);
    const int n = int(m_columns.size());
    QList<double> natural(n, 0.0);
    for (int c = 0; c < n; ++c) {
        if (m_headerShown)
            natural[c] = linesWidth(hfm, m_columns.at(c).title);
        for (const QStringList &row : std::as_const(m_rows))
            natural[c] = std::max(natural[c], linesWidth(fm, row.at(c)));
        natural[c] += 2 * kPadX;
    }
    const double total = std::accumulate(natural.cbegin(), natural.cend(), 0.0);
    m_widths = natural;
    if (total <= width) {
        // Spare width is shared in proportion: columns of 20 and 60 mm in a width of 100 become 25
        // and 75.
        for (double &w : m_widths)
            w += (width - total) * w / total;
    } else {
        // The wrapping columns give way first, then every column alike.
        double excess = total - width;
        for (int c = 0; c < n && excess > 0; ++c)
            if (m_columns.at(c).wrap) {
                // In 100 mm, a wrapping column of 90 beside a fixed one of 40 gives up 30 and
                // keeps 60. One of 30 beside a fixed 90 can give only 12 before it is down to 18,
                // which leaves an excess of 8.
                const double give = std::min(excess, std::max(0.0, m_widths[c] - kNarrowest));
                m_widths[c] -= give;
                excess -= give;
            }
        // The widths now add up to width + excess, so this factor brings their sum to width:
        // 100/108 in the second case above. It applies to the wrapping columns too and can take
        // them below kNarrowest.
        if (excess > 0)
            for (double &w : m_widths)
                w *= width / (width + excess);
    }

    const double single = fm.height() + 2 * kPadY;
    m_heights.clear();
    m_heights.reserve(m_rows.size());
    for (const QStringList &row : std::as_const(m_rows)) {
        double h = single;
        for (int c = 0; c < n; ++c) {
            const QString &cell = row.at(c);
            // Only a cell with a line break, or one too wide for its wrapping column, goes through
            // the fuller measuring; others keep the height of a single line. This needs the final
            // widths, so it comes after them.
            if (cell.contains(u'\n') ||
                (m_columns.at(c).wrap && linesWidth(fm, cell) > m_widths.at(c) - 2 * kPadX))
                h = std::max(h, cellHeight(m_font, cell, m_widths.at(c) - 2 * kPadX) + 2 * kPadY);
        }
        m_heights.append(h);
    }
    m_headerHeight = 0;
    if (m_headerShown)
        for (int c = 0; c < n; ++c)
            m_headerHeight =
                std::max(m_headerHeight, cellHeight(m_headerFont, m_columns.at(c).title,
                                                    m_widths.at(c) - 2 * kPadX) +
                                             2 * kPadY);
    // The gap below the caption is counted in here, so paint() takes it off again for the box of
    // the text.
    m_captionHeight =
        m_caption.isEmpty() ? 0 : QFontMetricsF(m_captionFont, m_device).height() + kCaptionGap;
}

double ReportTable::headHeight() const
{
    return m_captionHeight + m_headerHeight;
}

int ReportTable::rowsFitting(int first, double room) const
{
    double used = headHeight();
    int n = 0;
    // With a head of 10, rows of 6 and room for 25, two rows go in (22), as a third would reach
    // 28.
    while (first + n < rows() && (m_rowsPerPage == 0 || n < m_rowsPerPage) &&
           used + m_heights.at(first + n) <= room) {
        used += m_heights.at(first + n);
        ++n;
    }
    return n;
}

double ReportTable::height(int first, int count) const
{
    double h = headHeight();
    for (int r = first; r < first + count; ++r)
        h += m_heights.at(r);
    return h;
}

void ReportTable::paintRow(QPainter &painter, double top, double height, const QStringList &cells,
                           bool header) const
{
    double x = 0;
    for (int c = 0; c < m_columns.size(); ++c) {
        const double w = m_widths.at(c);
        const QRectF cell(x, top, w, height);
        if (header || m_labelColumns.contains(c))
            painter.fillRect(cell, ReportStyle::shade());
        const bool left = !header && m_columns.at(c).alignLeft;
        int flags = Qt::AlignVCenter | (left ? Qt::AlignLeft : Qt::AlignHCenter);
        // Titles wrap in every column, as layOut() measured them. A "\n" breaks the line even
        // without this flag.
        if (header || m_columns.at(c).wrap)
            flags |= Qt::TextWordWrap;
        painter.drawText(cell.adjusted(kPadX, kPadY, -kPadX, -kPadY), flags, cells.at(c));
        x += w;
    }
}

void ReportTable::paint(QPainter &painter, const QPointF &topLeft, int first, int count) const
{
    painter.save();
    painter.translate(topLeft);
    painter.setPen(ReportStyle::ink());
    double y = 0;
    if (!m_caption.isEmpty()) {
        painter.setFont(m_captionFont);
        painter.drawText(QRectF(0, 0, std::accumulate(m_widths.cbegin(), m_widths.cend(), 0.0),
                                m_captionHeight - kCaptionGap),
                         Qt::AlignLeft | Qt::AlignVCenter, m_caption);
        y = m_captionHeight;
    }
    const double top = y;
    // The heights of the rules are collected while the rows are painted, and the lines are drawn
    // last, so that the shading of the cells does not cover them.
    QList<double> rules{y};
    if (m_headerShown) {
        QStringList titles;
        for (const Column &c : m_columns)
            titles.append(c.title);
        painter.setFont(m_headerFont);
        paintRow(painter, y, m_headerHeight, titles, true);
        y += m_headerHeight;
        rules.append(y);
    }
    painter.setFont(m_font);
    for (int r = first; r < first + count; ++r) {
        paintRow(painter, y, m_heights.at(r), m_rows.at(r), false);
        y += m_heights.at(r);
        rules.append(y);
    }

    QList<QLineF> lines;
    const double width = std::accumulate(m_widths.cbegin(), m_widths.cend(), 0.0);
    for (double at : std::as_const(rules))
        lines.append(QLineF(0, at, width, at));
    double x = 0;
    lines.append(QLineF(0, top, 0, y));
    for (double w : m_widths) {
        x += w;
        lines.append(QLineF(x, top, x, y));
    }
    painter.setPen(QPen(ReportStyle::rule(), ReportStyle::mm(0.15)));
    painter.drawLines(lines);
    painter.restore();
}

} // namespace tq::report
