#pragma once

#include <QString>

namespace tq::cli {

// The exit statuses of tq8860m-cli, one for each kind of failure, so that a
// script can tell them apart.
enum ExitStatus : int {
    kOk = 0,
    kUsage = 2,         // the command line: an unknown command or option, a bad value
    kPort = 3,          // the port did not open (or connect), or closed under the command
    kReply = 4,         // no reply, the logger's refusal, a damaged reply, pages not read
    kCheck = 5,         // a check failed: a read-back that differs, access refused
    kFile = 6,          // a file could not be read or written
    kHistory = 7,       // the history could not be opened, read or written
    kInterrupted = 130, // ended by SIGINT or SIGTERM
};

// How a command ended: the status, and for a failure the one line that
// names the cause.
struct Result {
    int status = kOk;
    QString cause;
    bool ok() const { return status == kOk; }
};

inline Result fail(int status, const QString &cause)
{
    return {status, cause};
}

} // namespace tq::cli
