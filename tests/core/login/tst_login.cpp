// The login's work with the account files, without the window.
#include "FileBytes.h"

#include "core/login/AccountFile.h"
#include "core/login/Login.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tq;
using namespace tq::accounts;
using Kind = LoginCheck::Kind;

namespace {
// Shared by both prepareLogin tests; checks() hashes nothing new and takes its one digest from the
// table text.
constexpr credential::HashCost kCheap{1, 64, 1};
} // namespace

class TstLogin : public QObject
{
    Q_OBJECT
private slots:
    void firstStartCreatesTheFiles();
    void nothingIsCreatedWithoutAnInitialAccount();
    void checks_data();
    void checks();
};

void TstLogin::firstStartCreatesTheFiles()
{
    // Environment variables belong to the whole process and outlive this function, so the next
    // test has to unset them.
    qputenv(kInitialUserVariable, "demo");
    qputenv(kInitialPasswordVariable, "demo1234");
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const LoginStart start = prepareLogin(folder, kCheap);

    QVERIFY2(start.problems.isEmpty(), qPrintable(start.problems.join(u'\n')));
    // The remembered name must be present but empty here, whereas a start without an account
    // leaves it unset.
    QCOMPARE(start.rememberedName, QString());
    // QVERIFY returns on failure, which keeps the lines below from dereferencing a missing table.
    QVERIFY(start.table);
    QCOMPARE(start.table->size(), kTableEntries);
    QCOMPARE(start.table->first().name, QStringLiteral("demo"));
    QVERIFY(credential::hasDigestShape(start.table->first().credential));
    QCOMPARE(fileBytes(folder.filePath(kStartLoginFile)), QByteArray("\"\",\"\"\r\n"));
}

void TstLogin::nothingIsCreatedWithoutAnInitialAccount()
{
    qunsetenv(kInitialUserVariable);
    qunsetenv(kInitialPasswordVariable);
    QTemporaryDir dir;
    const LoginStart start = prepareLogin(QDir(dir.path()), kCheap);
    QVERIFY(!start.table);
    QVERIFY(!start.rememberedName);
    // Exactly one problem is reported, and it has to name the variable the operator must set.
    QCOMPARE(start.problems.size(), 1);
    QVERIFY(start.problems[0].contains(QLatin1String(kInitialUserVariable)));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TstLogin::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    // The enum travels as int, so the rows and checks() both cast it.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("remembered"); // lines appended to startlogin.set
    QTest::newRow("empty name") << ""
                                << "x" << int(Kind::EmptyName) << 0;
    QTest::newRow("wrong password") << "op"
                                    << "nope" << int(Kind::NoMatch) << 0;
    QTest::newRow("unknown name") << "nobody"
                                  << "Passw0rd" << int(Kind::NoMatch) << 0;
    QTest::newRow("match") << "op"
                           << "Passw0rd" << int(Kind::Match) << 1;
    // Both "twice" entries match, and each appends its own line, hence 2 rather than 1.
    QTest::newRow("listed twice") << "twice"
                                  << "2" << int(Kind::Match) << 2;
    // A digest that cannot be checked must give Failed with a cause, not pass for a wrong
    // password.
    QTest::newRow("digest beyond the limits") << "costly"
                                              << "x" << int(Kind::Failed) << 0;
}

void TstLogin::checks()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, kind);
    QFETCH(int, remembered);
    // A fresh folder for each row makes the newline count below the work of this one call.
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // Plain passwords and a digest stand side by side in the credential column, so one table
    // serves every row.
    const QList<Account> table = accounts::table(
        "\"op\",\"Passw0rd\"\r\n\"twice\",\"2\"\r\n\"twice\",\"2\"\r\n"
        "\"costly\",\"$argon2id$v=19$m=99999999,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g\"\r\n");
    const LoginCheck check = checkLogin(table, name, password, true, folder);
    QCOMPARE(int(check.kind), kind);
    QCOMPARE(check.name, kind == int(Kind::Match) ? name : QString());
    // Compares two booleans: a cause must be given for Failed and for no other kind.
    QCOMPARE(check.cause.isEmpty(), kind != int(Kind::Failed));
    QCOMPARE(int(fileBytes(folder.filePath(kStartLoginFile)).count('\n')), remembered);
}

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstLogin)
#include "tst_login.moc"
