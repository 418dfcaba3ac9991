#pragma once

#include "cli/ExitStatus.h"

#include <QString>
#include <optional>

class QCommandLineParser;

namespace tq {
class ProgramFolder;
}

// The account check of the command line: what the login window asks of an
// operator, a script must show too before anything goes to the logger.
namespace tq::cli::access {

// The password from the first line of a file that only its owner can read
// (a file that group or others may read has been seen by someone else, and
// is refused). Nothing, with the failure, otherwise.
std::optional<QString> passwordFromFile(const QString &path, Result *failure);

// The password typed on the controlling terminal without echo. Nothing, with
// the failure, when there is no terminal.
std::optional<QString> passwordFromTerminal(const QString &user, Result *failure);

// The name and password against login.set, as the login window checks them
// (login.set is made from the initial account when it is missing). A wrong
// password costs a pause, so that guessing on the command line is slow.
Result check(const ProgramFolder &folder, const QString &user, const QString &password);

// The password of the account `user`, from --password-file or else the
// terminal, checked against login.set.
Result checkPassword(const QCommandLineParser &options, const ProgramFolder &folder,
                     const QString &user);

// The account of --user checked as above; without --user a usage failure
// "需要 --user NAME：" followed by why the command needs one.
Result checkAccount(const QCommandLineParser &options, const ProgramFolder &folder,
                    const QString &why);

} // namespace tq::cli::access
