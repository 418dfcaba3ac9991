/*
 * Prepares the account files at start and later checks a typed name and password against the table
 * read from them. prepareLogin creates what is missing before it reads, and gathers problems
 * instead of stopping, so a file that cannot be read does not keep the other from being read.
 * checkLogin works on the table it is handed and touches the disk only to append a remembered
 * name.
 */
#include "core/login/Login.h"

#include "core/files/TextFile.h"
#include "core/login/AccountFile.h"

#include <QDir>
#include <QFileInfo>

namespace tq::accounts {

namespace {
// Creates startlogin.set with an empty remembered name.
void createRememberFile(const QString &path, QStringList *problems)
{
    // rememberLine refuses only double quotes and line ends, so an empty name always yields a line
    // and the dereference below holds.
    QString error;
    if (!replaceFile(path, *rememberLine(QString()), &error, kOwnerOnly))
        problems->append(QStringLiteral("无法创建文件 %1\nCannot create the file %1\n(%2)")
                             .arg(QDir::toNativeSeparators(path), error));
}

// Creates login.set with the initial account; false when it could not.
bool createLoginFile(const QString &path, const credential::HashCost &cost, QStringList *problems)
{
    QString problem;
    const auto initial = initialAccountFromEnvironment(&problem);
    if (!initial) {
        problems->append(
            QStringLiteral("账户文件 %1 不存在，且没有设置初始账户（%2）。\n"
                           "请在启动本程序的环境中设置 %3（初始用户名）和 %4（初始密码），"
                           "然后重新启动程序：程序会用这个账户创建 %1。\n"
                           "The account file %1 does not exist and no initial account is set "
                           "(%2). Set the environment variables %3 (initial user name) and %4 "
                           "(initial password) for the program and start it again; it then "
                           "creates %1 with that account.")
                .arg(QDir::toNativeSeparators(path), problem, QLatin1String(kInitialUserVariable),
                     QLatin1String(kInitialPasswordVariable)));
        return false;
    }
    QString error;
    // error receives the reason from whichever step fails, hashing or writing; a failed hash
    // leaves line empty, so no file is written.
    const auto digest = credential::makeDigest(initial->password, cost, &error);
    const auto line = digest ? accountLine(initial->name, *digest) : std::nullopt;
    if (line && replaceFile(path, *line, &error, kOwnerOnly))
        return true;
    problems->append(QStringLiteral("无法创建账户文件 %1\nCannot create the account file %1\n(%2)")
                         .arg(QDir::toNativeSeparators(path), error));
    return false;
}
} // namespace

LoginStart prepareLogin(const QDir &folder, const credential::HashCost &cost)
{
    LoginStart start;
    const QString loginPath = folder.filePath(kLoginFile);
    const QString rememberPath = folder.filePath(kStartLoginFile);

    bool loginFileThere = QFileInfo::exists(loginPath);
    if (!loginFileThere)
        loginFileThere = createLoginFile(loginPath, cost, &start.problems);
    // The remember file is created only once login.set is there, so a start without an initial
    // account leaves no new file behind.
    if (loginFileThere && !QFileInfo::exists(rememberPath))
        createRememberFile(rememberPath, &start.problems);

    // Asked again, since the file may just have been created. A new one holds one pair of empty
    // fields, so rememberedName becomes an empty text and not nullopt.
    if (QFileInfo::exists(rememberPath)) {
        QByteArray bytes;
        QString error;
        if (readFile(rememberPath, &bytes, &error))
            start.rememberedName = rememberedName(bytes);
        else
            start.problems << QStringLiteral("无法读取文件 %1\nCannot read the file %1\n(%2)")
                                  .arg(QDir::toNativeSeparators(rememberPath), error);
    }

    if (loginFileThere) {
        QList<Account> table;
        QString cause;
        if (readTable(loginPath, &table, &cause))
            start.table = table;
        else
            start.problems << QStringLiteral(
                                  "无法读取账户文件 %1\nCannot read the account file %1\n(%2)")
                                  .arg(QDir::toNativeSeparators(loginPath), cause);
    }
    return start;
}

LoginCheck checkLogin(const QList<Account> &table, const QString &name, const QString &typed,
                      bool remember, const QDir &folder)
{
    LoginCheck check;
    if (name.isEmpty()) {
        check.kind = LoginCheck::Kind::EmptyName;
        return check;
    }
    // Clears the name too, because an earlier entry may already have matched and set it.
    const auto failed = [&check](const QString &cause) {
        check.kind = LoginCheck::Kind::Failed;
        check.name.clear();
        check.cause = cause;
        return check;
    };
    for (const Account &entry : table) {
        // Unused table entries have empty names. The comparison of names is exact, including case.
        if (entry.name.isEmpty() || entry.name != name)
            continue;
        QString error;
        const auto fit = credential::passwordFits(typed, entry.credential, &error);
        // One digest that cannot be checked ends the login, even after another entry has matched.
        if (fit == credential::Fit::Failed)
            return failed(QStringLiteral("无法核对账户“%1”的密码：%2").arg(entry.name, error));
        if (fit != credential::Fit::Match)
            continue;
        check.name = entry.name;
        if (remember) {
            const auto line = rememberLine(entry.name);
            const QString path = folder.filePath(kStartLoginFile);
            // A name that cannot be remembered turns a matching password into Failed. line is
            // tested first because it is dereferenced right after.
            if (!line || !appendToFile(path, *line, &error, kOwnerOnly))
                return failed(
                    QStringLiteral("无法记住用户名：%1")
                        .arg(line ? error
                                  : QStringLiteral("%1: the name cannot be stored").arg(path)));
        }
    }
    // Entries with empty names were skipped, so a name that is set here means that at least one
    // entry matched.
    check.kind = check.name.isEmpty() ? LoginCheck::Kind::NoMatch : LoginCheck::Kind::Match;
    return check;
}

} // namespace tq::accounts
