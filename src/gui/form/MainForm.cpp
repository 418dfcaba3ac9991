#include "gui/form/MainForm.h"

#include "gui/form/DeferredTextLayout.h"

#include "ui_frmMain.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace tq {

namespace {
template <class T> QList<T *> gather(const QWidget *root, const char *name, int count)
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
    QRadialGradient g(QPointF(6, 6), 9);
    g.setColorAt(0, color.lighter(170));
    g.setColorAt(1, color);
    p.setBrush(g);
    p.setPen(color.darker(160));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    return pm;
}

// A thermometer beside a drop on a blue tile: the window icon and the
// picture on the "关于软件" tab.
QPixmap productPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 170));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(15, 10, 12, 36), 6, 6);
    p.drawEllipse(QRectF(11, 38, 20, 20));
    p.setBrush(QColor(210, 30, 30));
    p.drawRect(QRectF(18.5, 22, 5, 24));
    p.drawEllipse(QRectF(14, 41, 14, 14));
    QPainterPath drop;
    drop.moveTo(46, 16);
    drop.cubicTo(52, 26, 56, 32, 56, 38);
    drop.arcTo(QRectF(36, 28, 20, 20), 0, -180);
    drop.cubicTo(36, 32, 40, 26, 46, 16);
    p.setBrush(QColor(120, 200, 255));
    p.drawPath(drop);
    return pm;
}

// Keeps a box over the run of blanks in a label's caption, where the
// caption leaves room for it ("当前波特率：       更改为").
class GapPlacer : public QObject
{
public:
    GapPlacer(QLabel *label, QWidget *box) : QObject(label), m_label(label), m_box(box)
    {
        const QString text = label->text();
        const int start = text.indexOf(QLatin1String("  "));
        int end = start;
        while (end >= 0 && end < text.size() && text.at(end) == QLatin1Char(' '))
            ++end;
        m_prefix = text.left(start);
        m_gap = text.mid(start, end - start);
        box->setParent(label);
        label->setMinimumHeight(box->sizeHint().height());
        label->installEventFilter(this);
        place();
        box->show();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            place();
        return false;
    }

private:
    void place()
    {
        const QFontMetrics fm(m_label->font());
        const QRect r = m_label->contentsRect();
        const int x = r.left() + fm.horizontalAdvance(m_prefix);
        const int w = fm.horizontalAdvance(m_gap);
        const int h = m_box->sizeHint().height();
        m_box->setGeometry(x, r.top() + (r.height() - h) / 2, w, h);
    }

    QLabel *m_label;
    QWidget *m_box;
    QString m_prefix;
    QString m_gap;
};

// A tab widget lays itself out and repaints whole whenever anything inside
// it asks for a new layout, such as a label whose text changes. The counter
// of a download changes on every page: the page around it, with its long
// data text, would be painted again each time although nothing in it moves.
// Such a request reaches the tab widget only when its size hints and its
// size are as they were.
class TabLayoutGuard : public QObject
{
public:
    explicit TabLayoutGuard(QTabWidget *tabs) : QObject(tabs) { tabs->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::LayoutRequest)
            return false;
        const auto *tabs = static_cast<QTabWidget *>(watched);
        const Shape now{tabs->sizeHint(), tabs->minimumSizeHint(), tabs->tabBar()->sizeHint(),
                        tabs->size()};
        if (now == m_shape)
            return true;
        m_shape = now;
        return false;
    }

private:
    struct Shape {
        QSize hint;
        QSize minimum;
        QSize tabBar;
        QSize size;
        bool operator==(const Shape &) const = default;
    };
    Shape m_shape;
};
} // namespace

MainForm::MainForm(QWidget *parent) : QWidget(parent), ui(new Ui::frmMain)
{
    ui->setupUi(this);
    txtValue1 = gather<QLineEdit>(this, "txtValue1", 10);
    txtTime = gather<QLineEdit>(this, "txtTime", 7);
    txtTimerSet0 = findChild<QLineEdit *>(QStringLiteral("txtTimerSet_0"));
    Picture3 = gather<QWidget>(this, "Picture3", 5);
    lblValue = gather<QLabel>(this, "lblValue", 10);
    // The download and processing boxes grow by thousands of appends.
    DeferredTextLayout::install(ui->txtReceive);
    DeferredTextLayout::install(ui->txtHaveDone);
    for (QTabWidget *tabs : findChildren<QTabWidget *>())
        new TabLayoutGuard(tabs);

    setWindowIcon(QIcon(productPicture(64)));
    ui->Picture1->setPixmap(productPicture(128));

    // The port list is fixed, but no entry is chosen until start-up picks one.
    ui->Combo1->setCurrentIndex(-1);
    ui->Combo1->setEditText(QStringLiteral("COM4"));
    ui->Combo2->setEditText(QStringLiteral("9600"));
    // Screen readers name an editable combo box by its edit field.
    for (QComboBox *combo : {ui->Combo1, ui->Combo2})
        combo->lineEdit()->setAccessibleName(combo->accessibleName());

    new GapPlacer(ui->Label2_12, ui->txtCurrentBuad);
    new GapPlacer(ui->Label2_1, ui->txtCurrentAddr);
    new GapPlacer(ui->Label2_9, ui->txtRecCount);

    ui->imgConnected->setPixmap(lampPixmap(QColor(0, 170, 0)));
    ui->ImgYellow->setPixmap(lampPixmap(QColor(230, 190, 0)));
    ui->imgNotConnected->setPixmap(lampPixmap(QColor(200, 0, 0)));
    showLamp(Lamp::Red);
}

MainForm::~MainForm()
{
    delete ui;
}

void MainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_centred || !isWindow())
        return;
    m_centred = true;
    if (const QScreen *s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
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
    case Lamp::Green:
        return ui->imgConnected;
    case Lamp::Yellow:
        return ui->ImgYellow;
    case Lamp::Red:
        return ui->imgNotConnected;
    }
    return nullptr;
}

void MainForm::showLamp(Lamp lamp)
{
    m_lamp = lamp;
    lampLabel(lamp)->raise();
}

QString MainForm::stationIdText() const
{
    return ui->txtStationID->text();
}

} // namespace tq
