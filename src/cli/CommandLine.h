#pragma once

#include "cli/ExitStatus.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <memory>

// tq8860m-cli [common options] COMMAND [options]: the parser and the help,
// over the table of commands (CommandTable.cpp).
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

struct Context;

// What a command (or one of its subcommands) does, once the command line is
// parsed and the program folder chosen.
using Handler = Result (*)(Context &);

// A word after the command that picks what it does, as in "history import
// FILE".
struct Subcommand {
    QString name{};
    QString file{}; // the file it takes ("FILE"), or empty when it takes none
    Handler run = nullptr;
};

// A command as the parser and the help know it. The parser knows nothing of
// any command but what its entry says.
struct Command {
    QString name{};
    QString syntax{};                    // what follows the name in the usage line
    QString summary{};                   // one line in the tool's help
    QString description{};               // the command's own help
    bool talksToLogger = false;          // needs an account and the port
    bool paints = false;                 // draws a report, and so needs a QGuiApplication
    QList<QCommandLineOption> options{}; // besides the common ones
    // How many words may follow the name besides options (RAW). Whether one
    // is needed the command says itself, after its options: --logger may
    // stand for RAW.
    qsizetype arguments = 0;
    // When there are any, the first word must name one of them; its
    // handler runs instead of the command's.
    QList<Subcommand> subcommands{};
    Handler run = nullptr;
};

const QList<Command> &commands();

// What the command line asks for: a command with its options parsed, or an
// end already reached (help or the version shown, a usage error).
struct Invocation {
    const Command *command = nullptr;
    const Subcommand *subcommand = nullptr; // when the command has them
    std::unique_ptr<QCommandLineParser> options;
    bool ended = false;
    Result result; // when ended
};

// The command the arguments name (empty when none), before anything is
// parsed: main() makes the application it needs.
QString commandName(const QStringList &arguments);
// Whether the command paints, and so needs a QGuiApplication.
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
