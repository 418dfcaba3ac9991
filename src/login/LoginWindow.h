/*
 * Declares the login window as a widget that may have no parent.
 */
#pragma once

#include <QWidget>

namespace tq {

class LoginWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LoginWindow(QWidget *parent = nullptr);
};

} // namespace tq
