#pragma once

#include "core/login/Account.h"
#include "core/login/Credential.h"
#include "core/settings/ProgramFolder.h"

#include <QWidget>

#include <functional>

namespace Ui {
class frmLogin;
}

namespace tq {

class Messages;

// frmLogin: the program's first window. It prepares the two account files,
// checks a user name and password against the account table and, when they
// match, has the main window opened and closes itself.
class LoginWindow : public QWidget
{
    Q_OBJECT
public:
    // Builds, loads and shows the main window for the logged-in name. False,
    // with the cause (file, field, reason), when its start-up failed.
    using OpenMainWindow = std::function<bool(const QString &loggedInName, QString *cause)>;

    LoginWindow(ProgramFolder folder, Messages &messages, OpenMainWindow openMainWindow,
                QWidget *parent = nullptr);
    ~LoginWindow() override;

    Ui::frmLogin *ui;

    // The cost of the digest made for the initial account.
    void setHashCost(const credential::HashCost &cost) { m_hashCost = cost; }

    // Load: creates the account files when missing, fills the user name box
    // with the remembered name and reads the account table.
    void load();

    // The login check (cmdOK, or Enter in the password box or the window).
    void login();

    const QList<Account> &accounts() const { return m_accounts; }
    QString loggedInName() const { return m_loggedInName; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The login failure message, with cause (what failed: file and reason)
    // on a line of its own.
    void showLoginFailure(const QString &cause);

    ProgramFolder m_folder;
    Messages &m_messages;
    OpenMainWindow m_openMainWindow;
    credential::HashCost m_hashCost = credential::kRecommendedCost;
    QList<Account> m_accounts = QList<Account>(accounts::kTableEntries);
    QString m_loggedInName;
};

} // namespace tq
