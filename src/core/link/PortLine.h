#pragma once

#include "core/link/PortMap.h"
#include "core/link/QtSerialLine.h"
#include "core/link/SerialLine.h"
#include "core/link/TcpLine.h"

namespace tq {

class Waiter;

// The program's port: "COMn" through the port map of the program folder, or
// a port named outright, and either a serial device or a TCP address
// ("tcp://host:port"). Which of the two it is is decided at each open(), so
// that an edited port map takes effect at the next one.
class PortLine final : public SerialLine
{
public:
    PortLine(QString programFolder, Waiter &waiter);

    bool setCommPort(int n) override;
    int commPort() const override { return m_serial.commPort(); }
    // Names the port itself, in place of "COMn" and the port map: a device
    // path or "tcp://host:port"; the empty text goes back to "COMn". Takes
    // effect at the next open().
    void setDevicePath(const QString &path) { m_devicePath = path; }
    QString devicePath() const { return m_devicePath; }
    // The network margin of a TCP port in place of its address's own (the
    // command line's --net-margin); negative: the address's own.
    void setNetMarginMs(qint64 ms) { m_netMarginMs = ms; }

    bool setSettings(const QString &settings) override;
    QString settings() const override { return m_serial.settings(); }
    bool isOpen() const override { return m_active && m_active->isOpen(); }
    bool open() override;
    void close() override;
    QString errorString() const override;
    void discardInput() override;
    void discardOutput() override;
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    QByteArray readArrived() override;
    void setArrivalHandler(std::function<void()> handler) override;
    qint64 replyMarginMs() const override { return m_active ? m_active->replyMarginMs() : 0; }
    bool hasWire() const override { return !m_active || m_active->hasWire(); }
    QString deviceInUse() const override { return m_active ? m_active->deviceInUse() : QString(); }
    void setLossHandler(std::function<void(const QString &why)> handler) override;
    bool deviceGone(QString *why) override { return m_active && m_active->deviceGone(why); }

    // Whether the port in use (or last tried) is a TCP connection.
    bool isTcp() const { return m_active == &m_tcp; }

private:
    bool openTcp(const TcpAddress &address, const QString &prefix);
    void use(SerialLine *line);

    PortMap m_map;
    QtSerialLine m_serial;
    TcpLine m_tcp;
    SerialLine *m_active = nullptr;
    std::function<void()> m_arrival;
    std::function<void(const QString &)> m_loss;
    QString m_devicePath;
    qint64 m_netMarginMs = -1;
    QString m_error; // when set, why the last open failed before it reached a line
};

} // namespace tq
