/*
 * Builds the main window from its generated layout and gives handlers short calls for the command
 * box, the state box, the station text and the lamp. Numbered boxes are collected into lists by
 * object name, and the three lamp pictures are painted in code. The timers get their intervals
 * here but are started elsewhere.
 */
#include "mainwindow/MainForm.h"

#include "ui_frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTextEdit>

namespace tq {

namespace {
// Finds name_0 to name_(count-1), so a list index equals the suffix. A missing widget leaves a
// null entry in its place and does not shift the others.
template <class T>
QList<T *> gather(const QWidget *root, const char *name, int count)
{
    QList<T *> list;
    for (int i = 0; i < count; ++i)
        list.append(root->findChild<T *>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i)));
    return list;
}

QPixmap lampPixmap(const QColor &color)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient centre lies up and left of the circle's centre (8, 8), which gives the lamp its
    // highlight.
    QRadialGradient g(QPointF(6, 6), 9);
    g.setColorAt(0, color.lighter(170));
    g.setColorAt(1, color);
    p.setBrush(g);
    p.setPen(color.darker(160));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    return pm;
}
} // namespace

MainForm::MainForm(QWidget *parent) : QWidget(parent), ui(new Ui::frmMain)
{
    ui->setupUi(this);
    // Needs setupUi to have run, as the lookup goes through existing child widgets.
    txtValue1 = gather<QLineEdit>(this, "txtValue1", 10);
    txtTime = gather<QLineEdit>(this, "txtTime", 7);
    txtTimerSet0 = findChild<QLineEdit *>(QStringLiteral("txtTimerSet_0"));

    ui->imgConnected->setPixmap(lampPixmap(QColor(0, 170, 0)));
    ui->ImgYellow->setPixmap(lampPixmap(QColor(230, 190, 0)));
    ui->imgNotConnected->setPixmap(lampPixmap(QColor(200, 0, 0)));
    showLamp(Lamp::Red);

    Timer2.setInterval(3000);
    // RecordDownloads replaces this interval when it calls start with one of its own.
    Timer3.setInterval(300);
    Timer4.setInterval(100);
}

MainForm::~MainForm()
{
    delete ui;
}

void MainForm::setCommandText(const QString &text)
{
    ui->txtCommand->setText(text);
}

void MainForm::setStateText(const QString &text)
{
    ui->txtState->setPlainText(text);
}

QString MainForm::stateText() const
{
    return ui->txtState->toPlainText();
}

QLabel *MainForm::lampLabel(Lamp lamp) const
{
    switch (lamp) {
    case Lamp::Green: return ui->imgConnected;
    case Lamp::Yellow: return ui->ImgYellow;
    case Lamp::Red: return ui->imgNotConnected;
    }
    return nullptr;
}

void MainForm::showLamp(Lamp lamp)
{
    // The other two labels stay visible underneath; the lamp raised last is the one on top.
    m_lamp = lamp;
    lampLabel(lamp)->raise();
}

QString MainForm::stationIdText() const
{
    return ui->txtStationID->text();
}

} // namespace tq
