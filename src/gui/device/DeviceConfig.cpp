#include "gui/device/DeviceConfig.h"

#include "gui/device/AddressAndBaud.h"
#include "gui/device/DeviceClock.h"
#include "gui/device/RecordInterval.h"
#include "gui/device/RecordStartTime.h"
#include "gui/device/StorageMonitor.h"

namespace tq {

DeviceConfig::DeviceConfig(AppContext &ctx, QObject *parent)
    : QObject(parent), m_addressAndBaud(new AddressAndBaud(ctx, this)),
      m_recordInterval(new RecordInterval(ctx, this)), m_clock(new DeviceClock(ctx, this)),
      m_recordStartTime(new RecordStartTime(ctx, this)),
      m_storageMonitor(new StorageMonitor(ctx, this))
{}

} // namespace tq
