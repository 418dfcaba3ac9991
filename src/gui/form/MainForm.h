#pragma once

#include "core/link/LinkDisplay.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QTextEdit;

namespace Ui {
class frmMain;
}

namespace tq {

// The main window's controls, as the form file lays them out. Control arrays
// are the controls named "<name>_<index>" in the form, gathered into lists
// indexed like the arrays (txtValue1[3] is "txtValue1_3").
class MainForm : public QWidget, public LinkDisplay
{
    Q_OBJECT
public:
    explicit MainForm(QWidget *parent = nullptr);
    ~MainForm() override;

    Ui::frmMain *ui;

    QList<QLineEdit *> txtValue1;      // 10 live values, temperature then humidity
    QList<QLineEdit *> txtTime;        // 7 clock boxes, second .. year
    QLineEdit *txtTimerSet0 = nullptr; // txtTimerSet(0)
    QList<QWidget *> Picture3;         // 5 live display panels
    QList<QLabel *> lblValue;          // 10 row titles of the panels

    // Any member of a control array by name and index ("Label8", 2).
    template <class T> T *item(const char *name, int index) const
    {
        return findChild<T *>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
    }

    // LinkDisplay
    void setCommandText(const QString &text) override;
    void setStateText(const QString &text) override;
    void showLamp(Lamp lamp) override;
    QString stateText() const;     // txtState
    QString stationIdText() const; // txtStationID

    // The lamp brought to the front last.
    Lamp lampInFront() const { return m_lamp; }
    QLabel *lampLabel(Lamp lamp) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Lamp m_lamp = Lamp::Red;
    bool m_centred = false;
};

} // namespace tq
