#pragma once

#include "core/login/Account.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tq::accounts {

// The two account files of the program folder, both in the sequential
// "write" form: login.set holds one account a line (name, stored
// credential); startlogin.set holds the remembered names, appended one a line
// (name, an empty field), the last line counting.
inline const QString kLoginFile = QStringLiteral("login.set");
inline const QString kStartLoginFile = QStringLiteral("startlogin.set");

// The installation settings that name the initial account. They are read
// only when login.set is missing.
inline constexpr const char *kInitialUserVariable = "TQ8860M_INITIAL_USER";
inline constexpr const char *kInitialPasswordVariable = "TQ8860M_INITIAL_PASSWORD";

// The account table: the first kTableEntries complete pairs of
// the file, in file order; the entries after them stay empty.
QList<Account> table(const QByteArray &bytes);

// Reads login.set into the table. False, with the cause (file and reason),
// when the file cannot be read; the table is then left as it was.
bool readTable(const QString &path, QList<Account> *table, QString *cause);

// The name of the last complete pair of startlogin.set, or the empty text.
QString rememberedName(const QByteArray &bytes);

// One line of login.set; nothing when the name cannot be stored in the form.
std::optional<QByteArray> accountLine(const QString &name, const QString &credential);

// One line of startlogin.set: the name and an empty second field (a password
// is never remembered).
std::optional<QByteArray> rememberLine(const QString &name);

struct InitialAccount {
    QString name;
    QString password;
};

// The initial account from the environment; nothing, with *problem telling
// what is missing or wrong, when the variables are not usable.
std::optional<InitialAccount> initialAccountFromEnvironment(QString *problem);

} // namespace tq::accounts
