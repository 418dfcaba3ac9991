/*
 * Turns the port keeper's three signals into the status line, with the red lamp when the device
 * goes. Nothing here opens or closes the port.
 */
#include "gui/settings/PortKeeping.h"

#include "core/link/PortKeeper.h"
#include "core/link/SerialLine.h"
#include "gui/form/MainForm.h"

#include "ui_frmMain.h"

#include <QLabel>

namespace tq {

PortKeeping::PortKeeping(AppContext &ctx, PortKeeper &keeper, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_keeper(keeper)
{
    connect(&keeper, &PortKeeper::wentAway, this, &PortKeeping::wentAway);
    connect(&keeper, &PortKeeper::cameBack, this, &PortKeeping::cameBack);
    connect(&keeper, &PortKeeper::gaveUp, this, &PortKeeping::gaveUp);
}

QString PortKeeping::goneText() const
{
    const QString port = QStringLiteral("COM%1").arg(m_ctx.line.commPort());
    const QString device = m_keeper.lostDevice();
    // With COM3 and no known device the text names the port alone; otherwise the device follows in
    // brackets.
    return device.isEmpty() ? QStringLiteral("串口 %1 已断开").arg(port)
                            : QStringLiteral("串口 %1（%2）已断开").arg(port, device);
}

void PortKeeping::wentAway()
{
    m_ctx.form.showLamp(Lamp::Red);
    m_ctx.form.ui->lblPortState->setText(goneText() + QStringLiteral("，正在等待重新连接…"));
}

void PortKeeping::cameBack()
{
    m_ctx.form.ui->lblPortState->setText(
        QStringLiteral("已重新连接 %1").arg(m_ctx.now().toString(u"HH:mm:ss")));
}

// Replaces the waiting line with the bare loss, and leaves the lamp as wentAway() set it.
void PortKeeping::gaveUp()
{
    m_ctx.form.ui->lblPortState->setText(goneText());
}

} // namespace tq
