#pragma once

#include <QStringList>

namespace tq::cli {

// The whole command line: parses it, runs the command, writes the cause of
// a failure to the standard error. Returns the exit status.
int run(const QStringList &arguments);

} // namespace tq::cli
