#pragma once

#include "core/files/TextFile.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace tq {

class CommandGate;
class PortKeeper;
class ProgramFolder;
class RequestCycle;
class SerialLine;
struct ProgramState;

// What the program's commands work with, window or none: the request cycle
// and the gate in front of it, the port, the program folder and the shared
// values. Tests build it with a fake port and a virtual clock.
struct CoreContext {
    RequestCycle &link;
    CommandGate &gate;
    SerialLine &line;
    const ProgramFolder &folder;
    ProgramState &state;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // How page.txt and data.txt grow; tests put a disk that fills up here.
    std::function<bool(const QString &path, const QByteArray &bytes, QString *error)> append =
        [](const QString &path, const QByteArray &bytes, QString *error) {
            return appendToFile(path, bytes, error);
        };
    // Waits for a port whose device went, and opens it again; none where
    // nothing waits for a port.
    PortKeeper *keeper = nullptr;
};

} // namespace tq
