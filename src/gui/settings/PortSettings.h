#pragma once

#include "gui/window/AppContext.h"

#include <QObject>
#include <optional>

class QComboBox;

namespace tq {

// The frame "串口设置": choosing the COM port and the baud rate, opening,
// closing and saving them to comm.set.
class PortSettings : public QObject
{
    Q_OBJECT
public:
    PortSettings(AppContext &ctx, QObject *parent = nullptr);

    // Each runs when the port is free: a port is never opened, changed or
    // closed under a request that waits for its reply.
    // CmdOpenCom, cmdCom: opens the chosen port at the chosen rate and saves
    // both to comm.set.
    void openAndSave();
    // Combo1 Click (also when start-up selects the port): reopens on the
    // chosen port at the current line settings; nothing is saved.
    void choosePort();
    // Combo2 Change (the operator typing in the baud box).
    void retypeBaud(const QString &text);
    // CmdCloseCom.
    void closePort();

private:
    void openAndSaveNow();
    // The rate of the baud box; nothing when it holds none.
    std::optional<qint32> chosenRate();

    AppContext &m_ctx;
};

// The index of the entry the combo box shows, or -1 when its text is not
// that of a list entry (nothing chosen, or text typed over the choice).
int selectedEntry(const QComboBox *combo);

// The choose-port procedure on its own, for start-up when the start-up port
// is already the current entry (selecting it again would run nothing).
void choosePort(AppContext &ctx);

} // namespace tq
