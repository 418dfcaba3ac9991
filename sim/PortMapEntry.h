#pragma once

#include <QString>

namespace tq::sim {

// The simulator's line "COMn=<device>" in a program folder's ports.map.
// Other lines are kept. At removal, if the entry still names this device,
// an entry it replaced comes back, or it goes, and a file created for it
// alone goes too.
class PortMapEntry
{
public:
    PortMapEntry(QString folder, int com, QString device);
    ~PortMapEntry() { remove(); }
    PortMapEntry(const PortMapEntry &) = delete;
    PortMapEntry &operator=(const PortMapEntry &) = delete;

    bool write(QString *error);
    void remove();

private:
    QString path() const;

    QString m_folder;
    int m_com;
    QString m_device;
    QString m_previous;
    bool m_created = false;
    bool m_written = false;
};

} // namespace tq::sim
