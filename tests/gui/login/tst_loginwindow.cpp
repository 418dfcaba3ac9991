// The login window: its account files at first start, the login check with
// its messages, the remembered name, the Enter key and the hand-over to the
// main window's start-up.
#include "FakeLogger.h"
#include "FileBytes.h"
#include "RecordedMessages.h"
#include "StandardErrorCapture.h"
#include "VirtualWaiter.h"

#include "core/login/AccountFile.h"
#include "core/login/Credential.h"
#include "gui/login/LoginWindow.h"
#include "gui/window/MainWindow.h"
#include "ui_frmLogin.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace tq;

namespace {
// These figures turn up in every stored digest as m=64,t=1,p=1, which the pattern in
// firstStartCreatesBothFiles spells out, so change both together. The small cost keeps the many
// hash checks in these tests quick.
constexpr credential::HashCost kCheap{1, 64, 1};

const QString kEmptyName = QStringLiteral("用户名不能为空!");
const QString kWrong = QStringLiteral("用户名或密码错误!");
// The leading space belongs to the text. Tests compare it with the first line of the message,
// because the cause follows after a line break.
const QString kLoginFailed = QStringLiteral(" 登录失败，请检查您是否有此权限或与系统管理员联系！");
const QString kSystemError = QStringLiteral("系统出错提示");
const QString kPrompt = QStringLiteral("提示");

// One pair of empty fields, the content startlogin.set gets when load() creates it. Remembered
// names are appended behind it, so it stays the first line.
const QByteArray kEmptyRemember = QByteArrayLiteral("\"\",\"\"\r\n");

// A login window on a program folder, with recorded message boxes and a
// main window that "opens" by recording the name (unless startup says
// otherwise).
struct LoginRig {
    // An empty folder means the rig's own temporary one. Passing the path of another rig opens a
    // second window on the same files, as a restart of the program would. The initialiser of path
    // reads dir, so dir must stay declared before it.
    explicit LoginRig(const QString &folder = {}) : path(folder.isEmpty() ? dir.path() : folder)
    {
        // The callback captures this, so the rig must stay where it was built for as long as the
        // window lives.
        window = std::make_unique<LoginWindow>(ProgramFolder(path), messages,
                                               [this](const QString &name, QString *cause) {
                                                   // The name is recorded before startup is asked, so
                                                   // opened lists the attempts, including those that
                                                   // startup then refuses.
                                                   opened << name;
                                                   return startup ? startup(name, cause) : true;
                                               });
        // Set before load(), which may already hash the initial password on a first start.
        window->setHashCost(kCheap);
    }

    QTemporaryDir dir;
    QString path;
    RecordedMessages messages;
    QStringList opened;
    // Looked up when a login succeeds, not when the rig is built, so a test can assign it later.
    // While it is empty, opening counts as successful.
    LoginWindow::OpenMainWindow startup;
    // Declared last and so destroyed first, while the messages, the name list and the startup
    // function that its callback uses still exist.
    std::unique_ptr<LoginWindow> window;

    Ui::frmLogin *ui() const { return window->ui; }
    QString file(const QString &name) const { return QDir(path).filePath(name); }
    // A file that is missing or cannot be opened gives an empty array, the same as an empty file.
    // Use entries() to tell whether a file exists.
    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failing QVERIFY returns from this helper alone: the test is marked as failed, but its
    // remaining lines still run.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QVERIFY(writeFileBytes(file(name), bytes));
    }
    // Hidden files are included, so a leftover working file would show up too. The result is
    // sorted by name, and expected lists must be given in that order.
    QStringList entries() const
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Put the account files in place before calling this, since load() reads them and creates what
    // is missing.
    void loadAndShow()
    {
        window->show();
        window->load();
    }
    // Types into the two boxes as the operator would and clicks "Login".
    void login(const QString &name, const QString &password)
    {
        type(ui()->txtUserName, name);
        type(ui()->txtPassword, password);
        QTest::mouseClick(ui()->cmdOK, Qt::LeftButton);
    }
    // Clearing first lets a test log in several times and replaces a remembered name. Empty text
    // passes the ASCII test, types nothing and leaves the box empty.
    static void type(QLineEdit *box, const QString &text)
    {
        box->clear();
        // Key clicks carry only ASCII; other text is entered as an input
        // method would commit it.
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; }))
            QTest::keyClicks(box, text);
        else
            box->insert(text);
    }
};

// A null pointer removes the variable, while an empty string sets it to nothing; the tests need
// both cases. The change affects the whole process and lasts until the next call, which is why
// init() resets it.
void setInitialAccount(const char *user, const char *password)
{
    if (user)
        qputenv(accounts::kInitialUserVariable, user);
    else
        qunsetenv(accounts::kInitialUserVariable);
    if (password)
        qputenv(accounts::kInitialPasswordVariable, password);
    else
        qunsetenv(accounts::kInitialPasswordVariable);
}
} // namespace

// Each test builds its own LoginRig, writes the files it needs, calls loadAndShow() and then works
// the real controls. It judges the outcome by the recorded messages, the names passed to the
// callback, the visible state of the window and the bytes in the folder. Because init() clears the
// environment and each rig starts with a fresh folder, the tests do not depend on each other; the
// one thing they share is the digest made in initTestCase().
class TstLoginWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void firstStartCreatesBothFiles();
    void initialAccountMissing_data();
    void initialAccountMissing();
    void firstStartInFolderThatCannotBeWritten();
    void existingAccountFileIsKept();
    void loginCases_data();
    void loginCases();
    void rememberCheckBox_data();
    void rememberCheckBox();
    void rememberedName_data();
    void rememberedName();
    void enterKey_data();
    void enterKey();
    void enterReachesWindowOnlyWithoutFocus();
    void startupFailureIsShownByLoginWindow_data();
    void startupFailureIsShownByLoginWindow();
    void rememberFileNotWritable();
    void accountFilesAreOwnerOnly_data();
    void accountFilesAreOwnerOnly();
    void moreAccountsThanTheTableHolds();
    void cancelClosesTheWindow();

private:
    // Digest of "S3cret!" at the cheap cost, made once. loginCases() uses it both as the stored
    // field of "admin" and as text typed into the password box.
    QString m_adminDigest;
};

void TstLoginWindow::initTestCase()
{
    // Windows are shown and hidden over and over in this process. Without this, closing the last
    // one would ask the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    const auto d = credential::makeDigest(QStringLiteral("S3cret!"), kCheap);
    // The digest may be absent, so this check has to come before the dereference below.
    QVERIFY(d);
    m_adminDigest = *d;
}

// Qt Test runs this before each test function and again before each data row. A test that wants an
// initial account must therefore set it in its own body.
void TstLoginWindow::init()
{
    setInitialAccount(nullptr, nullptr);
}

void TstLoginWindow::firstStartCreatesBothFiles()
{
    // The variables must be set before load(), which looks for them when login.set is missing.
    setInitialAccount("demo", "demo1234");
    LoginRig rig;
    rig.loadAndShow();

    QVERIFY(rig.messages.shown.isEmpty());
    QCOMPARE(rig.entries(), (QStringList{"login.set", "startlogin.set"}));
    const QByteArray accountsFile = rig.read("login.set");
    // The pattern is anchored so that the file must consist of one pair ending in CR LF. Without
    // padding, 22 base64 characters carry a 16-byte salt (128 / 6 rounded up) and 43 carry a
    // 32-byte hash (256 / 6 rounded up).
    static const QRegularExpression line(QStringLiteral(
        R"re(^"demo","(\$argon2id\$v=19\$m=64,t=1,p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43})"\r\n$)re"));
    const auto m = line.match(QString::fromLatin1(accountsFile));
    QVERIFY2(m.hasMatch(), accountsFile.constData());
    // The pattern proves the form only; this shows that the digest really belongs to the given
    // password.
    QCOMPARE(credential::passwordFits(QStringLiteral("demo1234"), m.captured(1)),
             credential::Fit::Match);
    QCOMPARE(rig.read("startlogin.set"), kEmptyRemember);
    QVERIFY(!accountsFile.contains("demo1234"));
    // Creating the account must not fill in the form: the operator still has to type the name and
    // password.
    QCOMPARE(rig.ui()->txtUserName->text(), QString());
    QCOMPARE(rig.ui()->txtPassword->text(), QString());
    QVERIFY(!rig.ui()->Check1->isChecked());

    // The account works in the same session that created it, without another load().
    rig.login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    QCOMPARE(rig.opened, QStringList{"demo"});
    QCOMPARE(rig.window->loggedInName(), QStringLiteral("demo"));
    QVERIFY(!rig.window->isVisible());
    QVERIFY(rig.messages.shown.isEmpty());
    // The clear password went nowhere.
    for (const QString &name : rig.entries())
        QVERIFY2(!rig.read(name).contains("demo1234"), qPrintable(name));
}

void TstLoginWindow::initialAccountMissing_data()
{
    QTest::addColumn<QByteArray>("user"); // "-" : not set at all
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("named"); // what the message names as missing or wrong
    QTest::newRow("neither") << QByteArray("-") << QByteArray("-")
                             << "TQ8860M_INITIAL_USER and TQ8860M_INITIAL_PASSWORD not set";
    QTest::newRow("user") << QByteArray("-") << QByteArray("demo1234")
                          << "TQ8860M_INITIAL_USER not set";
    QTest::newRow("password") << QByteArray("demo") << QByteArray("-")
                              << "TQ8860M_INITIAL_PASSWORD not set";
    // Set but empty counts as not set, so an account with an empty password cannot come about this
    // way.
    QTest::newRow("empty password")
        << QByteArray("demo") << QByteArray("") << "TQ8860M_INITIAL_PASSWORD not set";
    // Fields in login.set stand between double quotes, so a quote inside the name would clash with
    // the file format.
    QTest::newRow("quote in the name")
        << QByteArray("de\"mo") << QByteArray("demo1234") << "TQ8860M_INITIAL_USER must not hold";
}

void TstLoginWindow::initialAccountMissing()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(QString, named);
    // "-" becomes a null pointer and so an unset variable, while the empty password is passed on
    // as an empty string.
    setInitialAccount(user == "-" ? nullptr : user.constData(),
                      password == "-" ? nullptr : password.constData());
    LoginRig rig;
    // Must exist before load(), because the same complaint is also expected on the standard error.
    StandardErrorCapture err;
    rig.loadAndShow();

    // Nothing is created, and the operator learns what to set and where.
    QCOMPARE(rig.entries(), QStringList());
    QCOMPARE(rig.messages.shown.size(), 1);
    const auto &shown = rig.messages.shown.first();
    QCOMPARE(shown.title, kSystemError);
    QVERIFY2(shown.text.contains(named), qPrintable(shown.text));
    QVERIFY(shown.text.contains(QStringLiteral("TQ8860M_INITIAL_USER")));
    QVERIFY(shown.text.contains(QStringLiteral("TQ8860M_INITIAL_PASSWORD")));
    QVERIFY(shown.text.contains(QDir::toNativeSeparators(rig.file("login.set"))));
    QVERIFY(err.text().contains("TQ8860M_INITIAL_PASSWORD"));
    // An empty text is contained in every text, so the check that the password stays out of the
    // output makes sense only for a real one.
    if (!password.isEmpty() && password != "-") {
        QVERIFY(!shown.text.contains(QString::fromUtf8(password)));
        QVERIFY(!err.text().contains(password));
    }

    // With no account, no login succeeds.
    rig.messages.shown.clear();
    rig.login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    QCOMPARE(rig.opened, QStringList());
    QCOMPARE(rig.messages.lastText(), kWrong);
    // The refused login must not create the files belatedly either.
    QCOMPARE(rig.entries(), QStringList());
}

void TstLoginWindow::firstStartInFolderThatCannotBeWritten()
{
    setInitialAccount("demo", "demo1234");
    QTemporaryDir dir;
    // The parent folders are missing as well, so creating a file here fails even for root, which a
    // mere permission bit would not ensure.
    const QString folder = dir.filePath(QStringLiteral("no/such/folder"));
    LoginRig rig(folder);
    rig.loadAndShow();

    QCOMPARE(rig.messages.shown.size(), 1);
    QCOMPARE(rig.messages.shown.first().title, kSystemError);
    QVERIFY(rig.messages.lastText().contains(QDir::toNativeSeparators(rig.file("login.set"))));
    QVERIFY(!rig.messages.lastText().contains(QStringLiteral("demo1234")));
    // The missing folders are not created on the way: the outer folder stays empty.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    rig.messages.shown.clear();
    rig.login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    // As the account could not be saved, it must not work from memory either, although the
    // variables are still set.
    QCOMPARE(rig.messages.lastText(), kWrong);
    QVERIFY(rig.opened.isEmpty());
}

void TstLoginWindow::existingAccountFileIsKept()
{
    // The variables count only while login.set is missing.
    setInitialAccount("demo", "demo1234");
    LoginRig rig;
    const QByteArray accounts("\"alice\",\"wonder\"\r\n");
    rig.write("login.set", accounts);
    rig.loadAndShow();

    QVERIFY(rig.messages.shown.isEmpty());
    // Compared byte for byte: loading leaves a clear password as it is and does not turn it into a
    // digest.
    QCOMPARE(rig.read("login.set"), accounts);
    QCOMPARE(rig.read("startlogin.set"), kEmptyRemember);

    // The name and password from the variables are refused, since the file that was already there
    // decides.
    rig.login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    QCOMPARE(rig.messages.lastText(), kWrong);
    rig.login(QStringLiteral("alice"), QStringLiteral("wonder"));
    QCOMPARE(rig.opened, QStringList{"alice"});
}

// The rows run against the five accounts that loginCases() writes. An empty "opens" means the
// login is refused, and an empty "message" means that no box appears.
void TstLoginWindow::loginCases_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("opens");   // the logged-in name, empty: none
    QTest::addColumn<QString>("message"); // the message shown, empty: none
    QTest::addColumn<QString>("title");

    QTest::newRow("digest") << "admin"
                            << "S3cret!"
                            << "admin"
                            << ""
                            << "";
    QTest::newRow("digest, wrong password") << "admin"
                                            << "S3cret"
                                            << "" << kWrong << kSystemError;
    QTest::newRow("digest, case of the password") << "admin"
                                                  << "s3cret!"
                                                  << "" << kWrong << kSystemError;
    // "<digest>" is a placeholder that the test replaces with m_adminDigest. Typing the stored
    // text itself must not pass as the password.
    QTest::newRow("digest, the stored text typed") << "admin"
                                                   << "<digest>"
                                                   << "" << kWrong << kSystemError;
    QTest::newRow("clear") << "operator"
                           << "Passw0rd"
                           << "operator"
                           << ""
                           << "";
    QTest::newRow("clear, case of the password") << "operator"
                                                 << "passw0rd"
                                                 << "" << kWrong << kSystemError;
    QTest::newRow("clear, case of the name") << "Operator"
                                             << "Passw0rd"
                                             << "" << kWrong << kSystemError;
    // Names and passwords are compared as typed. This row adds a space after the name, the row
    // below one before the password, and both must fail.
    QTest::newRow("name not trimmed") << "operator "
                                      << "Passw0rd"
                                      << "" << kWrong << kSystemError;
    QTest::newRow("password not trimmed") << "operator"
                                          << " Passw0rd"
                                          << "" << kWrong << kSystemError;
    // An empty password is valid when the account has one; only an empty name is refused up front.
    QTest::newRow("clear empty password") << "guest"
                                          << ""
                                          << "guest"
                                          << ""
                                          << "";
    QTest::newRow("chinese") << "张三"
                             << "密码"
                             << "张三"
                             << ""
                             << "";
    QTest::newRow("unknown name") << "nobody"
                                  << "Passw0rd"
                                  << "" << kWrong << kSystemError;
    // The name is checked before the accounts are searched, hence the message for an empty name
    // and not the one for a wrong login.
    QTest::newRow("empty name, password filled") << ""
                                                 << "Passw0rd"
                                                 << "" << kEmptyName << kSystemError;
    QTest::newRow("empty name and password") << ""
                                             << ""
                                             << "" << kEmptyName << kSystemError;
    // Its digest asks for m=4194304, which is 4 GiB because Argon2 counts in KiB. That is an error
    // in the check and not a wrong password, so another text and title are expected.
    QTest::newRow("digest beyond the limits") << "huge"
                                              << "password"
                                              << "" << kLoginFailed << kPrompt;
}

void TstLoginWindow::loginCases()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, opens);
    QFETCH(QString, message);
    QFETCH(QString, title);
    if (password == QLatin1String("<digest>"))
        password = m_adminDigest;

    LoginRig rig;
    // One file mixes a digest, clear passwords, an empty one, Chinese text and a digest with
    // excessive cost. The digest is plain ASCII, so toLatin1() loses nothing.
    rig.write("login.set", "\"admin\",\"" + m_adminDigest.toLatin1() +
                               "\"\r\n"
                               "\"operator\",\"Passw0rd\"\r\n"
                               "\"guest\",\"\"\r\n"
                               "\"张三\",\"密码\"\r\n"
                               "\"huge\",\"$argon2id$v=19$m=4194304,t=2,p=1$c29tZXNhbHQ$"
                               "nf65EOgLrQMR/uIPnA4rEsF5h7TKyQwu9U1bMCHGi/4\"\r\n");
    rig.loadAndShow();
    QVERIFY(rig.messages.shown.isEmpty());
    // Taken after load(), which has just created the file, so the comparison at the end shows what
    // the login alone changed.
    const QByteArray remembered = rig.read("startlogin.set");

    rig.login(name, password);
    // A refused login keeps the window open with both boxes as typed, so the operator can correct
    // a slip. A successful one hides the window and sets the name.
    if (opens.isEmpty()) {
        QCOMPARE(rig.opened, QStringList());
        QCOMPARE(rig.window->loggedInName(), QString());
        QVERIFY(rig.window->isVisible());
        QCOMPARE(rig.ui()->txtUserName->text(), name);
        QCOMPARE(rig.ui()->txtPassword->text(), password);
    } else {
        QCOMPARE(rig.opened, QStringList{opens});
        QCOMPARE(rig.window->loggedInName(), opens);
        QVERIFY(!rig.window->isVisible());
    }
    if (message.isEmpty()) {
        QVERIFY(rig.messages.shown.isEmpty());
    } else {
        QCOMPARE(rig.messages.shown.size(), 1);
        const QString shown = rig.messages.shown.first().text;
        if (message == kLoginFailed) {
            // The fixed text, then what failed on a line of its own.
            QCOMPARE(shown.section(u'\n', 0, 0), message);
            // The cause must name the account, so that the damaged entry can be found in
            // login.set.
            QVERIFY2(shown.section(u'\n', 1).contains(name), qPrintable(shown));
        } else {
            QCOMPARE(shown, message);
        }
        QCOMPARE(rig.messages.shown.first().title, title);
        QCOMPARE(rig.messages.shown.first().icon, MessageIcon::Warning);
    }
    // Unticked, nothing is remembered.
    QCOMPARE(rig.read("startlogin.set"), remembered);
}

void TstLoginWindow::rememberCheckBox_data()
{
    QTest::addColumn<QByteArray>("accounts");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("lines"); // lines "bob","" appended

    // "bob" stands there twice with the same password and another account in between. Each fitting
    // entry appends a line, so a ticked login gives two.
    const QByteArray twice("\"bob\",\"pw\"\r\n\"alice\",\"x\"\r\n\"bob\",\"pw\"\r\n");
    QTest::newRow("listed twice, ticked") << twice << true << "pw" << 2;
    QTest::newRow("listed twice, not ticked") << twice << false << "pw" << 0;
    QTest::newRow("listed once, ticked") << QByteArray("\"bob\",\"pw\"\r\n") << true << "pw" << 1;
    // Only entries whose password fits count: "pw" fits the first "bob" and not the second, which
    // leaves one line.
    QTest::newRow("listed twice, one password fits")
        << QByteArray("\"bob\",\"pw\"\r\n\"bob\",\"other\"\r\n") << true << "pw" << 1;
    QTest::newRow("wrong password, ticked") << twice << true << "px" << 0;
}

void TstLoginWindow::rememberCheckBox()
{
    QFETCH(QByteArray, accounts);
    QFETCH(bool, ticked);
    QFETCH(QString, password);
    QFETCH(int, lines);

    LoginRig rig;
    rig.write("login.set", accounts);
    rig.loadAndShow();
    if (ticked)
        QTest::mouseClick(rig.ui()->Check1, Qt::LeftButton);
    QCOMPARE(rig.ui()->Check1->isChecked(), ticked);
    rig.login(QStringLiteral("bob"), password);

    // The empty pair from load() stays in front. For two lines the file is 7 + 2 * 10 = 27 bytes
    // long.
    QCOMPARE(rig.read("startlogin.set"),
             kEmptyRemember + QByteArray("\"bob\",\"\"\r\n").repeated(lines));
    // The condition as a whole selects 1 or 0. Two fitting entries still open the main window
    // once, an unticked login opens it with no line written, and the wrong password opens nothing.
    QCOMPARE(rig.opened.size(), lines > 0 || (!ticked && password == "pw") ? 1 : 0);

    // The next start offers the last name remembered, with an empty password
    // and the box unticked.
    LoginRig next(rig.path);
    next.loadAndShow();
    QCOMPARE(next.ui()->txtUserName->text(), lines > 0 ? QStringLiteral("bob") : QString());
    QCOMPARE(next.ui()->txtPassword->text(), QString());
    QVERIFY(!next.ui()->Check1->isChecked());
}

// The name comes from the last complete pair in the file. Blank lines, half pairs and text cut off
// inside quotes are passed over, so a damaged end falls back to the name before it.
void TstLoginWindow::rememberedName_data()
{
    QTest::addColumn<QByteArray>("remembered");
    QTest::addColumn<QString>("shown");
    QTest::newRow("as created") << kEmptyRemember << "";
    QTest::newRow("one name") << kEmptyRemember + "\"alice\",\"\"\r\n"
                              << "alice";
    QTest::newRow("last line counts") << QByteArray("\"alice\",\"\"\r\n\"bob\",\"\"\r\n") << "bob";
    // The file may hold a password in its second field, but only the name is taken from it.
    QTest::newRow("password in the last line is not shown")
        << QByteArray("\"alice\",\"\"\r\n\"bob\",\"secret\"\r\n") << "bob";
    // A missing CR LF does not make the pair incomplete, since its closing quote is there.
    QTest::newRow("no final line end") << QByteArray("\"alice\",\"\"\r\n\"bob\",\"\"") << "bob";
    QTest::newRow("blank line at the end") << QByteArray("\"alice\",\"\"\r\n\r\n") << "alice";
    QTest::newRow("half a pair at the end") << QByteArray("\"alice\",\"\"\r\n\"bob\"") << "alice";
    QTest::newRow("cut inside quotes") << QByteArray("\"alice\",\"\"\r\n\"bob\",\"sec") << "alice";
    QTest::newRow("empty file") << QByteArray() << "";
}

void TstLoginWindow::rememberedName()
{
    QFETCH(QByteArray, remembered);
    QFETCH(QString, shown);
    LoginRig rig;
    // "secret" is also the valid password of "bob" here, so an empty password box shows that it is
    // filled from neither file.
    rig.write("login.set", "\"bob\",\"secret\"\r\n");
    rig.write("startlogin.set", remembered);
    rig.loadAndShow();
    QVERIFY(rig.messages.shown.isEmpty());
    QCOMPARE(rig.ui()->txtUserName->text(), shown);
    QCOMPARE(rig.ui()->txtPassword->text(), QString());
    // Reading it changes nothing.
    QCOMPARE(rig.read("startlogin.set"), remembered);
}

// Qt reports the main key and the keypad key under different codes, so each needs its own row.
void TstLoginWindow::enterKey_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TstLoginWindow::enterKey()
{
    QFETCH(int, key);
    LoginRig rig;
    rig.write("login.set", "\"operator\",\"Passw0rd\"\r\n");
    rig.loadAndShow();
    auto *ui = rig.ui();

    // Enter in the name box only moves on, even with a password already in
    // its box.
    ui->txtPassword->setText(QStringLiteral("wrong"));
    ui->txtUserName->setFocus();
    QTest::keyClicks(ui->txtUserName, QStringLiteral("operator"));
    QTest::keyClick(ui->txtUserName, Qt::Key(key));
    // Asks the window which child holds its focus, which does not require the window to be the
    // active one on the screen.
    QCOMPARE(rig.window->focusWidget(), ui->txtPassword);
    QVERIFY(rig.messages.shown.isEmpty());
    QVERIFY(rig.opened.isEmpty());

    // Enter in the password box checks, once.
    QTest::keyClick(ui->txtPassword, Qt::Key(key));
    // Exactly one message shows that the key is not handled twice, once by the box and again by
    // the window.
    QCOMPARE(rig.messages.shown.size(), 1);
    QCOMPARE(rig.messages.lastText(), kWrong);
    ui->txtPassword->clear();
    QTest::keyClicks(ui->txtPassword, QStringLiteral("Passw0rd"));
    QTest::keyClick(ui->txtPassword, Qt::Key(key));
    QCOMPARE(rig.opened, QStringList{"operator"});
    // Still the message from the wrong attempt; the successful login adds none.
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY(!rig.window->isVisible());
}

void TstLoginWindow::enterReachesWindowOnlyWithoutFocus()
{
    LoginRig rig;
    rig.write("login.set", "\"operator\",\"Passw0rd\"\r\n");
    rig.loadAndShow();
    auto *ui = rig.ui();
    // Both boxes hold a valid login, so any check that Enter sets off would show as an opened
    // window.
    ui->txtUserName->setText(QStringLiteral("operator"));
    ui->txtPassword->setText(QStringLiteral("Passw0rd"));

    // A control that holds the focus and does not use Enter: the window
    // does not take the key from it.
    ui->Check1->setFocus();
    QTest::keyClick(ui->Check1, Qt::Key_Return);
    QVERIFY(rig.opened.isEmpty());
    QVERIFY(rig.messages.shown.isEmpty());
    QVERIFY(!ui->Check1->isChecked());

    // No control holds the focus: Enter on the window checks.
    ui->Check1->clearFocus();
    // Confirms the starting point for the next step: with a focused control left, the key press
    // would test something else.
    QCOMPARE(rig.window->focusWidget(), nullptr);
    QTest::keyClick(rig.window.get(), Qt::Key_Return);
    QCOMPARE(rig.opened, QStringList{"operator"});
}

// Each row breaks one settings file that the main window reads at start-up. The detail is a part
// of the cause, down to the field number or the system's error text.
void TstLoginWindow::startupFailureIsShownByLoginWindow_data()
{
    QTest::addColumn<QString>("file");       // the settings file that is broken
    QTest::addColumn<QByteArray>("content"); // "-": missing, "<dir>": a folder, "<000>": unreadable
    QTest::addColumn<QString>("detail");     // the cause the message gives besides the file

    QTest::newRow("comm.set missing")
        << "comm.set" << QByteArray("-") << "No such file or directory";
    QTest::newRow("comm.set empty") << "comm.set" << QByteArray() << "field 1 (port number)";
    QTest::newRow("comm.set garbage")
        << "comm.set" << QByteArray("COM1,9600\r\n") << "\"COM1\" is not a 16-bit whole number";
    QTest::newRow("comm.set a folder") << "comm.set" << QByteArray("<dir>") << "directory";
    QTest::newRow("comm.set unreadable")
        << "comm.set" << QByteArray("<000>") << "Permission denied";
    QTest::newRow("ModSet.set garbage")
        << "ModSet.set" << QByteArray("1,x,2,2\r\n") << "field 2 (default device address)";
    QTest::newRow("ModSet.set a folder") << "ModSet.set" << QByteArray("<dir>") << "directory";
}

void TstLoginWindow::startupFailureIsShownByLoginWindow()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, detail);
    // Root ignores permission bits, so the file would open and the expected failure would not
    // occur.
    if (content == "<000>" && ::geteuid() == 0)
        QSKIP("root reads the file whatever its permissions");

    LoginRig rig;
    rig.write("login.set", "\"operator\",\"Passw0rd\"\r\n");
    // Both settings files start out valid and only the one named by the row is then replaced, so
    // the failure can come from that file alone.
    rig.write("comm.set", "1,9600\r\n");
    rig.write("ModSet.set", "1,1,2,2\r\n");
    const QString broken = rig.file(file);
    QVERIFY(QFile::remove(broken));
    if (content == "<dir>") {
        QVERIFY(QDir().mkdir(broken));
    } else if (content == "<000>") {
        rig.write(file, "1,9600\r\n");
        // Empty permissions deny reading to the owner as well. The file can still be removed
        // later, since that depends on the folder and not on the file.
        QVERIFY(QFile::setPermissions(broken, {}));
    } else if (content != "-") {
        rig.write(file, content);
    }

    VirtualWaiter waiter;
    FakeLogger logger(waiter);
    RecordedMessages mainMessages;
    // Declared after the waiter, the logger and the messages, so it is destroyed before the
    // objects it holds pointers to.
    std::unique_ptr<MainWindow> mainWindow;
    // Builds a real main window in place of the recorded one. If load() fails, it has given the
    // cause, the unfinished window is destroyed on return, and the login window learns of it
    // through false.
    rig.startup = [&](const QString &name, QString *cause) {
        MainWindowServices s;
        s.folder = rig.path;
        s.line = &logger;
        s.waiter = &waiter;
        s.messages = &mainMessages;
        auto w = std::make_unique<MainWindow>(s);
        w->state().loggedInName = name;
        if (!w->load(cause))
            return false;
        mainWindow = std::move(w);
        return true;
    };
    rig.loadAndShow();

    {
        // The inner block ends the capture right after the login, so that later output goes to the
        // real standard error again.
        StandardErrorCapture err;
        rig.login(QStringLiteral("operator"), QStringLiteral("Passw0rd"));
        // The installer finds the precise cause on the standard error.
        QVERIFY2(err.text().contains(QDir::toNativeSeparators(broken).toUtf8()) ||
                     err.text().contains(broken.toUtf8()),
                 err.text().constData());
    }
    QVERIFY(!mainWindow);
    QCOMPARE(rig.messages.shown.size(), 1);
    // The specified text as it stands, then the file and the cause.
    const QString text = rig.messages.shown.first().text;
    QCOMPARE(text.section(u'\n', 0, 0), kLoginFailed);
    const QString second = text.section(u'\n', 1);
    QVERIFY2(second.contains(QDir::toNativeSeparators(broken)), qPrintable(text));
    QVERIFY2(second.contains(detail), qPrintable(text));
    QCOMPARE(rig.messages.shown.first().title, kPrompt);
    QCOMPARE(rig.messages.shown.first().icon, MessageIcon::Warning);
    // The failed start-up takes the login back: the window stays for another try and no name
    // counts as logged in.
    QVERIFY(rig.window->isVisible());
    QCOMPARE(rig.window->loggedInName(), QString());
    // The main window passes its cause on and shows no box itself, so the operator sees the
    // failure once.
    QVERIFY(mainMessages.shown.isEmpty());

    // Once the file is mended, the same login opens the main window.
    if (content == "<dir>")
        QVERIFY(QDir(broken).removeRecursively());
    else
        QFile::remove(broken);
    // The old entry is removed before this, as a folder or an unreadable file could not simply be
    // overwritten. The result of QFile::remove goes unchecked because in the "missing" row there
    // is nothing to remove.
    rig.write(file, file == QLatin1String("comm.set") ? "1,9600\r\n" : "1,1,2,2\r\n");
    rig.login(QStringLiteral("operator"), QStringLiteral("Passw0rd"));
    QVERIFY(mainWindow);
    QCOMPARE(mainWindow->state().loggedInName, QStringLiteral("operator"));
    QCOMPARE(mainWindow->state().accounts.first().name, QStringLiteral("operator"));
    QVERIFY(!rig.window->isVisible());
    // The one message is that of the first attempt; the second login succeeded silently.
    QCOMPARE(rig.messages.shown.size(), 1);
}

void TstLoginWindow::accountFilesAreOwnerOnly_data()
{
    QTest::addColumn<bool>("loginFileThere"); // else the initial account creates it
    QTest::addColumn<bool>(
        "rememberedByAppend"); // startlogin.set removed before a remembered login
    // Files the program itself makes. A login.set written by the test is left out, as its
    // permissions say nothing about the program.
    QTest::addColumn<QStringList>("created");

    QTest::newRow("first start") << false << false << QStringList{"login.set", "startlogin.set"};
    QTest::newRow("startlogin.set beside an installed login.set")
        << true << false << QStringList{"startlogin.set"};
    QTest::newRow("startlogin.set made by remembering a name")
        << true << true << QStringList{"startlogin.set"};
}

// The account files hold names and password digests: whatever the umask
// says, only their owner may read them.
void TstLoginWindow::accountFilesAreOwnerOnly()
{
    QFETCH(bool, loginFileThere);
    QFETCH(bool, rememberedByAppend);
    QFETCH(QStringList, created);
    setInitialAccount("demo", "demo1234");
    // The destructor restores the old mask even when a failing check leaves the test early;
    // otherwise it would carry over to the tests that follow. With 022, a file created with mode
    // 666 would end up as 644.
    struct Umask {
        mode_t old = ::umask(022); // files readable by all unless the program says otherwise
        ~Umask() { ::umask(old); }
    } umask;
    LoginRig rig;
    if (loginFileThere)
        rig.write("login.set", "\"demo\",\"demo1234\"\r\n");
    rig.loadAndShow();
    QVERIFY(rig.messages.shown.isEmpty());
    if (rememberedByAppend) {
        // load() has just created the file. Removing it makes the remembered login create it anew,
        // which is a separate path to the same permissions.
        QVERIFY(QFile::remove(rig.file("startlogin.set")));
        QTest::mouseClick(rig.ui()->Check1, Qt::LeftButton);
        rig.login(QStringLiteral("demo"), QStringLiteral("demo1234"));
        QCOMPARE(rig.opened, QStringList{"demo"});
        // Appending to a missing file writes just the name, without the empty pair that load()
        // puts first.
        QCOMPARE(rig.read("startlogin.set"), QByteArray("\"demo\",\"\"\r\n"));
    }

    for (const QString &name : created) {
        struct stat st {
        };
        QCOMPARE(::stat(QFile::encodeName(rig.file(name)).constData(), &st), 0);
        // The mask drops the file type bits. Comparing octal text makes a failure readable, such
        // as 644 against 600.
        QCOMPARE(QString::number(st.st_mode & 0777, 8), QStringLiteral("600"));
    }
}

void TstLoginWindow::rememberFileNotWritable()
{
    LoginRig rig;
    rig.write("login.set", "\"operator\",\"Passw0rd\"\r\n");
    rig.loadAndShow();
    QVERIFY(rig.messages.shown.isEmpty());
    // A folder in the file's place cannot be appended to, whoever runs this.
    QVERIFY(QFile::remove(rig.file("startlogin.set")));
    QVERIFY(QDir(rig.path).mkdir(QStringLiteral("startlogin.set")));

    QTest::mouseClick(rig.ui()->Check1, Qt::LeftButton);
    // The login itself is right, yet the failure to remember the name stops it. The callback is
    // not even called, so the name is written before the main window is opened.
    rig.login(QStringLiteral("operator"), QStringLiteral("Passw0rd"));
    QCOMPARE(rig.messages.shown.size(), 1);
    const QString text = rig.messages.shown.first().text;
    QCOMPARE(text.section(u'\n', 0, 0), kLoginFailed);
    QVERIFY2(text.section(u'\n', 1).contains(rig.file("startlogin.set")), qPrintable(text));
    QCOMPARE(rig.messages.shown.first().title, kPrompt);
    QCOMPARE(rig.messages.shown.first().icon, MessageIcon::Warning);
    QVERIFY(rig.opened.isEmpty());
    QVERIFY(rig.window->isVisible());
    QCOMPARE(rig.window->loggedInName(), QString());
}

void TstLoginWindow::moreAccountsThanTheTableHolds()
{
    // 102 accounts and half a pair: the first 101 pairs make the table.
    QByteArray accounts;
    // user102 is a complete pair just beyond the limit, and user103 after the loop lacks its
    // password field.
    for (int i = 1; i <= 102; ++i)
        accounts += "\"user" + QByteArray::number(i) + "\",\"pw\"\r\n";
    accounts += "\"user103\"";
    LoginRig rig;
    rig.write("login.set", accounts);
    rig.loadAndShow();
    QVERIFY(rig.messages.shown.isEmpty());
    // A file that is too long is cut without a message: the table ends at user101.
    QCOMPARE(rig.window->accounts().size(), 101);
    QCOMPARE(rig.window->accounts().last().name, QStringLiteral("user101"));

    rig.login(QStringLiteral("user102"), QStringLiteral("pw"));
    QCOMPARE(rig.messages.lastText(), kWrong);
    // An empty password would fit if the missing field were read as empty, so this shows that the
    // half pair makes no account.
    rig.login(QStringLiteral("user103"), QString());
    QCOMPARE(rig.messages.lastText(), kWrong);
    // The last entry kept still works, so the limit is not off by one.
    rig.login(QStringLiteral("user101"), QStringLiteral("pw"));
    QCOMPARE(rig.opened, QStringList{"user101"});
}

void TstLoginWindow::cancelClosesTheWindow()
{
    LoginRig rig;
    rig.write("login.set", "\"operator\",\"Passw0rd\"\r\n");
    rig.loadAndShow();
    // A valid login is filled in, so a Cancel button that ran the check would be noticed by an
    // opened name.
    rig.ui()->txtUserName->setText(QStringLiteral("operator"));
    rig.ui()->txtPassword->setText(QStringLiteral("Passw0rd"));
    QTest::mouseClick(rig.ui()->cmdCancel, Qt::LeftButton);
    QVERIFY(!rig.window->isVisible());
    QVERIFY(rig.opened.isEmpty());
    QVERIFY(rig.messages.shown.isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The include below brings in the moc
// output, required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstLoginWindow)
#include "tst_loginwindow.moc"
