#pragma once

#include "core/link/PortMap.h"
#include "core/link/SerialLine.h"

#include <QSerialPort>
#include <QStringList>

namespace tq {

// The program's serial port: a QSerialPort behind the SerialLine interface,
// with "COMn" resolved through the port map of the program folder.
class QtSerialLine final : public SerialLine
{
public:
    explicit QtSerialLine(QString programFolder);

    bool setCommPort(int n) override;
    int commPort() const override { return m_commPort; }
    // Names the device itself, in place of "COMn" and the port map (the
    // command line's --port /dev/ttyUSB0); the empty path goes back to
    // "COMn". Takes effect at the next open().
    void setDevicePath(const QString &path) { m_devicePath = path; }
    QString devicePath() const { return m_devicePath; }
    bool setSettings(const QString &settings) override;
    QString settings() const override { return m_settings; }
    bool isOpen() const override { return m_port.isOpen(); }
    bool open() override;
    void close() override;
    QString errorString() const override { return m_error; }
    void discardInput() override;
    void discardOutput() override;
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    QByteArray readArrived() override;
    void setArrivalHandler(std::function<void()> handler) override;
    bool hasWire() const override { return m_hasWire; }
    QString deviceInUse() const override { return m_port.isOpen() ? m_openPath : QString(); }
    void setLossHandler(std::function<void(const QString &why)> handler) override;
    bool deviceGone(QString *why) override;

    // "9600,N,8,1" -> 9600; only no parity, 8 data bits and 1 stop bit are
    // in use. 0 when the text is not such a setting.
    static qint32 baudOf(const QString &settings);

private:
    // The port at path, 8N1 at the rate of the settings.
    bool openAt(const QString &path);

    PortMap m_map;
    QSerialPort m_port;
    QMetaObject::Connection m_arrival;
    std::function<void(const QString &)> m_loss;
    QString m_openPath; // the device the port was last opened at
    int m_commPort = 1;
    QString m_devicePath; // when set, used in place of "COMn"
    QString m_settings = QStringLiteral("9600,N,8,1");
    QString m_error;
    bool m_hasWire = true;
    QStringList m_reported; // map problems already written to the standard error
};

} // namespace tq
