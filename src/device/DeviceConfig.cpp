/*
 * Constructing a DeviceConfig builds the five parts for address, interval, clock, start time and
 * storage, each handed the shared context and this object as parent, and does nothing more.
 */
#include "device/DeviceConfig.h"

#include "device/AddressAndBaud.h"
#include "device/DeviceClock.h"
#include "device/RecordInterval.h"
#include "device/RecordStartTime.h"
#include "device/StorageMonitor.h"

namespace tq {

DeviceConfig::DeviceConfig(AppContext &ctx, QObject *parent)
    : QObject(parent),
      m_addressAndBaud(new AddressAndBaud(ctx, this)),
      m_recordInterval(new RecordInterval(ctx, this)),
      m_clock(new DeviceClock(ctx, this)),
      m_recordStartTime(new RecordStartTime(ctx, this)),
      m_storageMonitor(new StorageMonitor(ctx, this))
{
}

} // namespace tq
