/*
 * Makes the chart and axes that curves are drawn on, and gives the time shift, colours and texts
 * that go with them. A chart comes from newCurveChart first and is then handed to addCurveAxes;
 * the caller attaches its series to the axes returned. AxisTime alone keeps state between calls,
 * the last quarter of an hour looked up.
 */
#include "gui/charts/CurvePieces.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegend>
#include <QValueAxis>
#include <iterator>

namespace tq {

QChart *newCurveChart()
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

CurveAxes addCurveAxes(QChart *chart, const CurveAxesWanted &wanted)
{
    CurveAxes axes;
    axes.time = new QDateTimeAxis(chart);
    axes.time->setFormat(wanted.timeFormat);
    axes.time->setTitleText(QStringLiteral("时间"));
    axes.time->setTickCount(7);
    chart->addAxis(axes.time, Qt::AlignBottom);
    const auto valueAxis = [chart](const QString &title, Qt::Alignment side) {
        auto *axis = new QValueAxis(chart);
        axis->setTitleText(title);
        axis->setLabelFormat(QStringLiteral("%.1f"));
        chart->addAxis(axis, side);
        return axis;
    };
    // An axis not wanted stays null in the result, so a caller must not attach series to it.
    if (wanted.temperature)
        axes.temperature = valueAxis(QStringLiteral("温度(℃)"), Qt::AlignLeft);
    if (wanted.humidity)
        axes.humidity = valueAxis(QStringLiteral("湿度(%RH)"), Qt::AlignRight);
    return axes;
}

qint64 AxisTime::operator()(qint64 wallMs)
{
    // The zone's offset changes at a full or half hour, if at all.
    constexpr qint64 kStepMs = 15 * 60 * 1000;
    // Rounds down for times before 1970 too: -1 ms gives step -1, where plain division would give
    // 0.
    const qint64 step = wallMs >= 0 ? wallMs / kStepMs : (wallMs - kStepMs + 1) / kStepMs;
    if (step != m_step) {
        m_step = step;
        const QDateTime wall = QDateTime::fromMSecsSinceEpoch(step * kStepMs, Qt::UTC);
        // Reads the same clock time once as UTC and once as local; the difference is the shift. At
        // UTC+8 it is -28800000 ms.
        m_offsetMs =
            QDateTime(wall.date(), wall.time(), Qt::LocalTime).toMSecsSinceEpoch() - step * kStepMs;
    }
    return wallMs + m_offsetMs;
}

QColor channelColour(int channel)
{
    static const QColor kColours[] = {QColor(0xd6, 0x27, 0x28), QColor(0x1f, 0x77, 0xb4),
                                      QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
                                      QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                      QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf),
                                      QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22)};
    // Colours repeat after the tenth: channel 10 gets that of channel 0. A negative channel would
    // index before the array.
    return kColours[channel % int(std::size(kColours))];
}

QString valueWithUnit(double value, bool temperature)
{
    return QString::number(value, 'f', 2) +
           (temperature ? QStringLiteral("℃") : QStringLiteral("%RH"));
}

QString shownTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace tq
