#pragma once

#include "core/analysis/RecordCurves.h"
#include "core/history/HistoryTypes.h"
#include "gui/charts/CurvePieces.h"

#include <QList>
#include <QWidget>

class QChart;
class QChartView;
class QDateTimeAxis;
class QGraphicsEllipseItem;
class QLabel;
class QLegendMarker;
class QLineSeries;
class QValueAxis;

namespace tq {

class CurveView;

// The curves of records drawn against time, temperatures on a left axis in
// ℃ and humidities on a right axis in %RH, with the read-out of the point
// nearest the mouse and a note of what was not drawn beneath. A reading the
// logger marks as missing, and anything between two records that was not
// drawn, breaks the curve: each curve is drawn as its unbroken pieces. A
// drag zooms in; a click on a legend entry hides or shows its curve.
// The curves given must outlive the chart.
class CurveChart : public QWidget
{
    Q_OBJECT
public:
    // Every record of curves drawn.
    CurveChart(const RecordCurves &curves, QWidget *parent = nullptr);
    // curves drawn as thinned says (the extremes of each pixel column).
    CurveChart(const RecordCurves &curves, const history::ThinnedCurves &thinned,
               QWidget *parent = nullptr);
    ~CurveChart() override;

    QChart *chart() const { return m_chart; }
    QChartView *view() const;
    QDateTimeAxis *timeAxis() const { return m_axes.time; }
    QValueAxis *temperatureAxis() const { return m_axes.temperature; }
    QValueAxis *humidityAxis() const { return m_axes.humidity; }
    // The unbroken pieces of curve s; the first carries its legend entry.
    const QList<QLineSeries *> &pieces(int s) const { return m_pieces.at(s); }
    QLegendMarker *legendMarker(int s) const;
    bool curveShown(int s) const { return m_shown.at(s); }
    // Which curves are shown, by series.
    const QList<bool> &shownCurves() const { return m_shown; }
    void setCurveShown(int s, bool shown);
    QString hoverText() const;
    QString notDrawnText() const;

    // The nearest point shown to a position of the view: shows its curve,
    // time and value, and marks it. False when the position is outside the
    // plot or no curve is shown.
    bool hoverAt(const QPoint &viewPosition);
    // The whole of what is shown.
    void resetZoom();

signals:
    // A curve was hidden or shown again.
    void shownChanged();

private:
    // One curve as it is drawn: its points in time order, NaN where it
    // breaks; the time as the logger's wall clock (ms, read as UTC) and
    // where that lies on the time axis.
    struct DrawnCurve {
        QList<qint64> wallMs;
        QList<qint64> x;
        QList<double> values;
        void append(const QDateTime &wall, AxisTime &axis, double value);
        void append(qint64 wall, qint64 at, double value);
    };

    void build();
    void buildPieces(int s);
    void fitAxes();
    void updateLegendMarker(int s);

    const RecordCurves &m_curves;
    QList<DrawnCurve> m_drawn; // one per series of m_curves
    bool m_thinned = false;    // drawn thinned, not record by record

    QChart *m_chart = nullptr;
    CurveView *m_view = nullptr;
    CurveAxes m_axes;
    QList<QList<QLineSeries *>> m_pieces;
    QList<bool> m_shown;
    QGraphicsEllipseItem *m_mark = nullptr;
    QLabel *m_hover = nullptr;
    QLabel *m_notDrawn = nullptr;
};

} // namespace tq
