/*
 * Builds the command objects of the tab and gives each this object as its parent. The start of
 * recording is the general clock block class, set up here with its own block and buttons.
 */
#include "gui/device/DeviceConfig.h"

#include "gui/device/AddressAndBaud.h"
#include "gui/device/ClockBlockCommands.h"
#include "gui/device/RecordInterval.h"
#include "gui/device/StorageMonitor.h"
#include "gui/form/MainForm.h"
#include "ui_frmMain.h"

namespace tq {

DeviceConfig::DeviceConfig(AppContext &ctx, QObject *parent)
    : QObject(parent), m_addressAndBaud(new AddressAndBaud(ctx, this)),
      m_recordInterval(new RecordInterval(ctx, this)), m_clock(new DeviceClock(ctx, this)),
      m_recordStartTime(new ClockBlockCommands(ctx, device::kRecordStart, ctx.form.ui->cmdRecStart,
                                               ctx.form.ui->cmdSetRecTime, this)),
      m_storageMonitor(new StorageMonitor(ctx, this))
{}

} // namespace tq
