#pragma once

#include "mainwindow/TextFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace tq {

class CommandGate;
class MainForm;
class Messages;
class ProgramFolder;
class RequestCycle;
class SerialLine;

// One entry of the account table: a name and its stored credential.
struct Account {
    QString name;
    QString credential;
};

// The program-wide values the handlers share.
struct ProgramState {
    static constexpr int kAccountEntries = 101;

    bool portReady = false;       // set once the port has been opened
    bool continueFlag = false;    // cleared by "停止" to end a download
    qint16 valuesPerRecord = 6;   // V: third field of ModSet.set
    qint16 channelsPerModule = 0; // first field of ModSet.set
    qint16 moduleCount = 0;       // fourth field of ModSet.set
    qint16 portNumber = 1;        // n of "COMn"
    qint32 baudRate = 9600;
    QList<Account> accounts = QList<Account>(kAccountEntries);
    QString loggedInName;
};

// What every command handler works with. Built by the main window; tests
// build it with a fake port and a virtual clock.
struct AppContext {
    MainForm &form;
    RequestCycle &link;
    CommandGate &gate;
    SerialLine &line;
    Messages &messages;
    const ProgramFolder &folder;
    ProgramState &state;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // How page.txt and data.txt grow; tests put a disk that fills up here.
    std::function<bool(const QString &path, const QByteArray &bytes, QString *error)> append =
        [](const QString &path, const QByteArray &bytes, QString *error) {
            return appendToFile(path, bytes, error);
        };
};

} // namespace tq
