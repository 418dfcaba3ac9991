#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tq {

class SerialLine;
struct CommSettings;
struct ProgramState;

// The port and rate the operator chooses, put in force on the line and kept
// in comm.set.
namespace serial {

// The rates of the baud list, in list order.
QStringList baudList();

// The line settings of a rate: "9600,N,8,1".
QString lineSettings(qint32 baud);

// A rate the operator typed: a positive whole number (a fraction rounded
// half to even) that fits the program's 32-bit baud rate.
std::optional<qint32> rateOf(const QString &text);

// What a change of port or rate came to, and what the operator is told.
struct Outcome {
    enum class Kind {
        Done,      // in force (and, for openAndSave, saved)
        Refused,   // the line refused the settings: the port is closed
        InUse,     // another program holds the port
        NotOpened, // the port did not open: the port is closed
        NotSaved,  // open, but comm.set could not be written
    };
    Kind kind = Kind::Done;
    QString text; // empty when there is nothing to tell
};

// "COMn" at the rate: closes the port, opens it again there and saves both
// to comm.set. n below 1 leaves the port as it was. A port that does not open
// is not saved: comm.set keeps the last settings that were saved.
Outcome openAndSave(SerialLine &line, ProgramState &state, const QString &commPath, int n,
                    qint32 baud);

// "COMn" at the current line settings, nothing saved.
Outcome choosePort(SerialLine &line, ProgramState &state, int n);

// The rate put in force at once; an open port is opened again at it.
Outcome changeRate(SerialLine &line, ProgramState &state, qint32 baud);

// The line as comm.set names it, still closed; false with the cause (file,
// field, reason) when the line refuses the port or the rate.
bool prepareLine(SerialLine &line, const CommSettings &comm, const QString &commPath,
                 QString *cause);

} // namespace serial
} // namespace tq
