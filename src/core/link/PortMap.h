#pragma once

#include <QList>
#include <QString>

namespace tq {

// Where "COMn" lives on this computer. On Linux an optional file "ports.map"
// in the program folder names a device per port, one "COMn=/dev/..." a line,
// or a serial device server, "COMn=tcp://host:port" (see TcpAddress)
// (blank lines and lines starting with '#' are skipped); a port it does not
// name is /dev/ttyS followed by n - 1. On Windows "COMn" is the port itself.
// n runs from 1 to 255, written without leading zeros; the name may be in
// any case.
class PortMap
{
public:
    static constexpr const char *kFileName = "ports.map";

    // What in the map was not used.
    struct Problem {
        int line = 0; // from 1; 0: the file as a whole cannot be read
        QString text; // the line as it stands, or why the file cannot be read
    };

    explicit PortMap(QString folder = {});
    // The device of "COMn". A line of the map that is not understood may
    // have been meant for this port, so every such line goes to *problems.
    QString devicePath(int n, QList<Problem> *problems = nullptr) const;
    // The map's file in the program folder (empty without a folder).
    QString filePath() const;

    // The map's text with "COMn" set to path (other lines kept).
    static QString withEntry(const QString &mapText, int n, const QString &path);
    // The map's text with the entry of "COMn" removed.
    static QString withoutEntry(const QString &mapText, int n);

private:
    QString m_folder;
};

} // namespace tq
