#include "gui/device/AddressAndBaud.h"

#include "core/device/DeviceReplies.h"
#include "core/link/CommandGate.h"
#include "core/link/RequestCycle.h"
#include "gui/device/DeviceRequests.h"
#include "gui/form/MainForm.h"
#include "ui_frmMain.h"

#include <QLineEdit>
#include <QPushButton>

namespace tq {

namespace {
// The address is asked of address 250, which every logger answers whatever
// its own address is (1-249), so it can be found when it is not known.
constexpr quint8 kAnyLogger = 0xFA;
constexpr quint16 kBaudRegister = 0x0020;
constexpr quint16 kAddressRegister = 0x0021;
// A change goes to register <fixed byte> <current value>.
constexpr quint8 kChangeBaud = 0x0A;
constexpr quint8 kChangeAddress = 0x0B;

void showValue(QLineEdit *box, const QByteArray &reply)
{
    if (!device::isReadReply(reply))
        return;
    if (const auto v = device::registerValue(reply, 0))
        box->setText(QString::number(*v));
}
} // namespace

AddressAndBaud::AddressAndBaud(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->cmdReadAdd, &QPushButton::clicked, this, &AddressAndBaud::readAddress);
    connect(ui->cmdReadRate, &QPushButton::clicked, this, &AddressAndBaud::readBaud);
    connect(ui->cmdAddressChange, &QPushButton::clicked, this, &AddressAndBaud::changeAddress);
    connect(ui->cmdBuadRate, &QPushButton::clicked, this, &AddressAndBaud::changeBaud);
}

void AddressAndBaud::readAddress()
{
    m_ctx.gate.run([this] {
        QLineEdit *box = m_ctx.form.ui->txtCurrentAddr;
        device::readRegisters(m_ctx, kAnyLogger, kAddressRegister, 1,
                              [box](const QByteArray &reply) { showValue(box, reply); });
    });
}

void AddressAndBaud::readBaud()
{
    m_ctx.gate.run([this] {
        const auto station = device::readDevice(m_ctx);
        if (!station)
            return;
        QLineEdit *box = m_ctx.form.ui->txtCurrentBuad;
        device::readRegisters(m_ctx, *station, kBaudRegister, 1,
                              [box](const QByteArray &reply) { showValue(box, reply); });
    });
}

void AddressAndBaud::changeAddress()
{
    const Ui::frmMain *ui = m_ctx.form.ui;
    change(kChangeAddress, ui->txtCurrentAddr, QStringLiteral("当前设备地址"), ui->txtObjAddress,
           QStringLiteral("设备地址更改为"));
}

void AddressAndBaud::changeBaud()
{
    const Ui::frmMain *ui = m_ctx.form.ui;
    change(kChangeBaud, ui->txtCurrentBuad, QStringLiteral("当前波特率"), ui->txtObjectBuad,
           QStringLiteral("波特率更改为"));
}

void AddressAndBaud::change(quint8 fixedByte, const QLineEdit *current,
                            const QString &currentCaption, const QLineEdit *wanted,
                            const QString &wantedCaption)
{
    m_ctx.gate.run([=, this] {
        const auto from = device::boxNumber(m_ctx, current, 0, 255, currentCaption);
        if (!from)
            return;
        const auto to = device::boxNumber(m_ctx, wanted, 0, 65535, wantedCaption);
        if (!to)
            return;
        device::tellWriteResult(m_ctx,
                                m_ctx.link.ModbusSetReg(fixedByte, *from, *to / 256, *to % 256));
    });
}

} // namespace tq
