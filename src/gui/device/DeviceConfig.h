/*
 * Gives access to the tab's command objects by reference. Forward declarations are enough for
 * that, so code that calls one of them includes that controller's own header as well.
 */
#pragma once

#include "gui/window/AppContext.h"

#include <QObject>

namespace tq {

class AddressAndBaud;
class RecordInterval;
class ClockBlockCommands;
class DeviceClock;
class StorageMonitor;

// The commands of the tab "仪器设置", one object per frame of commands.
class DeviceConfig : public QObject
{
    Q_OBJECT
public:
    DeviceConfig(AppContext &ctx, QObject *parent = nullptr);

    AddressAndBaud &addressAndBaud() { return *m_addressAndBaud; }
    RecordInterval &recordInterval() { return *m_recordInterval; }
    DeviceClock &clock() { return *m_clock; }
    ClockBlockCommands &recordStartTime() { return *m_recordStartTime; }
    StorageMonitor &storageMonitor() { return *m_storageMonitor; }

private:
    // Set once in the constructor and not reassigned, which is why the accessors dereference them
    // without a check.
    AddressAndBaud *m_addressAndBaud;
    RecordInterval *m_recordInterval;
    DeviceClock *m_clock;
    ClockBlockCommands *m_recordStartTime;
    StorageMonitor *m_storageMonitor;
};

} // namespace tq
