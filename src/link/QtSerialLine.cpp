/*
 * Drives one serial port through QSerialPort. The port number and the settings text are stored
 * first; open() turns the number into a device path through the port map, applies the rate and
 * opens the device, keeping an error text on failure. While the port is closed, reading gives no
 * bytes, and writing and discarding do nothing.
 */
#include "link/QtSerialLine.h"

#include "link/PortOpenError.h"

#include <QStringList>

namespace tq {

QtSerialLine::QtSerialLine(QString programFolder) : m_map(std::move(programFolder)) {}

bool QtSerialLine::setCommPort(int n)
{
    if (n < 1 || n > 255)
        return false;
    // Only stored: an open port keeps its device until it is closed and opened again.
    m_commPort = n;
    return true;
}

// The rate from a text such as "9600,N,8,1", which gives 9600. The result is 0 for anything but
// four parts with no parity, 8 data bits and 1 stop bit, and for a rate outside 50 to 4000000.
qint32 QtSerialLine::baudOf(const QString &settings)
{
    const QStringList parts = settings.split(u',');
    if (parts.size() != 4)
        return 0;
    bool ok = false;
    const qint32 baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud < 50 || baud > 4000000)
        return 0;
    if (parts[1].trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) != 0
        || parts[2].trimmed() != QLatin1String("8") || parts[3].trimmed() != QLatin1String("1"))
        return 0;
    return baud;
}

bool QtSerialLine::setSettings(const QString &settings)
{
    const qint32 baud = baudOf(settings);
    if (baud == 0)
        return false;
    // An open port must take the new rate before the text is stored, so a refusal leaves the old
    // settings text in place.
    if (m_port.isOpen() && !m_port.setBaudRate(baud))
        return false;
    m_settings = settings;
    return true;
}

bool QtSerialLine::open()
{
    if (m_port.isOpen())
        return true;
    const QString path = m_map.devicePath(m_commPort);
    m_port.setPortName(path);
    m_port.setBaudRate(baudOf(m_settings));
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_error = portOpenErrorText(m_commPort, path, m_port.error(), m_port.errorString(),
                                    DeviceAccess::of(path));
        return false;
    }
    m_error.clear();
    return true;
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
    if (m_port.isOpen())
    {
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

} // namespace tq
