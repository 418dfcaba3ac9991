/*
 * Draws record curves as line series on a Qt chart, with legend entries that switch curves on and
 * off, fitted axes and a read-out of the nearest point. Both constructors reduce their input to
 * one DrawnCurve per series, with NaN marking a break, and then call build(), which makes the
 * axes, pieces, legend handlers and labels. From then on m_drawn is only read: fitAxes() and
 * hoverAt() walk it instead of the Qt series, skipping NaN and hidden curves. The series number s
 * is the common index of m_curves.series, m_drawn, m_pieces and m_shown.
 */
#include "gui/charts/CurveChart.h"

#include "core/records/RecordMessages.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsEllipseItem>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>
#include <limits>

namespace tq {

// The chart's view: a drag zooms into the rectangle dragged; the mouse
// position goes to the chart for the nearest point.
class CurveView : public QChartView
{
public:
    CurveView(QChart *chart, CurveChart *owner) : QChartView(chart), m_owner(owner)
    {
        setRubberBand(QChartView::RectangleRubberBand);
        setRenderHint(QPainter::Antialiasing);
        // Without tracking, Qt sends move events only while a button is held, and the read-out
        // would not follow a free mouse.
        setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The base class needs every move to stretch its rubber band. With the left button down
        // the move belongs to that zoom drag, so the read-out is left alone.
        QChartView::mouseMoveEvent(event);
        if (!(event->buttons() & Qt::LeftButton))
            m_owner->hoverAt(event->position().toPoint());
    }

private:
    CurveChart *m_owner;
};

// The wall clock's date and time are taken as if they were UTC, so the milliseconds do not depend
// on the computer's time zone or its daylight saving.
void CurveChart::DrawnCurve::append(const QDateTime &wall, AxisTime &axis, double value)
{
    const qint64 ms = QDateTime(wall.date(), wall.time(), Qt::UTC).toMSecsSinceEpoch();
    append(ms, axis(ms), value);
}

// The three lists grow together, so index k means the same point in each of them; a break has
// times too, only its value is NaN.
void CurveChart::DrawnCurve::append(qint64 wall, qint64 at, double value)
{
    wallMs.append(wall);
    x.append(at);
    values.append(value);
}

CurveChart::CurveChart(const RecordCurves &curves, QWidget *parent)
    : QWidget(parent), m_curves(curves)
{
    // Every record is drawn; a curve breaks where something lies between
    // two records that was not drawn.
    constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();
    // All series share the times of the records, so both forms of each time are worked out once
    // here and reused for every series.
    AxisTime axis;
    QList<qint64> wall, at;
    wall.reserve(m_curves.records());
    at.reserve(m_curves.records());
    for (const QDateTime &t : std::as_const(m_curves.times)) {
        wall.append(QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch());
        at.append(axis(wall.constLast()));
    }
    m_drawn.resize(m_curves.series.size());
    for (int s = 0; s < m_curves.series.size(); ++s) {
        DrawnCurve &d = m_drawn[s];
        const QList<double> &values = m_curves.series.at(s).values;
        for (int r = 0; r < m_curves.records(); ++r) {
            // The break is an extra point at the time of the record after the gap, so a curve can
            // have more points than there are records. Values 20, 21, 22 with a break before the
            // third become 20, 21, NaN, 22, which buildPieces() draws as a line of two points and
            // a dot.
            if (m_curves.breakBefore.at(r))
                d.append(wall.at(r), at.at(r), kBreak);
            d.append(wall.at(r), at.at(r), values.at(r));
        }
    }
    build();
}

CurveChart::CurveChart(const RecordCurves &curves, const history::ThinnedCurves &thinned,
                       QWidget *parent)
    : QWidget(parent), m_curves(curves), m_thinned(true)
{
    AxisTime axis;
    m_drawn.resize(m_curves.series.size());
    for (const history::ThinnedSeries &t : thinned.series) {
        for (int s = 0; s < m_curves.series.size(); ++s) {
            // Series are matched by their index field, not by position in the list. A curve with
            // no thinned counterpart keeps an empty DrawnCurve and still gets a legend entry.
            if (m_curves.series.at(s).index != t.index)
                continue;
            for (qsizetype k = 0; k < t.times.size(); ++k)
                m_drawn[s].append(t.times.at(k), axis, t.values.at(k));
        }
    }
    build();
}

CurveChart::~CurveChart() = default;

QChartView *CurveChart::view() const
{
    return m_view;
}

// Empty when the tally has neither left-out nor mixed records to tell of; build() then hides the
// label.
QString CurveChart::notDrawnText() const
{
    QString text;
    if (const QStringList parts = records::message::leftOut(m_curves.tally); !parts.isEmpty())
        text = QStringLiteral("未画出：") + parts.join(QStringLiteral("；")) + u'。';
    if (const QString mixed = records::message::mixed(m_curves.tally); !mixed.isEmpty())
        text += mixed + u'。';
    return text;
}

// Runs once, from a constructor, in an order its steps rely on: the axes exist before
// buildPieces() attaches lines to them, and the pieces are in the chart before their legend
// markers are looked up.
void CurveChart::build()
{
    m_chart = newCurveChart();
    bool temperatures = false;
    bool humidities = false;
    // The conditional yields the variable to assign to, so each flag ends up true if at least one
    // series is of that kind.
    for (const CurveSeries &series : std::as_const(m_curves.series))
        (series.temperature ? temperatures : humidities) = true;
    m_axes = addCurveAxes(m_chart, {.timeFormat = QStringLiteral("MM-dd hh:mm"),
                                    .temperature = temperatures,
                                    .humidity = humidities});

    m_pieces.resize(m_curves.series.size());
    m_shown = QList<bool>(m_curves.series.size(), true);
    for (int s = 0; s < m_curves.series.size(); ++s)
        buildPieces(s);
    for (int s = 0; s < m_curves.series.size(); ++s) {
        updateLegendMarker(s);
        if (QLegendMarker *marker = legendMarker(s))
            connect(marker, &QLegendMarker::clicked, this,
                    [this, s] { setCurveShown(s, !curveShown(s)); });
    }

    // Being a child of the chart, the mark is placed in chart coordinates, the same ones hoverAt()
    // computes; the high Z value keeps it above the curves.
    m_mark = new QGraphicsEllipseItem(m_chart);
    m_mark->setZValue(100);
    m_mark->setPen(QPen(Qt::black, 1.5));
    m_mark->hide();
    // The mark's place was computed for the old range. After a zoom it would sit beside its point,
    // so it is hidden until the next mouse move.
    connect(m_axes.time, &QDateTimeAxis::rangeChanged, this, [this] { m_mark->hide(); });

    // The view takes ownership of the chart, and with it of the series and axes added to the
    // chart.
    m_view = new CurveView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chartCurves"));

    m_hover = new QLabel(this);
    m_hover->setObjectName(QStringLiteral("lblHover"));
    m_hover->setText(QStringLiteral("鼠标移到曲线上显示最近一点的时间和数值"));
    m_notDrawn = new QLabel(this);
    m_notDrawn->setObjectName(QStringLiteral("lblNotDrawn"));
    m_notDrawn->setWordWrap(true);
    m_notDrawn->setText(notDrawnText());
    m_notDrawn->setVisible(!m_notDrawn->text().isEmpty());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_hover);
    layout->addWidget(m_notDrawn);

    fitAxes();
}

// One pass over the points: a NaN closes the piece begun before it, and further NaNs in a row add
// nothing. Values 20, 21, NaN, NaN, 23 give a line of two points and a dot.
void CurveChart::buildPieces(int s)
{
    const CurveSeries &series = m_curves.series.at(s);
    // Integer division gives two neighbouring indexes one colour, 4 and 5 both giving 2; the
    // dashes or the paler shade below tell humidity from temperature.
    QPen pen(channelColour(series.index / 2));
    pen.setWidthF(1.5);
    // A thinned curve zigzags between the extremes of each pixel column: a
    // dash pattern there shows nothing and takes seconds to paint, so its
    // humidity is drawn solid in a paler shade instead.
    if (!series.temperature && !m_thinned)
        pen.setStyle(Qt::DashLine);
    else if (!series.temperature)
        pen.setColor(pen.color().lighter(150));
    QValueAxis *axis = series.temperature ? m_axes.temperature : m_axes.humidity;

    const DrawnCurve &drawn = m_drawn.at(s);
    QList<QPointF> points;
    const auto addPiece = [&] {
        auto *line = new QLineSeries;
        line->setName(series.heading);
        line->setPen(pen);
        line->replace(points);
        // A reading alone between two gaps has no line: it shows as a dot.
        if (points.size() == 1) {
            line->setPointsVisible(true);
            line->setMarkerSize(6);
        }
        // The line must be in the chart before attachAxis(), which works only for a series and an
        // axis of the same chart. The chart owns the line, and m_pieces only points to it.
        m_chart->addSeries(line);
        line->attachAxis(m_axes.time);
        line->attachAxis(axis);
        m_pieces[s].append(line);
        points.clear();
    };
    for (qsizetype k = 0; k < drawn.values.size(); ++k) {
        const double v = drawn.values.at(k);
        if (!std::isnan(v))
            points.append(QPointF(double(drawn.x.at(k)), v));
        else if (!points.isEmpty())
            addPiece();
    }
    // A curve without a reading keeps its legend entry and its row.
    if (!points.isEmpty() || m_pieces.at(s).isEmpty())
        addPiece();
}

// constFirst() needs at least one piece; buildPieces() sees to that even for a curve without
// readings. s must be a valid series number.
QLegendMarker *CurveChart::legendMarker(int s) const
{
    const auto markers = m_chart->legend()->markers(m_pieces.at(s).constFirst());
    return markers.isEmpty() ? nullptr : markers.constFirst();
}

// An unknown s or an unchanged state does nothing, so shownChanged() is emitted only for a real
// change. m_shown is set first because updateLegendMarker() and fitAxes() read it, and the legend
// is redone after setVisible(), which also changes the visibility of the legend entries.
void CurveChart::setCurveShown(int s, bool shown)
{
    if (s < 0 || s >= m_shown.size() || m_shown.at(s) == shown)
        return;
    m_shown[s] = shown;
    for (QLineSeries *piece : std::as_const(m_pieces.at(s)))
        piece->setVisible(shown);
    updateLegendMarker(s);
    m_mark->hide();
    resetZoom();
    emit shownChanged();
}

// Hiding a series hides its legend entry too; the curve's own entry stays
// in view, pale while the curve is hidden, and its other pieces have none.
void CurveChart::updateLegendMarker(int s)
{
    const QList<QLineSeries *> &pieces = m_pieces.at(s);
    for (int k = 0; k < pieces.size(); ++k) {
        // Each piece is a series of its own and brings an entry with the same name. Only the first
        // piece's entry is shown, or a curve broken into five pieces would be listed five times.
        for (QLegendMarker *marker : m_chart->legend()->markers(pieces.at(k))) {
            marker->setVisible(k == 0);
            if (k != 0)
                continue;
            QColor label = m_chart->legend()->labelColor();
            label.setAlphaF(m_shown.at(s) ? 1.0 : 0.4);
            marker->setLabelBrush(label);
            // A copy of the pen's colour: paling it changes the legend entry, not the line.
            QColor colour = pieces.constFirst()->pen().color();
            colour.setAlphaF(m_shown.at(s) ? 1.0 : 0.25);
            marker->setBrush(colour);
            marker->setPen(QPen(colour));
        }
    }
}

// zoomReset() goes back to the ranges from before the zoom, which may have been fitted to a
// different set of shown curves, so the axes are fitted again afterwards.
void CurveChart::resetZoom()
{
    m_chart->zoomReset();
    fitAxes();
}

// The axes span what is shown: the times of the readings of the curves
// shown, and each value axis the readings of its own curves.
void CurveChart::fitAxes()
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double tLow = kInf, tHigh = -kInf;
    // Starting from reversed infinities, the first reading replaces both ends. A low still above
    // its high means there was no reading, and that axis then keeps its range.
    double low[2] = {kInf, kInf}, high[2] = {-kInf, -kInf}; // temperature, humidity
    for (int s = 0; s < m_curves.series.size(); ++s) {
        if (!m_shown.at(s))
            continue;
        const DrawnCurve &drawn = m_drawn.at(s);
        const int a = m_curves.series.at(s).temperature ? 0 : 1;
        for (qsizetype k = 0; k < drawn.values.size(); ++k) {
            const double v = drawn.values.at(k);
            if (std::isnan(v))
                continue;
            low[a] = qMin(low[a], v);
            high[a] = qMax(high[a], v);
            tLow = qMin(tLow, double(drawn.x.at(k)));
            tHigh = qMax(tHigh, double(drawn.x.at(k)));
        }
    }
    if (tLow <= tHigh) {
        // A single moment would give a range of no width, so it is widened by half an hour each
        // way: 12:00 becomes 11:30 to 12:30.
        if (tLow == tHigh) {
            tLow -= 30 * 60 * 1000.0;
            tHigh += 30 * 60 * 1000.0;
        }
        m_axes.time->setRange(QDateTime::fromMSecsSinceEpoch(qint64(tLow)),
                              QDateTime::fromMSecsSinceEpoch(qint64(tHigh)));
    }
    QValueAxis *axes[2] = {m_axes.temperature, m_axes.humidity};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a] || low[a] > high[a])
            continue;
        // The margin is 5% of the span, so 20 to 30 becomes 19.5 to 30.5 before applyNiceNumbers()
        // rounds it to even ticks. A flat curve at 21 has no span and gets 20 to 22.
        const double pad = high[a] > low[a] ? (high[a] - low[a]) * 0.05 : 1.0;
        axes[a]->setRange(low[a] - pad, high[a] + pad);
        axes[a]->applyNiceNumbers();
    }
}

// Compares the mouse with every point in view of the shown curves, in pixels, so that time, ℃ and
// %RH count by how far apart they look. It is also false when no reading lies within the current
// ranges. On false the mark disappears, but the label keeps its last text.
bool CurveChart::hoverAt(const QPoint &viewPosition)
{
    const QPointF at = m_chart->mapFromScene(m_view->mapToScene(viewPosition));
    const QRectF area = m_chart->plotArea();
    const auto nothing = [this] {
        m_mark->hide();
        return false;
    };
    if (!area.contains(at) || area.width() <= 0 || area.height() <= 0)
        return nothing();

    const double x0 = double(m_axes.time->min().toMSecsSinceEpoch());
    const double x1 = double(m_axes.time->max().toMSecsSinceEpoch());
    // An empty range would make the scale below divide by zero; the value axes are tested the same
    // way in the loop.
    if (!(x1 > x0))
        return nothing();
    const double xScale = area.width() / (x1 - x0);
    double best = std::numeric_limits<double>::infinity();
    int bestS = -1;
    qsizetype bestK = -1;
    QPointF bestPos;
    for (int s = 0; s < m_curves.series.size(); ++s) {
        if (!m_shown.at(s))
            continue;
        const CurveSeries &series = m_curves.series.at(s);
        const QValueAxis *axis = series.temperature ? m_axes.temperature : m_axes.humidity;
        const double y0 = axis->min(), y1 = axis->max();
        if (!(y1 > y0))
            continue;
        const double yScale = area.height() / (y1 - y0);
        const DrawnCurve &drawn = m_drawn.at(s);
        for (qsizetype k = 0; k < drawn.values.size(); ++k) {
            const double v = drawn.values.at(k);
            const double x = double(drawn.x.at(k));
            // Points zoomed out of view are passed over, so the read-out cannot name a point the
            // operator does not see.
            if (std::isnan(v) || x < x0 || x > x1 || v < y0 || v > y1)
                continue;
            // Screen y grows downwards, so the value is measured up from the bottom edge: on an
            // axis from 0 to 50 and a plot 200 high, 25 lies 100 above the bottom.
            const QPointF pos(area.left() + (x - x0) * xScale, area.bottom() - (v - y0) * yScale);
            const QPointF d = pos - at;
            const double dd = d.x() * d.x() + d.y() * d.y();
            // The strict comparison keeps the first of equally near points, that is, the one of
            // the earlier series.
            if (dd < best) {
                best = dd;
                bestS = s;
                bestK = k;
                bestPos = pos;
            }
        }
    }
    if (bestS < 0)
        return nothing();

    // The time shown comes from wallMs read back as UTC, which returns the logger's own date and
    // time; x serves only to place the point on the axis.
    const DrawnCurve &nearest = m_drawn.at(bestS);
    const QString text =
        QStringLiteral("%1  %2  %3")
            .arg(m_curves.series.at(bestS).heading,
                 shownTime(QDateTime::fromMSecsSinceEpoch(nearest.wallMs.at(bestK), Qt::UTC)),
                 valueWithUnit(nearest.values.at(bestK), m_curves.series.at(bestS).temperature));
    m_hover->setText(text);
    // Offset by half its size, the 8 by 8 circle is centred on the point.
    m_mark->setRect(bestPos.x() - 4, bestPos.y() - 4, 8, 8);
    m_mark->show();
    QToolTip::showText(m_view->mapToGlobal(viewPosition), text, m_view);
    return true;
}

QString CurveChart::hoverText() const
{
    return m_hover->text();
}

} // namespace tq
