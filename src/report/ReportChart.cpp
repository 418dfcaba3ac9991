/*
 * Draws the curves of one unit with their axes, limit lines and legend. The constructor computes
 * what does not depend on the position on the page: ranges, ticks, merged limits, legend rows and
 * thinned curves. paint then maps these onto a rectangle, which should have the size given to the
 * constructor, because legend wrapping and thinning were worked out for that width. The layers go
 * on in a fixed order, axes, curves, limits, legend, and a later one covers an earlier one.
 */
#include "report/ReportChart.h"

#include "report/CurveThinning.h"
#include "report/ReportText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tq::report {

namespace {

// Room kept around the plot: value labels on the left, the unit above, time labels below. The
// legend's height is added to the bottom in plotIn.
const double kAxisLeft = ReportStyle::mm(14);
const double kAxisRight = ReportStyle::mm(3);
const double kAxisTop = ReportStyle::mm(5);
const double kAxisBottom = ReportStyle::mm(6);
const double kLegendRow = ReportStyle::mm(5);
const double kLegendSample = ReportStyle::mm(6);
const double kLegendGap = ReportStyle::mm(5);
// One column of the thinning: about 170 per inch, finer than a printed line.
const double kColumnWidth = ReportStyle::mm(0.15);
const double kCurveWidth = ReportStyle::mm(0.3);
const double kDotRadius = ReportStyle::mm(0.45);
constexpr int kMaxTimeTicks = 8;
constexpr int kMaxValueTicks = 8;

} // namespace

// Keeps a reference to style, which must outlive the chart. series holds positions that are valid
// in both data.series and facts.values; the first one decides the unit shown for all, so they must
// not mix temperature and humidity.
ReportChart::ReportChart(const ReportStyle &style, const ReportData &data, const ReportFacts &facts,
                         const QList<int> &series, const QList<double> &x, const QList<bool> &gaps,
                         const QSizeF &size)
    : m_style(style)
{
    const bool temperature = !series.isEmpty() && data.series.at(series.first()).temperature;
    m_unit = text::unit(temperature);
    if (!x.isEmpty() && x.constLast() > x.constFirst()) {
        m_from = x.constFirst();
        m_to = x.constLast();
    } else {
        // One record, or none, spans no time. The range -1..1 puts x = 0 in the middle of the plot
        // and keeps m_to - m_from from being zero, as the painting divides by it.
        m_from = -1;
        m_to = 1;
    }

    // The range starts inside out, so the first number sets both ends. With neither readings nor
    // limits low stays above high, and 0..1 is taken instead.
    double low = qInf();
    double high = -qInf();
    for (int s : series) {
        const ValueFacts &v = facts.values.at(s);
        if (v.statistics.count > 0) {
            low = std::min(low, v.statistics.minimum);
            high = std::max(high, v.statistics.maximum);
        }
        // Limits widen the range too, so their lines lie inside the plot even when the readings
        // stay far away. Values that share a limit share its line: two upper limits of 30 are kept
        // once, but an upper and a lower limit of 30 stay two lines.
        const auto line = [this, &low, &high](double value, bool upper) {
            low = std::min(low, value);
            high = std::max(high, value);
            for (const LimitLine &l : std::as_const(m_limits))
                if (l.value == value && l.upper == upper)
                    return;
            m_limits.append({value, upper});
        };
        if (v.limits.lower)
            line(*v.limits.lower, false);
        if (v.limits.upper)
            line(*v.limits.upper, true);
    }
    if (low > high) {
        low = 0;
        high = 1;
    }
    m_scale = valueScale(low, high, kMaxValueTicks);

    if (facts.first.isValid())
        for (const TimeTick &t : timeTicks(facts.first, facts.last, kMaxTimeTicks))
            m_timeTicks.append({double(facts.first.secsTo(t.at)), t.label});

    // The legend under the plot, in as many rows as it needs.
    const double legendWidth = size.width() - kAxisLeft - kAxisRight;
    const QFont font = m_style.small();
    QPointF legendAt(0, 0);
    for (int s : series) {
        Curve c;
        c.label = data.series.at(s).heading;
        if (facts.values.at(s).statistics.count == 0)
            c.label += QStringLiteral("（无读数）");
        const double w = kLegendSample + ReportStyle::mm(1) + m_style.textWidth(font, c.label);
        // Wraps only when the row already holds an entry; a label wider than the legend gets its
        // own row without an empty one above it.
        if (legendAt.x() > 0 && legendAt.x() + w > legendWidth)
            legendAt = QPointF(0, legendAt.y() + kLegendRow);
        c.legendAt = legendAt;
        legendAt.rx() += w + kLegendGap;
        m_curves.append(std::move(c));
    }
    // Top of the last row plus one row: with two rows of 5 mm this is 5 + 5 = 10 mm.
    m_legendHeight = legendAt.y() + kLegendRow;

    // A plot 150 mm wide gets about 1000 columns, so a curve without gaps has at most about 2000
    // points however many records there are.
    const int columns =
        std::max(1, int(plotIn(QRectF(QPointF(0, 0), size)).width() / kColumnWidth));
    for (int i = 0; i < series.size(); ++i) {
        const ReportSeries &s = data.series.at(series.at(i));
        // The legend loop appended the curves in the order of series, so both lists share the
        // position i.
        Curve &c = m_curves[i];
        // Integer division pairs the positions: 0 and 1 take colour 0, 2 and 3 take colour 1. A
        // temperature and a humidity paired in this way look alike in their separate charts.
        c.colour = ReportStyle::curve(series.at(i) / 2);
        c.pieces = thinCurve(x, s.readings, gaps, m_from, m_to, columns);
    }
}

QRectF ReportChart::plotIn(const QRectF &rect) const
{
    return rect.adjusted(kAxisLeft, kAxisTop, -kAxisRight, -(kAxisBottom + m_legendHeight));
}

double ReportChart::yAt(const QRectF &plot, double value) const
{
    // Painter coordinates grow downwards, values upwards: on a scale of 0..50, the value 0 lies on
    // plot.bottom(), 25 half way up and 50 on plot.top().
    return plot.bottom() - (value - m_scale.low) / (m_scale.high - m_scale.low) * plot.height();
}

void ReportChart::paint(QPainter &painter, const QRectF &rect) const
{
    // The blocks of a page share one painter; without save and restore this chart's pen, brush and
    // font would carry over to the next block.
    painter.save();
    const QRectF plot = plotIn(rect);
    paintAxes(painter, plot);
    paintCurves(painter, plot);
    paintLimits(painter, plot);
    paintLegend(painter, QPointF(plot.left(), rect.bottom() - m_legendHeight));
    painter.restore();
}

void ReportChart::paintAxes(QPainter &painter, const QRectF &plot) const
{
    const auto yOf = [&](double v) { return yAt(plot, v); };
    const auto xOf = [&](double s) {
        return plot.left() + (s - m_from) / (m_to - m_from) * plot.width();
    };
    const double thin = ReportStyle::mm(0.1);
    const QFont font = m_style.small();
    const double line = m_style.lineHeight(font);
    painter.setFont(font);

    // As many decimals as the step needs: 0.5 has a logarithm of about -0.3, floored to -1, which
    // gives one; 0.02 gives two and 5 gives none. The 1e-9 keeps a logarithm that comes out a hair
    // below a whole number from adding a decimal.
    const int decimals = std::max(0, -int(std::floor(std::log10(m_scale.step) + 1e-9)));
    for (double v : m_scale.ticks) {
        const double y = yOf(v);
        painter.setPen(QPen(ReportStyle::shade().darker(110), thin));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ReportStyle::ink());
        painter.drawText(
            QRectF(plot.left() - kAxisLeft, y - line / 2, kAxisLeft - ReportStyle::mm(1.2), line),
            Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', decimals));
    }
    painter.drawText(QRectF(plot.left() - kAxisLeft, plot.top() - kAxisTop, kAxisLeft, kAxisTop),
                     Qt::AlignLeft | Qt::AlignVCenter, m_unit);

    const double labelWidth = ReportStyle::mm(24);
    for (const auto &[at, label] : m_timeTicks) {
        const double x = xOf(at);
        painter.setPen(QPen(ReportStyle::shade().darker(110), thin));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(ReportStyle::ink());
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + ReportStyle::mm(1)));
        painter.drawText(
            QRectF(x - labelWidth / 2, plot.bottom() + ReportStyle::mm(1.2), labelWidth, line),
            Qt::AlignHCenter | Qt::AlignTop, label);
    }
    painter.setPen(QPen(ReportStyle::ink(), ReportStyle::mm(0.2)));
    // With a brush set, drawRect would fill the plot and cover the grid.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
}

void ReportChart::paintLimits(QPainter &painter, const QRectF &plot) const
{
    const QFont font = m_style.small();
    const double line = m_style.lineHeight(font);
    painter.setFont(font);
    const auto yOf = [&](double v) { return yAt(plot, v); };
    for (const LimitLine &l : m_limits) {
        const double y = yOf(l.value);
        const QColor colour = l.upper ? ReportStyle::upper() : ReportStyle::lower();
        QPen pen(colour, ReportStyle::mm(0.3), Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(colour);
        const QString label = QStringLiteral("%1 %2 %3")
                                  .arg(l.upper ? QStringLiteral("上限") : QStringLiteral("下限"),
                                       text::value(l.value), m_unit);
        // Where there is no room on the usual side, the label is pushed back into the plot: for an
        // upper limit on the top edge it stands under the line.
        const double w = m_style.textWidth(font, label) + ReportStyle::mm(1);
        // Above an upper limit and below a lower one, inside the plot.
        const double top =
            l.upper ? std::max(plot.top(), y - line) : std::min(y, plot.bottom() - line);
        const QRectF box(plot.right() - w - ReportStyle::mm(0.5), top, w, line);
        // The curves are already drawn, and the white box keeps them from running through the
        // text.
        painter.fillRect(box, Qt::white);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

void ReportChart::paintCurves(QPainter &painter, const QRectF &plot) const
{
    // The same mapping as yAt, with the factors worked out once because it runs for every point.
    const double sx = plot.width() / (m_to - m_from);
    const double sy = plot.height() / (m_scale.high - m_scale.low);
    const auto at = [&](const QPointF &p) {
        return QPointF(plot.left() + (p.x() - m_from) * sx,
                       plot.bottom() - (p.y() - m_scale.low) * sy);
    };
    // Wider than the plot by a dot's radius, so that a dot on the border is drawn whole.
    painter.setClipRect(plot.adjusted(-kDotRadius, -kDotRadius, kDotRadius, kDotRadius));
    for (const Curve &c : m_curves) {
        // Lines need a pen and no brush, dots a brush and no pen, so each kind is gathered in its
        // own path and drawn in one call.
        QPainterPath lines;
        QPainterPath dots;
        for (const QList<QPointF> &piece : c.pieces) {
            if (piece.size() == 1) {
                dots.addEllipse(at(piece.first()), kDotRadius, kDotRadius);
                continue;
            }
            lines.moveTo(at(piece.first()));
            for (qsizetype i = 1; i < piece.size(); ++i)
                lines.lineTo(at(piece.at(i)));
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(c.colour, kCurveWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(lines);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.colour);
        painter.drawPath(dots);
    }
    // The legend lies below the plot and would be cut away if the clip stayed on.
    painter.setClipping(false);
}

void ReportChart::paintLegend(QPainter &painter, const QPointF &topLeft) const
{
    painter.setFont(m_style.small());
    for (const Curve &c : m_curves) {
        const QPointF at = topLeft + c.legendAt;
        const double middle = at.y() + kLegendRow / 2;
        painter.setPen(QPen(c.colour, ReportStyle::mm(0.6)));
        painter.drawLine(QPointF(at.x(), middle), QPointF(at.x() + kLegendSample, middle));
        painter.setPen(ReportStyle::ink());
        painter.drawText(QRectF(at.x() + kLegendSample + ReportStyle::mm(1), at.y(),
                                ReportStyle::mm(60), kLegendRow),
                         Qt::AlignLeft | Qt::AlignVCenter, c.label);
    }
}

} // namespace tq::report
