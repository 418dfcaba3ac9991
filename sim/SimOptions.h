#pragma once

#include "LoggerModel.h"

#include <QString>
#include <QStringList>

namespace tq::sim {

enum class FaultKind { None, Silent, Late, Truncate, Crc, Exception };

// Which requests are answered badly, and how.
struct FaultPlan {
    FaultKind kind = FaultKind::None;
    int every = 1;     // every n-th request that qualifies
    int function = -1; // only requests with this function code (-1: any)
    int lateMs = 1000;
    qint64 limit = -1;    // at most this many faulty replies (-1: no limit)
    qint64 dieAfter = -1; // silent for good after this many requests (-1: never)
};

// The serial settings "baud,parity,data bits,stop bits".
struct LineSettings {
    int baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
};

// How replies go out: at once, or like bytes on a wire.
struct Pacing {
    int baud = 0;      // 10 bits a byte at this rate (0: the whole reply at once)
    int answerMs = 20; // from the end of the request to the reply's first byte
};

struct SimOptions {
    LoggerModel::Settings logger;
    LineSettings line;
    FaultPlan faults;
    Pacing pacing;
    QString folder;
    int com = 0;      // 0: no port map entry
    int tcpPort = -1; // -1: a pseudo-terminal; 0: any free TCP port
    bool verbose = false;
};

// The logger's code for a baud rate (1 = 4800 ... 6 = 57600), 0 for none.
int baudCode(int baud);

// Parses the command line (arguments()[0] is the program). Prints --help
// and exits for it; on a bad option returns false with *error set.
bool parseOptions(const QStringList &arguments, SimOptions *out, QString *error);

} // namespace tq::sim
