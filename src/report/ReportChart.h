#pragma once

#include "report/ChartAxes.h"
#include "report/ReportFacts.h"
#include "report/ReportStyle.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// The curves of the values of one unit (℃ or %RH) against time, drawn as
// vector paths: the limit lines dashed, a gap in the records or a missing
// reading a break in the curve, a reading alone a dot.
namespace tq::report {

class ReportChart
{
public:
    // x: where each record lies, in seconds from the first; gaps: where the
    // records do not follow each other (recordGaps).
    ReportChart(const ReportStyle &style, const ReportData &data, const ReportFacts &facts,
                const QList<int> &series, const QList<double> &x, const QList<bool> &gaps,
                const QSizeF &size);

    void paint(QPainter &painter, const QRectF &rect) const;

private:
    struct Curve {
        QString label;
        QColor colour;
        QList<QList<QPointF>> pieces;
        QPointF legendAt; // from the legend's top left
    };
    struct LimitLine {
        double value;
        bool upper;
    };

    QRectF plotIn(const QRectF &rect) const;
    double yAt(const QRectF &plot, double value) const;
    void paintAxes(QPainter &painter, const QRectF &plot) const;
    void paintCurves(QPainter &painter, const QRectF &plot) const;
    // Over the curves, so that no curve hides a limit.
    void paintLimits(QPainter &painter, const QRectF &plot) const;
    void paintLegend(QPainter &painter, const QPointF &topLeft) const;

    const ReportStyle &m_style;
    QString m_unit;
    double m_from = 0; // seconds from the first record
    double m_to = 1;
    ValueScale m_scale;
    QList<std::pair<double, QString>> m_timeTicks;
    QList<Curve> m_curves;
    QList<LimitLine> m_limits;
    double m_legendHeight = 0;
};

} // namespace tq::report
