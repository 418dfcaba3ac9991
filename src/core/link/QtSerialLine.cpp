#include "core/link/QtSerialLine.h"

#include "core/link/PortOpenError.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace tq {

QtSerialLine::QtSerialLine(QString programFolder) : m_map(std::move(programFolder))
{
    // A device that went away (a USB adapter pulled, the other end of a
    // pseudo-terminal closed) leaves the port open but dead: every request
    // would then wait out its timeout. Closed, it is seen as closed. The loss
    // handler hears of it first, while the port still tells its device. A
    // read or write error is told too; a pseudo-terminal refusing the modem
    // lines, or a timeout, leaves the port usable.
    QObject::connect(&m_port, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
        if (!m_port.isOpen())
            return;
        const bool gone = e == QSerialPort::ResourceError;
        if (!gone && e != QSerialPort::ReadError && e != QSerialPort::WriteError)
            return;
        const QString why = m_port.errorString();
        if (m_loss)
            m_loss(why);
        if (gone && m_port.isOpen()) {
            m_error = why;
            m_port.close();
        }
    });
}

void QtSerialLine::setArrivalHandler(std::function<void()> handler)
{
    QObject::disconnect(m_arrival);
    if (handler)
        m_arrival = QObject::connect(&m_port, &QSerialPort::readyRead, std::move(handler));
}

void QtSerialLine::setLossHandler(std::function<void(const QString &why)> handler)
{
    m_loss = std::move(handler);
}

bool QtSerialLine::deviceGone(QString *why)
{
    if (!m_port.isOpen())
        return false;
#ifdef Q_OS_UNIX
    if (!m_openPath.isEmpty() && !QFileInfo::exists(m_openPath)) {
        if (why)
            *why = QStringLiteral("%1 已不存在").arg(m_openPath);
        return true;
    }
    // A device unplugged, or a pseudo-terminal whose other end closed, is
    // hung up: it reads as the end of the data and never as an error.
    pollfd p{int(m_port.handle()), 0, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        if (why)
            *why = QStringLiteral("%1 已挂断").arg(m_openPath);
        return true;
    }
#else
    Q_UNUSED(why);
#endif
    return false;
}

bool QtSerialLine::setCommPort(int n)
{
    if (n < 1 || n > 255)
        return false;
    m_commPort = n;
    return true;
}

qint32 QtSerialLine::baudOf(const QString &settings)
{
    const QStringList parts = settings.split(u',');
    if (parts.size() != 4)
        return 0;
    bool ok = false;
    const qint32 baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud < 50 || baud > 4000000)
        return 0;
    if (parts[1].trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) != 0 ||
        parts[2].trimmed() != QLatin1String("8") || parts[3].trimmed() != QLatin1String("1"))
        return 0;
    return baud;
}

bool QtSerialLine::setSettings(const QString &settings)
{
    const qint32 baud = baudOf(settings);
    if (baud == 0)
        return false;
    if (m_port.isOpen() && !m_port.setBaudRate(baud))
        return false;
    m_settings = settings;
    return true;
}

bool QtSerialLine::open()
{
    if (m_port.isOpen())
        return true;
    if (!m_devicePath.isEmpty()) {
        if (!openAt(m_devicePath)) {
            m_error = QStringLiteral("%1：").arg(m_devicePath) +
                      deviceOpenErrorText(m_devicePath, m_port.error(), m_port.errorString(),
                                          DeviceAccess::of(m_devicePath));
            return false;
        }
        m_error.clear();
        return true;
    }
    QList<PortMap::Problem> problems;
    const QString path = m_map.devicePath(m_commPort, &problems);
    // A skipped line is often the entry meant for this port: the installer
    // learns of it on the standard error at once, the operator when the
    // port then fails to open.
    QStringList shown;
    const QString map = QDir::toNativeSeparators(m_map.filePath());
    for (const PortMap::Problem &p : std::as_const(problems)) {
        const QString logged =
            p.line == 0
                ? QStringLiteral("%1: cannot be read (%2); COMn is /dev/ttyS(n-1)").arg(map, p.text)
                : QStringLiteral("%1:%2: not understood, skipped: \"%3\" (a line is "
                                 "COMn=device or COMn=tcp://host:port)")
                      .arg(map, QString::number(p.line), p.text);
        if (!m_reported.contains(logged)) {
            m_reported.append(logged);
            std::fprintf(stderr, "tq8860m: %s\n", qPrintable(logged));
            std::fflush(stderr);
        }
        shown << (p.line == 0 ? QStringLiteral("%1 无法读取（%2）").arg(map, p.text)
                              : QStringLiteral("%1 第%2行无法识别，已跳过：“%3”（应为 COMn=设备 或 "
                                               "COMn=tcp://主机:端口）")
                                    .arg(map, QString::number(p.line), p.text));
    }
    if (!openAt(path)) {
        m_error = portOpenErrorText(m_commPort, path, m_port.error(), m_port.errorString(),
                                    DeviceAccess::of(path));
        // Lines of the port map that were skipped may be why the port is wrong.
        for (const QString &line : std::as_const(shown))
            m_error += u'\n' + line;
        return false;
    }
    m_error.clear();
    return true;
}

bool QtSerialLine::openAt(const QString &path)
{
    m_port.setPortName(path);
    m_port.setBaudRate(baudOf(m_settings));
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    const QString device = QFileInfo(path).canonicalFilePath();
    m_hasWire = !device.startsWith(QLatin1String("/dev/pts/"));
    m_openPath = path;
    return m_port.open(QIODevice::ReadWrite);
}

void QtSerialLine::close()
{
    if (m_port.isOpen())
        m_port.close();
}

void QtSerialLine::discardInput()
{
    if (!m_port.isOpen())
        return;
    m_port.waitForReadyRead(0); // take what the system holds, then drop it all
    m_port.clear(QSerialPort::Input);
    m_port.readAll();
}

void QtSerialLine::discardOutput()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::Output);
}

void QtSerialLine::write(const QByteArray &bytes)
{
    if (m_port.isOpen()) {
        m_port.write(bytes);
        m_port.flush(); // hand the frame to the system now, not at the next event
    }
}

QByteArray QtSerialLine::readAll()
{
    if (!m_port.isOpen())
        return {};
    m_port.waitForReadyRead(0); // bytes the event loop has not picked up yet
    return m_port.readAll();
}

QByteArray QtSerialLine::readArrived()
{
    return m_port.isOpen() ? m_port.readAll() : QByteArray();
}

} // namespace tq
