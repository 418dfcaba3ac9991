#pragma once

#include "gui/window/AppContext.h"

#include <QObject>

namespace tq {

class PortKeeper;

// Shows on the window what the port keeper does: the red lamp and the line
// at the foot of the window while a port whose device went is waited for,
// and when it is open again. A line, not a message box: a box would stop
// everything behind it, the cycle that is to go on included.
class PortKeeping : public QObject
{
    Q_OBJECT
public:
    PortKeeping(AppContext &ctx, PortKeeper &keeper, QObject *parent = nullptr);

private:
    void wentAway();
    void cameBack();
    void gaveUp();
    // "串口 COM1（/dev/ttyUSB0）已断开"
    QString goneText() const;

    AppContext &m_ctx;
    PortKeeper &m_keeper;
};

} // namespace tq
