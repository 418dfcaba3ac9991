#pragma once

#include "core/link/SerialLine.h"
#include "core/link/TcpAddress.h"

#include <QAbstractSocket>
#include <QTcpSocket>

namespace tq {

class Waiter;

// The port as a TCP connection to a serial device server ("RTU over TCP"):
// the same RTU frames as on a wire, passed through unchanged. The server
// keeps the logger's baud rate; the settings only tell the program how long
// the bytes take on the server's wire, and the address's margin how long
// the network may add. A connection that drops closes the port.
class TcpLine final : public SerialLine
{
public:
    // The wait for the connection keeps the window live and ends when the
    // waiter is stopped.
    explicit TcpLine(Waiter &waiter);
    ~TcpLine() override;

    void setAddress(const TcpAddress &address) { m_address = address; }
    const TcpAddress &address() const { return m_address; }

    bool setCommPort(int n) override;
    int commPort() const override { return m_commPort; }
    bool setSettings(const QString &settings) override;
    QString settings() const override { return m_settings; }
    bool isOpen() const override;
    // Connects to the address; gives up after kConnectTimeoutMs.
    bool open() override;
    void close() override;
    QString errorString() const override { return m_error; }
    void discardInput() override;
    void discardOutput() override {} // what was handed to the network is gone
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    void setArrivalHandler(std::function<void()> handler) override;
    qint64 replyMarginMs() const override { return m_address.marginMs; }
    // Bytes come through the network's buffers: when they arrive says
    // nothing of when they were on the logger's wire.
    bool hasWire() const override { return false; }
    // "tcp://host:port" while connected.
    QString deviceInUse() const override { return m_connected ? m_address.text() : QString(); }
    // Told when an open connection drops, as a serial device that went.
    void setLossHandler(std::function<void(const QString &why)> handler) override
    {
        m_loss = std::move(handler);
    }

    static constexpr qint32 kConnectTimeoutMs = 5000;
    // How long sent bytes may stay unacknowledged, and an idle connection
    // unanswered, before the connection counts as gone: a server that lost
    // its power or its cable sends no word of it.
    static constexpr int kDeadPeerMs = 10000;

private:
    void dropped();

    Waiter &m_waiter;
    QTcpSocket m_socket;
    TcpAddress m_address;
    std::function<void()> m_arrival;
    std::function<void(const QString &)> m_loss;
    int m_commPort = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    QString m_error;
    bool m_connecting = false;
    bool m_connected = false; // open, and not dropped since
};

// Why a connection to address could not be made, for the operator: the host
// refused it (nothing listens at the port), the host is unknown, nothing
// answered within timeoutMs, or there is no route to it. Other failures keep
// the system's own words.
QString tcpOpenErrorText(const TcpAddress &address, QAbstractSocket::SocketError error,
                         const QString &systemText, qint32 timeoutMs);

} // namespace tq
