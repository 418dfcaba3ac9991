/*
 * Maps the pairs read by writeform onto the account table and the remembered name, builds the
 * lines that go back into those files, and takes the initial account from the environment. Nothing
 * here writes a file: the line builders hand back bytes, or nothing when a field cannot be stored.
 */
#include "core/login/AccountFile.h"

#include "core/files/TextFile.h"
#include "core/login/WriteForm.h"

namespace tq::accounts {

QList<Account> table(const QByteArray &bytes)
{
    // The list has its full size from the start, so unused entries have empty names and a search
    // must skip them.
    QList<Account> out(kTableEntries);
    const auto p = writeform::pairs(bytes);
    for (qsizetype i = 0; i < p.size() && i < out.size(); ++i)
        out[i] = Account{p[i].first, p[i].second};
    return out;
}

bool readTable(const QString &path, QList<Account> *accounts, QString *cause)
{
    QByteArray bytes;
    QString error;
    if (!readFile(path, &bytes, &error)) {
        if (cause)
            *cause = error; // "<file>: <reason>"
        return false;
    }
    *accounts = table(bytes);
    return true;
}

QString rememberedName(const QByteArray &bytes)
{
    const auto p = writeform::pairs(bytes);
    return p.isEmpty() ? QString() : p.last().first;
}

std::optional<QByteArray> accountLine(const QString &name, const QString &credential)
{
    return writeform::record({name, credential});
}

std::optional<QByteArray> rememberLine(const QString &name)
{
    return writeform::record({name, QString()});
}

std::optional<InitialAccount> initialAccountFromEnvironment(QString *problem)
{
    const QString name = qEnvironmentVariable(kInitialUserVariable);
    const QString password = qEnvironmentVariable(kInitialPasswordVariable);
    // Both variables are looked at before returning, so that one message can name both.
    QStringList missing;
    if (name.isEmpty())
        missing << QLatin1String(kInitialUserVariable);
    if (password.isEmpty())
        missing << QLatin1String(kInitialPasswordVariable);
    if (!missing.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("%1 not set").arg(missing.join(QLatin1String(" and ")));
        return std::nullopt;
    }
    // The record is built only as a test and thrown away: a name that cannot be stored is refused
    // here, before the caller hashes the password.
    if (!writeform::record({name, QString()})) {
        if (problem)
            *problem = QStringLiteral("%1 must not hold a double quote or a line end")
                           .arg(QLatin1String(kInitialUserVariable));
        return std::nullopt;
    }
    return InitialAccount{name, password};
}

} // namespace tq::accounts
