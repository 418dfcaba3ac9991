#pragma once

#include <QColor>
#include <QtGlobal>
#include <limits>

// What the curve windows draw alike: where a wall-clock time lies on their
// time axis, and each channel's colour.
namespace tq {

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

} // namespace tq
