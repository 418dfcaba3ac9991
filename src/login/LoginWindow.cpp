/*
 * Checks a typed name and password against the account file and opens the main window through the
 * callback it was given. load() prepares the ground: it creates a missing account file from the
 * environment, fills in the remembered name and reads the accounts into m_accounts, which login()
 * then searches. A file or start-up step that fails is reported both on standard error and in a
 * message box, and the window stays open. After a login it closes only once the callback has
 * reported success.
 */
#include "login/LoginWindow.h"

#include "login/AccountFile.h"
#include "login/FontFit.h"
#include "mainwindow/Messages.h"
#include "mainwindow/TextFile.h"

#include "ui_frmLogin.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QScreen>

#include <cstdio>

namespace tq {

namespace {
// The password box shows every character as "*", whatever the style's own
// mask character is.
class StarPasswordStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

const QString kEmptyName = QStringLiteral("用户名不能为空!");
const QString kWrongNameOrPassword = QStringLiteral("用户名或密码错误!");
const QString kLoginFailed = QStringLiteral(" 登录失败，请检查您是否有此权限或与系统管理员联系！");

void toStandardError(const QString &text)
{
    // The text is an argument, not the format, so a percent sign in a path is printed as it is.
    std::fprintf(stderr, "tq8860m: %s\n", qPrintable(text));
    std::fflush(stderr);
}
} // namespace

LoginWindow::LoginWindow(ProgramFolder folder, Messages &messages, OpenMainWindow openMainWindow,
                         QWidget *parent)
    : QWidget(parent), ui(new Ui::frmLogin), m_folder(std::move(folder)), m_messages(messages),
      m_openMainWindow(std::move(openMainWindow))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    ui->innerPanel->setBackgroundRole(QPalette::Window);
    ui->innerPanel->setAutoFillBackground(true);

    QFont title = ui->Label1->font();
    title.setFamilies(
        {QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei")});
    title.setPointSize(15);
    ui->Label1->setFont(title);

    // The form was drawn for a smaller font than most Linux desktops use.
    if (const double growth = fontfit::growthNeeded(this); growth > 1.0)
        fontfit::grow(this, growth);
    // Fixed only after any growth, so the size locked in is the one the larger font needs.
    setFixedSize(size());

    auto *style = new StarPasswordStyle;
    // QWidget::setStyle() does not take ownership, so the window is made the parent and deletes
    // the style.
    style->setParent(this);
    ui->txtPassword->setStyle(style);

    // Centres the window, now at its final size, on the usable part of the screen: with 1920x1080
    // starting at 0,0, a 400x300 window goes to x = 959 - 199 = 760 and y = 539 - 149 = 390.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    connect(ui->cmdOK, &QPushButton::clicked, this, &LoginWindow::login);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->txtUserName, &QLineEdit::returnPressed, this,
            [this] { ui->txtPassword->setFocus(Qt::OtherFocusReason); });
    connect(ui->txtPassword, &QLineEdit::returnPressed, this, &LoginWindow::login);
}

LoginWindow::~LoginWindow()
{
    delete ui;
}

// Problems are collected rather than shown one by one, so the operator gets them in a single
// message and a failed step does not keep the later ones from being tried.
void LoginWindow::load()
{
    using namespace accounts;
    QStringList problems;
    const QString loginPath = m_folder.file(kLoginFile);
    const QString rememberPath = m_folder.file(kStartLoginFile);

    bool loginFileThere = QFileInfo::exists(loginPath);
    if (!loginFileThere) {
        QString problem;
        const auto initial = initialAccountFromEnvironment(&problem);
        if (!initial) {
            // Nothing is created until the installation names its first account.
            problems << QStringLiteral(
                            "账户文件 %1 不存在，且没有设置初始账户（%2）。\n"
                            "请在启动本程序的环境中设置 %3（初始用户名）和 %4（初始密码），"
                            "然后重新启动程序：程序会用这个账户创建 %1。\n"
                            "The account file %1 does not exist and no initial account is set "
                            "(%2). Set the environment variables %3 (initial user name) and %4 "
                            "(initial password) for the program and start it again; it then "
                            "creates %1 with that account.")
                            .arg(QDir::toNativeSeparators(loginPath), problem,
                                 QLatin1String(kInitialUserVariable),
                                 QLatin1String(kInitialPasswordVariable));
        } else {
            QString error;
            const auto digest = credential::makeDigest(initial->password, m_hashCost, &error);
            const auto line = digest ? accountLine(initial->name, *digest) : std::nullopt;
            // Written only when both the digest and the line could be made; only a successful
            // write lets the file count as there.
            if (line && replaceFile(loginPath, *line, &error, kOwnerOnly))
                loginFileThere = true;
            else
                problems << QStringLiteral("无法创建账户文件 %1\nCannot create the account file "
                                           "%1\n(%2)")
                                .arg(QDir::toNativeSeparators(loginPath), error);
        }
        // The file for the remembered name follows the account file, so a first start that fails
        // above creates neither. One that exists already is kept.
        if (loginFileThere && !QFileInfo::exists(rememberPath)) {
            QString error;
            if (!replaceFile(rememberPath, *rememberLine(QString()), &error, kOwnerOnly))
                problems << QStringLiteral("无法创建文件 %1\nCannot create the file %1\n(%2)")
                                .arg(QDir::toNativeSeparators(rememberPath), error);
        }
    } else if (!QFileInfo::exists(rememberPath)) {
        QString error;
        if (!replaceFile(rememberPath, *rememberLine(QString()), &error, kOwnerOnly))
            problems << QStringLiteral("无法创建文件 %1\nCannot create the file %1\n(%2)")
                            .arg(QDir::toNativeSeparators(rememberPath), error);
    }

    if (QFileInfo::exists(rememberPath)) {
        QByteArray bytes;
        QString error;
        if (readFile(rememberPath, &bytes, &error))
            ui->txtUserName->setText(rememberedName(bytes));
        else
            problems << QStringLiteral("无法读取文件 %1\nCannot read the file %1\n(%2)")
                            .arg(QDir::toNativeSeparators(rememberPath), error);
    }
    ui->txtPassword->clear();

    // A file created above is read back too, so login() works from what is on disk.
    if (loginFileThere) {
        QString cause;
        if (!readTable(loginPath, &m_accounts, &cause))
            problems << QStringLiteral("无法读取账户文件 %1\nCannot read the account file %1\n(%2)")
                            .arg(QDir::toNativeSeparators(loginPath), cause);
    }

    if (!problems.isEmpty()) {
        const QString text = problems.join(QLatin1String("\n\n"));
        toStandardError(text);
        m_messages.show(text, title::kSystemError, MessageIcon::Warning);
    }
}

void LoginWindow::login()
{
    // A name left from an earlier try must not count as success now, as the test after the loop
    // looks only at m_loggedInName.
    m_loggedInName.clear();
    const QString name = ui->txtUserName->text();
    if (name.isEmpty()) {
        m_messages.show(kEmptyName, title::kSystemError, MessageIcon::Warning);
        return;
    }
    const QString typed = ui->txtPassword->text();
    // Every entry is examined, so an account listed twice is remembered twice.
    for (const Account &entry : std::as_const(m_accounts)) {
        if (entry.name.isEmpty() || entry.name != name)
            continue;
        QString error;
        const auto fit = credential::passwordFits(typed, entry.credential, &error);
        // Failed means the check itself could not be done, unlike a wrong password; it ends the
        // login even if a later entry would fit.
        if (fit == credential::Fit::Failed) {
            showLoginFailure(QStringLiteral("无法核对账户“%1”的密码：%2").arg(entry.name, error));
            return;
        }
        // The password does not fit this entry, but another one with the same name may still
        // match.
        if (fit != credential::Fit::Match)
            continue;
        m_loggedInName = entry.name;
        if (ui->Check1->isChecked()) {
            const auto line = accounts::rememberLine(entry.name);
            const QString path = m_folder.file(accounts::kStartLoginFile);
            // With the box ticked, a name that cannot be stored stops the login even though the
            // password fitted.
            if (!line || !appendToFile(path, *line, &error, kOwnerOnly)) {
                showLoginFailure(
                    QStringLiteral("无法记住用户名：%1")
                        .arg(line ? error
                                  : QStringLiteral("%1: the name cannot be stored").arg(path)));
                return;
            }
        }
    }

    // An unknown name and a wrong password both end here, with the same message.
    if (m_loggedInName.isEmpty()) {
        m_messages.show(kWrongNameOrPassword, title::kSystemError, MessageIcon::Warning);
        return;
    }
    QString cause;
    // An empty callback counts as a failure, since calling it would throw std::bad_function_call.
    if (!m_openMainWindow || !m_openMainWindow(m_loggedInName, &cause)) {
        showLoginFailure(QStringLiteral("主窗口无法启动：%1").arg(cause));
        return;
    }
    // The main window has been opened by now, so closing this one does not end the program.
    close();
}

void LoginWindow::showLoginFailure(const QString &cause)
{
    // The name may already be set when storing it or opening the main window fails, so it is taken
    // back here.
    m_loggedInName.clear();
    toStandardError(QStringLiteral("login failed: %1").arg(cause));
    // The fixed text says only that something failed; the line below it
    // names the file and the cause, so the operator can mend it or pass it on.
    m_messages.show(kLoginFailed + u'\n' + cause, title::kPrompt, MessageIcon::Warning);
}

void LoginWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter reaches the window itself only when no control holds the focus;
    // keys that a control passed on are not previewed.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A text box passes Enter on after its own returnPressed, so without the focus test that key
    // press would call login() from here as well. Keypad Enter carries KeypadModifier, which is
    // masked out; Ctrl+Enter does not log in.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        (focusWidget() == nullptr || focusWidget() == this)) {
        login();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tq
