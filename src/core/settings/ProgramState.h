#pragma once

#include "core/login/Account.h"

#include <QList>
#include <QString>

namespace tq {

// The program-wide values the commands share.
struct ProgramState {
    static constexpr int kAccountEntries = accounts::kTableEntries;

    bool portReady = false;       // set once the port has been opened
    qint16 valuesPerRecord = 6;   // V: third field of ModSet.set
    qint16 channelsPerModule = 0; // first field of ModSet.set
    qint16 moduleCount = 0;       // fourth field of ModSet.set
    qint16 portNumber = 1;        // n of "COMn"
    qint32 baudRate = 9600;
    QList<Account> accounts = QList<Account>(kAccountEntries);
    QString loggedInName;
};

} // namespace tq
