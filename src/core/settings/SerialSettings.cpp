/*
 * Puts a port and rate in force on the serial line and notes the results in the shared
 * ProgramState. openAndSave() closes the line, chooses the port, applies the settings, opens and
 * then writes the file, and each early return leaves the later steps undone. choosePort() and
 * changeRate() are shorter runs that write no file, while prepareLine() sets up a line from loaded
 * settings without opening it. The kind of the Outcome tells how far a change got.
 */
#include "core/settings/SerialSettings.h"

#include "core/link/NumberText.h"
#include "core/link/SerialLine.h"
#include "core/settings/ProgramState.h"
#include "core/settings/SettingsFile.h"

#include <limits>

namespace tq::serial {

namespace {
const QString kPortInUse = QStringLiteral("Selected serial port has been used by other devices!");
const QString kSaved = QStringLiteral("Save successfully");

QString portName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}
} // namespace

QStringList baudList()
{
    return {QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
            QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600")};
}

QString lineSettings(qint32 baud)
{
    return QStringLiteral("%1,N,8,1").arg(baud);
}

std::optional<qint32> rateOf(const QString &text)
{
    // The limits keep the cast below free of loss: "0" and "3000000000" both give nothing.
    const auto v = number::whole(text, 1, std::numeric_limits<qint32>::max());
    if (!v)
        return std::nullopt;
    return qint32(*v);
}

Outcome openAndSave(SerialLine &line, ProgramState &state, const QString &commPath, int n,
                    qint32 baud)
{
    using Kind = Outcome::Kind;
    if (line.isOpen())
        line.close();
    line.setCommPort(n);
    // Read back instead of using n, because the line may have kept its earlier number. The
    // messages, the shared state and the file then all name the port the line really has.
    const int port = line.commPort();
    if (!line.setSettings(lineSettings(baud)))
        return {Kind::Refused, QStringLiteral("The baud rate %1 cannot be used on %2; the port is "
                                              "closed and the settings were not saved.")
                                   .arg(baud)
                                   .arg(portName(port))};
    // Noted before the port is opened, so after NotOpened the shared state holds the new port and
    // rate while the file still holds the old ones.
    state.portNumber = qint16(port);
    state.baudRate = baud;

    if (line.isOpen())
        return {Kind::InUse, kPortInUse};
    if (!line.open()) {
        // Saving a port that does not open and calling it a success would
        // hide the fault. The line's reason may run over several lines
        // (ports.map lines it skipped), so what happened comes first.
        return {Kind::NotOpened, QStringLiteral("串口 %1 无法打开，串口设置未保存。\n%2")
                                     .arg(portName(port), line.errorString())};
    }
    // Set before the save, because a failed write does not close the port: NotSaved still means a
    // line that can be used.
    state.portReady = true;

    const CommSettings saved{qint16(port), baud};
    QString error;
    if (!saved.writeFile(commPath, &error))
        return {Kind::NotSaved, QStringLiteral("The serial port %1 is open, but the port settings "
                                               "could not be saved: %2")
                                    .arg(portName(port), error)};
    return {Kind::Done, kSaved};
}

Outcome choosePort(SerialLine &line, ProgramState &state, int n)
{
    if (line.isOpen())
        line.close();
    line.setCommPort(n);
    if (line.isOpen())
        return {Outcome::Kind::InUse, kPortInUse};
    // Not reported, but the window must not look connected.
    if (!line.open())
        return {Outcome::Kind::NotOpened, QString()};
    state.portReady = true;
    // A default Outcome is Done with an empty text, so success is not announced to the operator.
    return {};
}

Outcome changeRate(SerialLine &line, ProgramState &state, qint32 baud)
{
    if (!line.isOpen()) {
        // A closed line only takes over the rate for the next time it is opened; baudRate follows
        // only when the line accepts it.
        if (line.setSettings(lineSettings(baud)))
            state.baudRate = baud;
        return {};
    }
    // The port is opened again whether or not the new rate was accepted, so a refused rate does
    // not by itself leave the line closed. baudRate keeps its old value in that case.
    line.close();
    if (line.setSettings(lineSettings(baud)))
        state.baudRate = baud;
    if (!line.open())
        return {Outcome::Kind::NotOpened, QStringLiteral("串口 %1 无法重新打开。\n%2")
                                              .arg(portName(line.commPort()), line.errorString())};
    return {};
}

bool prepareLine(SerialLine &line, const CommSettings &comm, const QString &commPath,
                 QString *cause)
{
    const auto fail = [cause](const QString &why) {
        if (cause)
            *cause = why;
        return false;
    };
    // The port comes first and the first refusal ends the work, so cause names a single field,
    // counted from 1 as in the file reader's messages.
    if (!line.setCommPort(comm.port))
        return fail(QStringLiteral("%1: field 1 (port number): the port COM%2 is refused")
                        .arg(commPath)
                        .arg(comm.port));
    // Both directions are emptied before the rate is set, so nothing left on the line is carried
    // into the new settings.
    line.discardInput();
    line.discardOutput();
    if (!line.setSettings(lineSettings(comm.baud)))
        return fail(QStringLiteral("%1: field 2 (baud rate): the line settings %2 are refused")
                        .arg(commPath, lineSettings(comm.baud)));
    return true;
}

} // namespace tq::serial
