#include "gui/records/RecordStore.h"

#include "core/device/DeviceReplies.h"
#include "core/device/Registers.h"
#include "core/link/CommandGate.h"
#include "core/link/Frame.h"
#include "core/link/RequestCycle.h"
#include "core/records/RecordMessages.h"
#include "core/records/RecordText.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "ui_frmMain.h"

namespace tq {

using namespace device;

namespace {
// The pointer is a byte address, so all 16 bits count; nothing when no frame
// answered the request.
std::optional<quint16> pointerOf(const Reception &r)
{
    return r.answered() ? registerWord(r.answer.frame, 0) : std::nullopt;
}
} // namespace

RecordStore::RecordStore(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->cmdPoint, &QAbstractButton::clicked, this, &RecordStore::readInformation);
    connect(ui->cmdReadAddress, &QAbstractButton::clicked, this, &RecordStore::readPointer);
    connect(ui->cmdClearRecCount, &QAbstractButton::clicked, this, &RecordStore::clearCount);
    connect(ui->cmdWriteREC, &QAbstractButton::clicked, this, &RecordStore::clearPointer);
    connect(ui->Command1, &QAbstractButton::clicked, this, &RecordStore::manualRecord);
}

void RecordStore::showPointer(const Reception &reply)
{
    Ui::frmMain *ui = m_ctx.form.ui;
    if (const auto pointer = pointerOf(reply)) {
        ui->txtRecPoint->setText(QString::number(*pointer));
        if (const auto pages = records::pagesFromPointer(ui->txtRecPoint->text()))
            ui->txtRecPages->setText(QString::number(*pages));
    }
}

void RecordStore::readInformation()
{
    m_ctx.gate.run([this] { readInformationNow(); });
}

void RecordStore::readInformationNow()
{
    Ui::frmMain *ui = m_ctx.form.ui;
    auto cycle = m_ctx.link.begin();
    if (!cycle)
        return;
    ui->txtRecord->clear();
    if (!cycle->portOpen())
        return;
    const quint8 device = m_ctx.link.stationId().value_or(0);

    cycle->prepare();
    const Reception count =
        cycle->transactRead(frame::read(device, 0x03, kRecordCountRegister, 1), kCountWaitMs);
    if (m_ctx.link.waiter().stopped())
        return;
    cycle->showReply(count.received);
    // The count is a signed 16-bit number: a high byte of 0x80 or more does
    // not give one, and the box stays empty.
    if (const auto n = count.answered() ? registerValue(count.answer.frame, 0) : std::nullopt)
        ui->txtRecord->setText(QString::number(*n));

    // The same cycle goes on, so txtCommand shows both requests.
    cycle->discardInput();
    const Reception pointer =
        cycle->transactRead(frame::read(device, 0x03, kRecordPointerRegister, 2), kPointerWaitMs);
    if (m_ctx.link.waiter().stopped())
        return;
    cycle->showReply(pointer.received);
    if (!pointerOf(pointer)) {
        // A pointer and page count left over from an earlier read would send
        // the next page download to the wrong pages.
        ui->txtRecPoint->clear();
        ui->txtRecPages->clear();
        return;
    }
    showPointer(pointer);
}

void RecordStore::readPointer()
{
    m_ctx.gate.run([this] { readPointerNow(); });
}

void RecordStore::readPointerNow()
{
    auto cycle = m_ctx.link.begin();
    if (!cycle || !cycle->portOpen())
        return;
    m_ctx.form.ui->txtRecPoint->clear();
    cycle->prepare();
    const Reception reply = cycle->transactRead(
        frame::read(m_ctx.link.stationId().value_or(0), 0x03, kRecordPointerRegister, 2),
        kPointerAloneWaitMs);
    if (m_ctx.link.waiter().stopped())
        return;
    cycle->showReply(reply.received);
    showPointer(reply);
}

bool RecordStore::writeRefused(WriteResult result)
{
    switch (result) {
    case WriteResult::Sent:
    case WriteResult::PortClosed:
        return false;
    case WriteResult::BadAddress:
        m_ctx.messages.show(records::message::badWriteStation(), title::kSystemPrompt,
                            MessageIcon::Warning);
        return true;
    case WriteResult::Busy:
    case WriteResult::BadArgument:
        return true;
    }
    return true;
}

void RecordStore::clearCount()
{
    m_ctx.gate.run([this] { clearCountNow(); });
}

void RecordStore::clearCountNow()
{
    WriteResult result = WriteResult::Sent;
    const QString echo =
        m_ctx.link.ModbusSetRegs(kRecordCountRegister, QByteArray(2, '\0'), &result);
    if (writeRefused(result))
        return;
    m_ctx.form.setStateText(echo);
    if (m_ctx.link.waiter().stopped())
        return;
    // The logger takes the count from this coil after the register write.
    writeRefused(m_ctx.link.ModbusSetCoil(0x00, kTakeRecordCountCoil, 1));
}

void RecordStore::clearPointer()
{
    m_ctx.gate.run([this] { clearPointerNow(); });
}

void RecordStore::clearPointerNow()
{
    WriteResult result = WriteResult::Sent;
    const QString echo =
        m_ctx.link.ModbusSetRegs(kRecordPointerRegister, QByteArray(4, '\0'), &result);
    if (!writeRefused(result))
        m_ctx.form.setStateText(echo);
}

void RecordStore::manualRecord()
{
    m_ctx.gate.run([this] { manualRecordNow(); });
}

void RecordStore::manualRecordNow()
{
    writeRefused(m_ctx.link.ModbusSetCoil(0x00, kRecordNowCoil, 1));
}

} // namespace tq
