#pragma once

#include "cli/ExitStatus.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <memory>

// tq8860m-cli [common options] COMMAND [options]: the commands, their
// options and their help.
namespace tq::cli {

// Names of the options every command takes.
namespace option {
inline const QString kPort = QStringLiteral("port");
inline const QString kBaud = QStringLiteral("baud");
inline const QString kNetMargin = QStringLiteral("net-margin");
inline const QString kAddress = QStringLiteral("address");
inline const QString kFolder = QStringLiteral("folder");
inline const QString kTrace = QStringLiteral("trace");
inline const QString kUser = QStringLiteral("user");
inline const QString kPasswordFile = QStringLiteral("password-file");
} // namespace option

struct Command {
    QString name;
    QString syntax;      // what follows the name in the usage line
    QString summary;     // one line in the tool's help
    QString description; // the command's own help
    bool talksToLogger;  // needs an account and the port
};

const QList<Command> &commands();

// What the command line asks for: a command with its options parsed, or an
// end already reached (help or the version shown, a usage error).
struct Invocation {
    const Command *command = nullptr;
    std::unique_ptr<QCommandLineParser> options;
    bool ended = false;
    Result result; // when ended
};

// The command the arguments name (empty when none), before anything is
// parsed: main() makes the application it needs.
QString commandName(const QStringList &arguments);
// Whether the command paints (a report), and so needs a QGuiApplication.
bool paints(const QString &command);

// Common options may stand before or after the command.
Invocation parseCommandLine(const QStringList &arguments);

// The tool's help: usage, common options, the commands, the exit statuses.
QString toolHelp();
QString commandHelp(const Command &command);

// Gives the parser's own texts (the usage headings, the help and version
// options, its errors about options) in Chinese, as the rest of the help and
// every error are. Needs the application object; once is enough.
void installParserTexts();

} // namespace tq::cli
