/*
 * Runs the login dialog: it fills itself from the account files, checks what was typed and hands a
 * matching name to a callback that opens the main window. load() has to run before login(),
 * because the check uses the table that load() stores in m_accounts. The name of the login is set
 * only for the callback and after its success; each failure leaves it empty. Failures from load()
 * and from a login that could not be carried out go to standard error as well as to a message,
 * while a wrong entry gets a message only.
 */
#include "gui/login/LoginWindow.h"

#include "core/login/Login.h"
#include "gui/form/Messages.h"
#include "gui/login/FontFit.h"

#include "ui_frmLogin.h"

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
        // Only this hint is answered here; everything else goes on to the underlying style.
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
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    ui->innerPanel->setBackgroundRole(QPalette::Window);
    ui->innerPanel->setAutoFillBackground(true);

    // The title font is set before the fit is measured, so that its size counts towards the
    // growth.
    QFont title = ui->Label1->font();
    title.setFamilies(
        {QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei")});
    title.setPointSize(15);
    ui->Label1->setFont(title);

    // The form was drawn for a smaller font than most Linux desktops use.
    if (const double growth = fontfit::growthNeeded(this); growth > 1.0)
        fontfit::grow(this, growth);
    // Fixed only now, because the growth above still has to resize the window.
    setFixedSize(size());

    auto *style = new StarPasswordStyle;
    // QWidget::setStyle does not take ownership, so the window is made the parent and frees the
    // style.
    style->setParent(this);
    ui->txtPassword->setStyle(style);

    // Centres the window by its final size: a 400x300 window on a free area of 1920x1040 at the
    // origin goes to 959-199 = 760, 519-149 = 370.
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
    // Frees only the struct of pointers; the controls are children of the window and go with it.
    delete ui;
}

void LoginWindow::load()
{
    accounts::LoginStart start = accounts::prepareLogin(QDir(m_folder.path()), m_hashCost);
    if (start.rememberedName)
        ui->txtUserName->setText(*start.rememberedName);
    ui->txtPassword->clear();
    // Without a table m_accounts keeps what it held. Problems do not end the loading: the name and
    // table that could be had are taken first, then all problems are shown in one message.
    if (start.table)
        m_accounts = *start.table;
    if (!start.problems.isEmpty()) {
        const QString text = start.problems.join(QLatin1String("\n\n"));
        toStandardError(text);
        m_messages.show(text, title::kSystemError, MessageIcon::Warning);
    }
}

void LoginWindow::login()
{
    using Kind = accounts::LoginCheck::Kind;
    // Cleared first, so that a failed attempt leaves no name from an earlier one.
    m_loggedInName.clear();
    const accounts::LoginCheck check =
        accounts::checkLogin(m_accounts, ui->txtUserName->text(), ui->txtPassword->text(),
                             ui->Check1->isChecked(), QDir(m_folder.path()));
    switch (check.kind) {
    case Kind::EmptyName:
        m_messages.show(kEmptyName, title::kSystemError, MessageIcon::Warning);
        return;
    case Kind::NoMatch:
        m_messages.show(kWrongNameOrPassword, title::kSystemError, MessageIcon::Warning);
        return;
    case Kind::Failed:
        showLoginFailure(check.cause);
        return;
    case Kind::Match:
        break;
    }
    m_loggedInName = check.name;
    QString cause;
    // A missing callback counts as a failed start, with an empty cause.
    if (!m_openMainWindow || !m_openMainWindow(m_loggedInName, &cause)) {
        showLoginFailure(QStringLiteral("主窗口无法启动：%1").arg(cause));
        return;
    }
    // Closed only once the main window is open. After a failure the dialog stays for another try,
    // and closing the last window first would by Qt's default end the program.
    close();
}

void LoginWindow::showLoginFailure(const QString &cause)
{
    // The name was already set when the main window failed to open, so it is taken back here.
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
    // The Enter key of the number pad carries KeypadModifier, so that one is ignored; Enter with
    // Ctrl, Shift or Alt does not log in.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        (focusWidget() == nullptr || focusWidget() == this)) {
        login();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tq
