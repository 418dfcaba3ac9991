#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>
#include <limits>

class QChart;
class QDateTime;
class QDateTimeAxis;
class QValueAxis;

// What the curve windows draw alike: the chart and its axes, where a
// wall-clock time lies on the time axis, each channel's colour, and how a
// value and a time read.
namespace tq {

// The axes of a curve chart: time along the bottom, the temperatures on the
// left in ℃, the humidities on the right in %RH. A value axis left out is
// nothing.
struct CurveAxes {
    QDateTimeAxis *time = nullptr;
    QValueAxis *temperature = nullptr;
    QValueAxis *humidity = nullptr;
};

// Which axes a curve chart has, and how its time axis labels read.
struct CurveAxesWanted {
    QString timeFormat;
    bool temperature = true;
    bool humidity = true;
};

// A chart as the curve windows draw one: no animation, a stretch of each
// line in the legend on top (the dashed humidities read apart from the
// temperatures of the same colour), narrow margins. The caller owns it.
QChart *newCurveChart();
// Adds the axes wanted to chart, which owns them.
CurveAxes addCurveAxes(QChart *chart, const CurveAxesWanted &wanted);

// Where a wall-clock time (ms, read as UTC) lies on the time axis, which
// runs in local time: the zone's offset is looked up once per quarter of an
// hour of wall time, not for every point.
class AxisTime
{
public:
    qint64 operator()(qint64 wallMs);

private:
    qint64 m_step = std::numeric_limits<qint64>::min();
    qint64 m_offsetMs = 0;
};

// One colour per channel: its temperature drawn solid, its humidity dashed
// (or, thinned, in a paler shade).
QColor channelColour(int channel);

// A value as the curve windows show it: two decimals and its unit.
QString valueWithUnit(double value, bool temperature);
// A time as the curve windows show it: "2015-07-30 08:05:00".
QString shownTime(const QDateTime &time);

} // namespace tq
