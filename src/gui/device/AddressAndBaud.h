#pragma once

#include "gui/window/AppContext.h"

#include <QObject>

class QLineEdit;

namespace tq {

// The frames "设备地址" and "波特率": read the logger's Modbus address and
// baud-rate code, and change either.
class AddressAndBaud : public QObject
{
    Q_OBJECT
public:
    AddressAndBaud(AppContext &ctx, QObject *parent = nullptr);

    void readAddress();   // "读设备地址"
    void readBaud();      // "读波特率"
    void changeAddress(); // "修改" in "设备地址"
    void changeBaud();    // "修改" in "波特率"

private:
    void change(quint8 fixedByte, const QLineEdit *current, const QString &currentCaption,
                const QLineEdit *wanted, const QString &wantedCaption);

    AppContext &m_ctx;
};

} // namespace tq
