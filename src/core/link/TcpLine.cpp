#include "core/link/TcpLine.h"

#include "core/link/QtSerialLine.h"
#include "core/link/Waiter.h"

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace tq {

namespace {
// The system notices a silent peer only after many minutes; a logger is
// asked every few seconds, so a much shorter limit is right.
void limitDeadPeer(QTcpSocket &socket, int ms)
{
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    const int fd = int(socket.socketDescriptor());
    if (fd < 0)
        return;
    const unsigned int userTimeout = unsigned(ms);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
    const int idle = qMax(1, ms / 2000), interval = 1, count = qMax(1, ms / 2000);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
#else
    Q_UNUSED(ms);
#endif
}
// A server that holds a small piece of a reply back until the last one is
// acknowledged (Nagle's rule) would otherwise wait for the system's delayed
// acknowledgement, some 40 ms, for every piece after the first. The system
// drops the quick mode again by itself, so it is asked for after each read.
void acknowledgeAtOnce(QTcpSocket &socket)
{
#ifdef Q_OS_LINUX
    const int fd = int(socket.socketDescriptor());
    const int on = 1;
    if (fd >= 0)
        ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(socket);
#endif
}
} // namespace

TcpLine::TcpLine(Waiter &waiter) : m_waiter(waiter)
{
    QObject::connect(&m_socket, &QTcpSocket::connected, [this] {
        if (m_connecting)
            m_waiter.wake();
    });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this] {
        if (m_connecting)
            m_waiter.wake();
        else if (m_connected && m_socket.state() != QAbstractSocket::ConnectedState)
            dropped();
    });
    QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] {
        if (m_connected)
            dropped();
    });
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
        acknowledgeAtOnce(m_socket);
        if (m_arrival)
            m_arrival();
    });
}

TcpLine::~TcpLine()
{
    m_arrival = {};
    m_loss = {};
    m_socket.abort();
}

bool TcpLine::setCommPort(int n)
{
    if (n < 1 || n > 255)
        return false;
    m_commPort = n;
    return true;
}

bool TcpLine::setSettings(const QString &settings)
{
    if (QtSerialLine::baudOf(settings) == 0)
        return false;
    m_settings = settings;
    return true;
}

bool TcpLine::isOpen() const
{
    return m_connected && m_socket.state() == QAbstractSocket::ConnectedState;
}

bool TcpLine::open()
{
    if (isOpen())
        return true;
    if (m_connecting) {
        m_error = QStringLiteral("正在连接 %1").arg(m_address.text());
        return false;
    }
    m_socket.abort();
    m_connected = false;
    m_connecting = true;
    m_socket.connectToHost(m_address.host, m_address.port);
    const qint64 deadline = m_waiter.nowMs() + kConnectTimeoutMs;
    for (;;) {
        const QAbstractSocket::SocketState state = m_socket.state();
        if (state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState)
            break;
        const qint64 left = deadline - m_waiter.nowMs();
        if (left <= 0 || m_waiter.stopped())
            break;
        m_waiter.waitForBytes(qint32(left));
    }
    m_connecting = false;
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); // a request goes at once
        limitDeadPeer(m_socket, kDeadPeerMs);
        m_connected = true;
        m_error.clear();
        return true;
    }
    const bool timedOut = m_socket.state() != QAbstractSocket::UnconnectedState;
    const QAbstractSocket::SocketError error = m_socket.error();
    const QString systemText = m_socket.errorString();
    m_socket.abort();
    if (m_waiter.stopped())
        m_error = QStringLiteral("连接 %1 时程序已停止").arg(m_address.text());
    else
        m_error =
            tcpOpenErrorText(m_address, timedOut ? QAbstractSocket::SocketTimeoutError : error,
                             systemText, kConnectTimeoutMs);
    return false;
}

void TcpLine::dropped()
{
    const QString why = m_socket.error() == QAbstractSocket::RemoteHostClosedError
                            ? QStringLiteral("对方关闭了连接")
                            : m_socket.errorString();
    // Told while the address is still the one in use.
    if (m_loss)
        m_loss(why);
    m_connected = false;
    m_error = QStringLiteral("与 %1 的连接已断开（%2）。").arg(m_address.text(), why);
    // A request waiting for its reply learns of it now, not at its timeout.
    if (m_arrival)
        m_arrival();
}

void TcpLine::close()
{
    m_connected = false;
    m_socket.abort();
}

void TcpLine::discardInput()
{
    if (isOpen())
        m_socket.readAll();
}

void TcpLine::write(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    m_socket.write(bytes);
    m_socket.flush(); // to the system now, not at the next event
}

QByteArray TcpLine::readAll()
{
    return m_socket.readAll();
}

void TcpLine::setArrivalHandler(std::function<void()> handler)
{
    m_arrival = std::move(handler);
}

QString tcpOpenErrorText(const TcpAddress &address, QAbstractSocket::SocketError error,
                         const QString &systemText, qint32 timeoutMs)
{
    const QString host = address.host;
    const QString port = QString::number(address.port);
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("主机 %1 拒绝了端口 %2 上的连接：那里没有程序在等待连接。"
                              "请检查串口服务器是否开着这个端口，以及端口号是否正确。")
            .arg(host, port);
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("找不到主机 %1（连接端口 %2）：请检查主机名或 IP 地址。")
            .arg(host, port);
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("连接主机 %1 的端口 %2 超时：%3 秒内没有回应。"
                              "主机可能已关机、不在这个网络上，或被防火墙挡住。")
            .arg(host, port)
            .arg(timeoutMs / 1000.0);
    case QAbstractSocket::NetworkError:
        return QStringLiteral("无法到达主机 %1（连接端口 %2）：没有通往它的网络路由（%3）。"
                              "请检查网线、IP 地址和网关。")
            .arg(host, port, systemText);
    default:
        return QStringLiteral("无法连接主机 %1 的端口 %2：%3").arg(host, port, systemText);
    }
}

} // namespace tq
