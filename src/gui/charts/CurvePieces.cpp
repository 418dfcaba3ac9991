#include "gui/charts/CurvePieces.h"

#include <QDateTime>
#include <iterator>

namespace tq {

qint64 AxisTime::operator()(qint64 wallMs)
{
    // The zone's offset changes at a full or half hour, if at all.
    constexpr qint64 kStepMs = 15 * 60 * 1000;
    const qint64 step = wallMs >= 0 ? wallMs / kStepMs : (wallMs - kStepMs + 1) / kStepMs;
    if (step != m_step) {
        m_step = step;
        const QDateTime wall = QDateTime::fromMSecsSinceEpoch(step * kStepMs, Qt::UTC);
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
    return kColours[channel % int(std::size(kColours))];
}

} // namespace tq
