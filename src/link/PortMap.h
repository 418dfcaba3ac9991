#pragma once

#include <QString>

namespace tq {

// Where "COMn" lives on this computer. On Linux an optional file "ports.map"
// in the program folder names a device per port, one "COMn=/dev/..." a line
// (blank lines and lines starting with '#' are skipped); a port it does not
// name is /dev/ttyS followed by n - 1. On Windows "COMn" is the port itself.
class PortMap
{
public:
    static constexpr const char *kFileName = "ports.map";

    explicit PortMap(QString folder = {});
    QString devicePath(int n) const;

    // The map's text with "COMn" set to path (other lines kept).
    static QString withEntry(const QString &mapText, int n, const QString &path);
    // The map's text with the entry of "COMn" removed.
    static QString withoutEntry(const QString &mapText, int n);

private:
    QString m_folder;
};

} // namespace tq
