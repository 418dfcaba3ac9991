#pragma once

#include "core/login/Account.h"
#include "core/login/Credential.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the login does with the account files, window or none.
namespace tq::accounts {

// What a login starts from once the account files are prepared.
struct LoginStart {
    std::optional<QString> rememberedName; // when startlogin.set could be read
    std::optional<QList<Account>> table;   // when login.set could be read
    // Each thing that failed, naming the file and the cause, in Chinese and
    // English; nothing is created until the installation names its first
    // account.
    QStringList problems;
};

// Creates login.set when it is missing, with the initial account from the
// environment (its password as a digest of the given cost), and
// startlogin.set when it is missing; then reads the remembered name and the
// account table.
LoginStart prepareLogin(const QDir &folder, const credential::HashCost &cost);

struct LoginCheck {
    enum class Kind {
        EmptyName,
        NoMatch, // no entry of that name takes that password
        Failed,  // a password could not be checked, or the name not remembered
        Match,
    };
    Kind kind = Kind::NoMatch;
    QString name;  // the account logged in with
    QString cause; // for Failed: what failed, with the file and the reason
};

// The name and the password typed against the table. Every entry is
// examined, so an account listed twice is remembered twice; with remember,
// each matching entry's name is appended to startlogin.set.
LoginCheck checkLogin(const QList<Account> &table, const QString &name, const QString &typed,
                      bool remember, const QDir &folder);

} // namespace tq::accounts
