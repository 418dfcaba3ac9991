/*
 * Puts one SerialLine in front of two others: open() picks the serial or the TCP line, use() makes
 * it the active one, and reads, writes and close() are passed on to it. The serial line decides
 * whether a port number or settings are accepted, and the TCP line is then given the same. Before
 * the first open() no line is active, so reads give nothing and writes are dropped.
 */
#include "core/link/PortLine.h"

namespace tq {

PortLine::PortLine(QString programFolder, Waiter &waiter)
    : m_map(programFolder), m_serial(programFolder), m_tcp(waiter)
{}

bool PortLine::setCommPort(int n)
{
    // The serial line is asked first, so a refused number never reaches the TCP line.
    if (!m_serial.setCommPort(n))
        return false;
    m_tcp.setCommPort(n);
    return true;
}

bool PortLine::setSettings(const QString &settings)
{
    if (!m_serial.setSettings(settings))
        return false;
    m_tcp.setSettings(settings);
    return true;
}

void PortLine::use(SerialLine *line)
{
    if (m_active == line)
        return;
    if (m_active) {
        m_active->close();
        // Without its handlers the line left behind can no longer report arrivals or a loss to the
        // program.
        m_active->setArrivalHandler({});
        m_active->setLossHandler({});
    }
    m_active = line;
    m_active->setArrivalHandler(m_arrival);
    m_active->setLossHandler(m_loss);
}

bool PortLine::open()
{
    if (isOpen())
        return true;
    // errorString() prefers this text, so an old one would hide what the serial line says about
    // this try.
    m_error.clear();
    if (!m_devicePath.isEmpty()) {
        if (TcpAddress::isTcp(m_devicePath)) {
            QString why;
            const auto address = TcpAddress::parse(m_devicePath, &why);
            if (!address) {
                // Nothing is opened, but isTcp() now answers for the port that was tried.
                use(&m_tcp);
                m_error = QStringLiteral("%1：%2").arg(m_devicePath.trimmed(), why);
                return false;
            }
            return openTcp(*address, address->text() + QStringLiteral("："));
        }
        m_serial.setDevicePath(m_devicePath);
        use(&m_serial);
        return m_serial.open();
    }
    // Clears the path an earlier open() may have set, since the port now goes by its number.
    m_serial.setDevicePath({});
    // A tcp:// entry that is not understood is skipped by the map, and the
    // serial line names it with the other skipped lines.
    const QString entry = m_map.devicePath(m_serial.commPort());
    if (const auto address = TcpAddress::parse(entry))
        return openTcp(
            *address, QStringLiteral("COM%1 (%2)：").arg(m_serial.commPort()).arg(address->text()));
    use(&m_serial);
    return m_serial.open();
}

bool PortLine::openTcp(const TcpAddress &address, const QString &prefix)
{
    // The margin is changed on a copy; 0 counts as a margin of its own, and only a negative one
    // leaves the address's.
    TcpAddress a = address;
    if (m_netMarginMs >= 0)
        a.marginMs = m_netMarginMs;
    use(&m_tcp);
    m_tcp.setAddress(a);
    if (m_tcp.open())
        return true;
    m_error = prefix + m_tcp.errorString();
    return false;
}

void PortLine::close()
{
    if (m_active)
        m_active->close();
}

QString PortLine::errorString() const
{
    if (!m_error.isEmpty())
        return m_error;
    return m_active ? m_active->errorString() : QString();
}

void PortLine::discardInput()
{
    if (m_active)
        m_active->discardInput();
}

void PortLine::discardOutput()
{
    if (m_active)
        m_active->discardOutput();
}

void PortLine::write(const QByteArray &bytes)
{
    if (m_active)
        m_active->write(bytes);
}

QByteArray PortLine::readAll()
{
    return m_active ? m_active->readAll() : QByteArray();
}

QByteArray PortLine::readArrived()
{
    return m_active ? m_active->readArrived() : QByteArray();
}

void PortLine::setArrivalHandler(std::function<void()> handler)
{
    // Kept even while no line is active; use() hands it over when a line is chosen.
    m_arrival = std::move(handler);
    if (m_active)
        m_active->setArrivalHandler(m_arrival);
}

void PortLine::setLossHandler(std::function<void(const QString &why)> handler)
{
    m_loss = std::move(handler);
    if (m_active)
        m_active->setLossHandler(m_loss);
}

} // namespace tq
