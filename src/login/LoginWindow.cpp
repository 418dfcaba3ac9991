#include "login/LoginWindow.h"

namespace tq {

LoginWindow::LoginWindow(QWidget *parent) : QWidget(parent) {}

} // namespace tq
