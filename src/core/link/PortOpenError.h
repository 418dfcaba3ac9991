#pragma once

#include <QSerialPort>
#include <QString>

namespace tq {

// What the system says about a serial device, looked at after it failed to
// open, so that the message can say what the user can do about it.
struct DeviceAccess {
    bool exists = false;
    bool readWrite = false; // this process may read and write the device
    QString user;           // the user the program runs as
    QString owner;          // the device's owner and group
    QString group;
    QString mode;                // "crw-rw----"
    bool groupReadWrite = false; // the group's permission lets it read and write
    bool inGroupNow = false;     // this process holds the device's group
    bool inGroupListed = false;  // the group database lists the user as a member

    static DeviceAccess of(const QString &path);
};

// The message for "COMn" at path not opening: a device that is missing or has
// no hardware behind it, a device the user has no right to (with the group
// to join and the command that does it), or one that another program holds.
// Any other failure keeps the system's own words.
QString portOpenErrorText(int commPort, const QString &path, QSerialPort::SerialPortError error,
                          const QString &systemText, const DeviceAccess &device);
// The same message for a device named by its path, without "COMn" before it.
QString deviceOpenErrorText(const QString &path, QSerialPort::SerialPortError error,
                            const QString &systemText, const DeviceAccess &device);

} // namespace tq
