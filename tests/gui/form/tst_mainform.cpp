/*
 * Checks the main window as it stands right after it is built and shown: its controls with their
 * class, text and visibility, the tabs, the lamp stack, the accessible names and the focus order.
 * It also checks how the data box copes with fast appends. Two tables list the expected controls
 * and names; the matching _data slots turn them into rows and add the entries of the five live
 * panels in loops. Test slots work on a window built in init() and destroyed in cleanup(), so one
 * may switch tabs, resize or click without disturbing the next. The free helper functions read a
 * widget's text, its visibility apart from the current tab, and the progress of a text layout.
 */
#include "gui/form/BoxText.h"
#include "gui/form/MainForm.h"

#include "ui_frmMain.h"

#include <QAccessible>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace tq;

namespace {
// One expected control, found by its object name; controls() runs once for each entry.
struct Control {
    const char *name;
    // Compared with the exact className() of the widget, so a subclass put in its place fails the
    // row.
    const char *cls;
    // nullptr turns into a null QString and switches the text check off, while "" stays non-null
    // and demands that the control be empty.
    const char *text; // caption, default text or frame title; nullptr: none
    bool visible;     // in view when its tab is current (inside a hidden frame: no)
};

// The window's controls with their kind, text at load and visibility.
// Array elements are "<name>_<index>".
const Control kControls[] = {
    // MODBUS-RTU设置
    {"fraModbus", "QGroupBox", "MODBUS-RTU设置", true},
    {"Label8_0", "QLabel", "设备地址", true},
    {"txtStationID", "QLineEdit", "2", true},
    {"Label8_1", "QLabel", "起始地址", true},
    {"txtStartID", "QLineEdit", "1", true},
    {"Label8_3", "QLabel", "功能号", true},
    {"txtFunID", "QLineEdit", "3", true},
    {"Label8_2", "QLabel", "数据长度", true},
    {"txtDataLength", "QLineEdit", "24", true},
    // 采集状态
    {"fraState", "QGroupBox", "采集状态", true},
    {"Picture2", "QWidget", nullptr, true},
    {"imgConnected", "QLabel", nullptr, true},
    {"ImgYellow", "QLabel", nullptr, true},
    {"imgNotConnected", "QLabel", nullptr, true},
    {"lblCounter", "QLabel", "0", true},
    {"lblCicle", "QLabel", "0", true},
    {"lblLoggerName", "QLabel", "记录仪名称", true},
    {"txtLoggerName", "QLineEdit", nullptr, true},
    {"cmdRenameLogger", "QPushButton", "改名", true},
    // 命令状态
    {"fraCommand", "QGroupBox", "命令状态", true},
    {"Label7_0", "QLabel", "发送命令", true},
    {"txtCommand", "QLineEdit", "", true},
    {"Label7_1", "QLabel", "接收命令", true},
    {"txtState", "QPlainTextEdit", "", true},
    {"lblHistoryState", "QLabel", "", false},
    {"SSTab1", "QTabWidget", nullptr, true},
    // 记录导入导出
    {"fraRecordInfo", "QGroupBox", "有效记录总数（及指针）", true},
    {"Label2_4", "QLabel", "条数", true},
    {"txtRecord", "QLineEdit", "0", true},
    {"Label2_5", "QLabel", "指针", true},
    {"txtRecPoint", "QLineEdit", "0", true},
    {"Label2_0", "QLabel", "页数", true},
    {"txtRecPages", "QLineEdit", "0", true},
    {"cmdPoint", "QPushButton", "读记录信息", true},
    {"cmdClearRecCount", "QPushButton", "清条数", true},
    {"cmdWriteREC", "QPushButton", "清指针", true},
    {"Command1", "QPushButton", "手动记录", true},
    {"cmdReadAddress", "QPushButton", "读指针", false},
    {"fraReadByRecord", "QGroupBox", "按记录按条读取（建议数据量较小及记录未中断过的情况下使用）",
     true},
    {"Label13", "QLabel", "起始指针", true},
    {"lblSearchAdd", "QLabel", "0", true},
    {"Label2_9", "QLabel", "正在读取第          页", true},
    {"txtRecCount", "QLineEdit", "1", true},
    {"cmdReadOneRec", "QPushButton", "单条", true},
    {"cmdRedall", "QPushButton", "按条读取所有记录", true},
    {"Command2", "QPushButton", "单页", true},
    {"CmdReadByPage", "QPushButton", "按页读取所有记录", true},
    {"cmdStopGet", "QPushButton", "停止", true},
    {"SSTab2", "QTabWidget", nullptr, true},
    {"txtHaveDone", "QPlainTextEdit", "", true},
    {"txtReceive", "QPlainTextEdit", "", true},
    {"PicCounter", "QFrame", nullptr, false},
    {"Label5_0", "QLabel", "已处理", false},
    {"lblCountIC", "QLabel", "0", false},
    {"Label4_3", "QLabel", "条", false},
    {"Label21", "QLabel", "系统正在读取并转换数据，请耐心等待...", false},
    {"cmdReadAllpage", "QPushButton", "读取所有记录", true},
    {"Command3", "QPushButton", "处理数据", true},
    {"cmdDoWithData", "QPushButton", "处理并导出EXCEL", true},
    {"cmdClearShow", "QPushButton", "清空显示区", true},
    {"cmdHistory", "QPushButton", "历史数据", true},
    // 仪器设置
    {"fraComSet", "QGroupBox", "串口设置", true},
    {"Label3", "QLabel", "串口号", true},
    {"Combo1", "QComboBox", "COM4", true},
    {"Label5_2", "QLabel", "波特率", true},
    {"Combo2", "QComboBox", "9600", true},
    {"CmdOpenCom", "QPushButton", "打开串口", true},
    {"CmdCloseCom", "QPushButton", "关闭串口", true},
    {"cmdCom", "QPushButton", "保存", true},
    {"fraRecInterval", "QGroupBox", "记录时间间隔", true},
    {"Label11_1", "QLabel", "时间间隔", true},
    {"txtRecInt", "QLineEdit", "1", true},
    {"Label11_2", "QLabel", "秒", true},
    {"cmdReadInterv", "QPushButton", "读记录时间间隔", true},
    {"cmdSetRecInt", "QPushButton", "设置记录时间间隔", true},
    {"Label11_0", "QLabel",
     "值范围：1-9999，0时则不记录,当值为60时，表示每60秒记录一次，设置此值后，设备自动开始记录。"
     "若不希望设置后即开始记录，可在设备上按暂停键，需要定时记录时，再开启记录！",
     true},
    {"fraDeviceClock", "QGroupBox", "设备时钟", true},
    {"txtTime_6", "QLineEdit", "", true},
    {"Label16_3", "QLabel", "年", true},
    {"txtTime_5", "QLineEdit", "", true},
    {"Label16_1", "QLabel", "月", true},
    {"txtTime_4", "QLineEdit", "", true},
    {"Label16_2", "QLabel", "日", true},
    {"txtTime_3", "QLineEdit", "", false},
    {"txtTime_2", "QLineEdit", "", true},
    {"Label16_4", "QLabel", "时", true},
    {"txtTime_1", "QLineEdit", "", true},
    {"Label16_5", "QLabel", "分", true},
    {"txtTime_0", "QLineEdit", "", true},
    {"Label16_6", "QLabel", "秒", true},
    {"cmdTimeRead", "QPushButton", "读时钟", true},
    {"cmdCurrent", "QPushButton", "当前时间", true},
    {"cmdTimeWrite", "QPushButton", "写时钟", true},
    {"Label10", "QLabel",
     "   "
     "起始记录时间最小单位为分钟,秒将不会被存储,如果起始时间与当前系统时间天数隔天时，设置将无效",
     true},
    {"cmdSetRecTime", "QPushButton", "设置开始记录时间", false},
    {"cmdRecStart", "QPushButton", "读开始记录时间", false},
    {"Command4", "QPushButton", "Command4", false},
    {"fraBaudRate", "QGroupBox", "波特率", true},
    {"Label2_12", "QLabel", "当前波特率：       更改为", true},
    {"txtCurrentBuad", "QLineEdit", "2", true},
    {"txtObjectBuad", "QLineEdit", "0", true},
    {"cmdReadRate", "QPushButton", "读波特率", true},
    {"cmdBuadRate", "QPushButton", "修改", true},
    {"Label15", "QLabel", "值对应波特率 1-4800 2-9600 3-14400 4-19200 5-38400 6-57600", true},
    {"fraDeviceAddress", "QGroupBox", "设备地址", true},
    {"Label2_1", "QLabel", "当前设备地址：       更改为", true},
    {"txtCurrentAddr", "QLineEdit", "2", true},
    {"txtObjAddress", "QLineEdit", "0", true},
    {"cmdReadAdd", "QPushButton", "读设备地址", true},
    {"cmdAddressChange", "QPushButton", "修改", true},
    {"Label17", "QLabel", "地址范围:1-249", true},
    {"fraStoreMonitor", "QGroupBox", "存储状态监测", true},
    {"lblStartCount", "QLabel", "0", true},
    {"lblMinuterCount", "QLabel", "0", true},
    {"cmdStartMonitor", "QPushButton", "开始监测", true},
    // 实时采集 (the five panels are added in a loop)
    {"fraLiveOps", "QGroupBox", "数据实时采集操作", true},
    {"Label8_4", "QLabel", "定时(ms)", true},
    {"txtTimerSet_0", "QLineEdit", "1000", true},
    {"comDoOnce", "QPushButton", "单次", true},
    {"cmdOneM", "QPushButton", "循环", true},
    {"cmdStopOnce", "QPushButton", "停止", true},
    {"cmdAlarmSettings", "QPushButton", "报警设置", true},
    {"cmdAlarmList", "QPushButton", "报警记录", true},
    {"cmdAlarmMute", "QPushButton", "静音", true},
    // 关于软件
    {"Picture1", "QLabel", nullptr, true},
    {"fraModuleSet", "QGroupBox", "模块设置", false},
    {"Label5_3", "QLabel", "模块总数", false},
    {"txtModuleNum", "QLineEdit", "2", false},
    {"Label5_4", "QLabel", "检测系统中存储的模块总数，本设置表示检测循环中，被检测到的模块总数",
     false},
    {"Label5_1", "QLabel", "每个节点每个通道传感器数", false},
    {"txtMaxofSensor", "QLineEdit", "2", false},
    {"Label12_5", "QLabel", "每个模块包含通道数，温度模块从1-64个通道，温湿度为2个通道", false},
    {"Label1", "QLabel", "默认操作设备地址", false},
    {"txtDoADDress", "QLineEdit", "1", false},
    {"Label12_4", "QLabel", "通道数", false},
    {"txtChnnelNum", "QLineEdit", "1", false},
    {"Label12_6", "QLabel", "每个模块包含通道数，温度模块从1-64个通道，温湿度为2个通道", false},
    {"cmdSaveSet", "QPushButton", "保存设置", false},
};

// The boxes and the label that names each; an empty label: named directly.
struct Named {
    const char *box;
    // When given, this label's buddy() must be the box, which also makes the label's mnemonic lead
    // to it.
    const char *label;
    // Must be unique among the accessible names in the window, except that an ancestor of the box
    // may carry it too.
    const char *accessibleName;
};
// The name need not equal the label's text: the run of blanks in Label2_9 shrinks to a single one,
// and Label2_12 gives just the part before its colon. The boxes of the live panels are added in
// boxesNamedByLabels_data().
const Named kNamedBoxes[] = {
    {"txtStationID", "Label8_0", "设备地址"},
    {"txtLoggerName", "lblLoggerName", "记录仪名称"},
    {"txtStartID", "Label8_1", "起始地址"},
    {"txtFunID", "Label8_3", "功能号"},
    {"txtDataLength", "Label8_2", "数据长度"},
    {"txtCommand", "Label7_0", "发送命令"},
    {"txtState", "Label7_1", "接收命令"},
    {"txtRecord", "Label2_4", "条数"},
    {"txtRecPoint", "Label2_5", "指针"},
    {"txtRecPages", "Label2_0", "页数"},
    {"txtRecCount", "Label2_9", "正在读取第 页"},
    {"txtHaveDone", "", "数据显示"},
    {"txtReceive", "", "数据源"},
    {"Combo1", "Label3", "串口号"},
    {"Combo2", "Label5_2", "波特率"},
    {"txtRecInt", "Label11_1", "时间间隔"},
    {"txtTime_6", "Label16_3", "年"},
    {"txtTime_5", "Label16_1", "月"},
    {"txtTime_4", "Label16_2", "日"},
    {"txtTime_3", "", "星期"},
    {"txtTime_2", "Label16_4", "时"},
    {"txtTime_1", "Label16_5", "分"},
    {"txtTime_0", "Label16_6", "秒"},
    {"txtCurrentBuad", "Label2_12", "当前波特率"},
    {"txtObjectBuad", "", "波特率更改为"},
    {"txtCurrentAddr", "Label2_1", "当前设备地址"},
    {"txtObjAddress", "", "设备地址更改为"},
    {"txtTimerSet_0", "Label8_4", "定时(ms)"},
    {"txtModuleNum", "Label5_3", "模块总数"},
    {"txtMaxofSensor", "Label5_1", "每个节点每个通道传感器数"},
    {"txtDoADDress", "Label1", "默认操作设备地址"},
    {"txtChnnelNum", "Label12_4", "通道数"},
};

// Tries one widget class after another and returns what the user would read on it. The classes
// tested do not derive from each other, so the order of the branches does not matter.
QString textOf(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    // QAbstractButton is the base of QPushButton, so one branch serves push buttons and other
    // kinds of button alike.
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    // For an editable combo box this is the text in the edit field, which need not match a
    // selected item.
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return p->toPlainText();
    // A null string compares equal to an empty one, so a further kind of control that has a text
    // needs its own branch above, or its row can compare nothing but emptiness.
    return QString();
}

// Visible once its tab page is current: nothing up to the window is hidden
// (tab pages other than the current one do not count).
bool shownOnItsPage(const QWidget *w, const QWidget *window)
{
    // Climbs from the widget itself to just below the window, so a control inside a hidden frame
    // counts as hidden although it was not hidden itself.
    for (; w && w != window; w = w->parentWidget()) {
        // isHidden() is used because isVisible() is false for everything on a page that is not
        // current. QTabWidget keeps its pages in a QStackedWidget and hides those not in front,
        // hence the exception for direct children of such a stack.
        if (w->isHidden() && !qobject_cast<const QStackedWidget *>(w->parentWidget()))
            return false;
    }
    return true;
}

// Whether the box's layout covers all of its text: the last line of its one
// paragraph ends where the text ends.
bool laidOutWhole(const QPlainTextEdit *box)
{
    // All text is expected in one paragraph, so the first block is the whole document.
    const QTextBlock block = box->document()->firstBlock();
    const QTextLayout *layout = block.layout();
    // A layout without lines has not been made yet. Returning here also keeps lineAt() below from
    // being asked for index -1.
    if (box->document()->blockCount() != 1 || layout->lineCount() == 0)
        return false;
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    // block.length() counts the paragraph separator as well. For the text " 0A" it is 4, and a
    // single finished line starts at 0 with length 3, so 3 == 4 - 1 holds; a layout made before an
    // append ends short of that.
    return last.textStart() + last.textLength() == block.length() - 1;
}

} // namespace

// QtTest calls init() and cleanup() around each data row, so controls() gets a fresh window for
// every control. A slot whose name ends in _data is not a test but fills the table for the slot
// named before the suffix.
class TestMainForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void windowAtLoad();
    void tabs();
    void lampsStacked();
    void portLists();
    void livePanels();
    void unreachableControls();
    void boxesNamedByLabels_data();
    void boxesNamedByLabels();
    void boxesInCaptionGaps_data();
    void boxesInCaptionGaps();
    void rendersChinese();
    void dataBoxKeepsUpWithItsText();

private:
    // Holds a window just between init() and cleanup(). The _data slots run before init(), so they
    // must not use it.
    std::unique_ptr<MainForm> m_form;
};

// Later checks on geometry, grabbed pixels and focus need a window that is really on screen, so
// this waits for exposure. If the wait fails, QtTest reports it and does not run the test slot.
void TestMainForm::init()
{
    m_form = std::make_unique<MainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// Runs after a failed check too, since a failing QCOMPARE just returns from the test slot; the
// window is therefore destroyed in either case.
void TestMainForm::cleanup()
{
    m_form.reset();
}

void TestMainForm::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("cls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    auto add = [](const QString &name, const char *cls, const QString &text, bool visible) {
        // The control's name doubles as the row's tag, so a failure names the control and a single
        // row can be picked on the command line.
        QTest::newRow(qPrintable(name)) << name << QByteArray(cls) << text << visible;
    };
    for (const Control &c : kControls)
        add(QString::fromLatin1(c.name), c.cls, c.text ? QString::fromUtf8(c.text) : QString(),
            c.visible);
    // Panel k: temperature row 2k, humidity row 2k+1; the unit labels of
    // panel 0 are numbered the other way round from those of panels 1-4.
    for (int k = 0; k < 5; ++k) {
        const int t = 2 * k, h = 2 * k + 1;
        // For k = 0 the degree label is lblUnit_0 and the %RH label lblUnit_1. For k = 1, t is 2
        // and h is 3, so the degree label is lblUnit_3 and the %RH label lblUnit_2.
        const int tUnit = k == 0 ? 0 : h, hUnit = k == 0 ? 1 : t;
        add(QStringLiteral("Picture3_%1").arg(k), "QFrame", QString(), true);
        add(QStringLiteral("Label14_%1").arg(k), "QLabel", QStringLiteral("通道%1").arg(k + 1),
            true);
        add(QStringLiteral("lblValue_%1").arg(t), "QLabel", QStringLiteral("温度"), true);
        add(QStringLiteral("txtValue1_%1").arg(t), "QLineEdit", QStringLiteral("--.--"), true);
        add(QStringLiteral("lblUnit_%1").arg(tUnit), "QLabel", QStringLiteral("℃"), true);
        add(QStringLiteral("lblValue_%1").arg(h), "QLabel", QStringLiteral("湿度"), true);
        add(QStringLiteral("txtValue1_%1").arg(h), "QLineEdit", QStringLiteral("--.--"), true);
        add(QStringLiteral("lblUnit_%1").arg(hUnit), "QLabel", QStringLiteral("%RH"), true);
    }
}

void TestMainForm::controls()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, cls);
    QFETCH(QString, text);
    QFETCH(bool, visible);

    // findChildren() is used instead of findChild() so that a second control with the same name is
    // noticed. The size check also protects first() from an empty list.
    const QList<QWidget *> found = m_form->findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    QWidget *w = found.first();
    QCOMPARE(QByteArray(w->metaObject()->className()), cls);
    // Tests for null and not for empty: an entry with "" must still be compared.
    if (!text.isNull())
        QCOMPARE(textOf(w), text);
    QCOMPARE(shownOnItsPage(w, m_form.get()), visible);
    // Also false when a parent is disabled, so this covers the frames around the control, and
    // hidden controls are held to it as well.
    QVERIFY(w->isEnabled());
}

void TestMainForm::windowAtLoad()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("TQ8860M温湿度记录仪-Corvane"));
    QVERIFY(!m_form->windowIcon().isNull());
    // The size may differ by 40 pixels either way, so widths from 1040 to 1120 and heights from
    // 650 to 730 pass.
    QVERIFY(qAbs(m_form->width() - 1080) <= 40);
    QVERIFY(qAbs(m_form->height() - 690) <= 40);
    const QRect screen = m_form->screen()->availableGeometry();
    // Adds the horizontal and vertical distances: one pixel off in both directions passes, two and
    // one does not. The frame geometry is used, so the title bar counts towards the centring.
    QVERIFY((m_form->frameGeometry().center() - screen.center()).manhattanLength() <= 2);

    // Matches lampsStacked(), where imgNotConnected is the label on top before showLamp() is
    // called.
    QCOMPARE(m_form->lampInFront(), Lamp::Red);
    QCOMPARE(m_form->ui->lblCounter->alignment(), Qt::AlignCenter);
    QCOMPARE(m_form->ui->txtState->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // The indexed lists follow the array indexes.
    QCOMPARE(m_form->txtValue1.size(), 10);
    // The size check comes first because it ends the test on a mismatch, before an index could run
    // past the list.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(m_form->txtValue1[i]->objectName(), QStringLiteral("txtValue1_%1").arg(i));
    // The list includes txtTime_3, which is hidden but keeps its place so that index and name
    // agree.
    QCOMPARE(m_form->txtTime.size(), 7);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(m_form->txtTime[i]->objectName(), QStringLiteral("txtTime_%1").arg(i));
    QCOMPARE(m_form->txtTimerSet0, m_form->ui->txtTimerSet_0);
    // item() finds an array element by base name and index, here "Label8" and 2 for Label8_2.
    QCOMPARE(m_form->item<QLabel>("Label8", 2), m_form->ui->Label8_2);

    for (const char *red : {"Label10", "lblCountIC"}) {
        auto *l = m_form->findChild<QLabel *>(QLatin1String(red));
        // Style sheet colours reach the palette when a widget is polished, which Qt otherwise
        // leaves until it is first shown; lblCountIC is not in view at load.
        l->ensurePolished();
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::red));
    }
}

void TestMainForm::tabs()
{
    QTabWidget *tab1 = m_form->ui->SSTab1;
    const QStringList titles1{"记录导入导出", "仪器设置", "实时采集", "关于软件"};
    // Besides the number of tabs, this secures the page numbers 0 to 3 used for widget() further
    // down.
    QCOMPARE(tab1->count(), titles1.size());
    for (int i = 0; i < titles1.size(); ++i)
        QCOMPARE(tab1->tabText(i), titles1[i]);
    QCOMPARE(tab1->currentIndex(), 1);
    // Being really visible proves that the page itself is in front, not just that the index says
    // so.
    QVERIFY(m_form->ui->fraComSet->isVisible());

    QTabWidget *tab2 = m_form->ui->SSTab2;
    QCOMPARE(tab2->count(), 2);
    QCOMPARE(tab2->tabText(0), QStringLiteral("数据显示"));
    QCOMPARE(tab2->tabText(1), QStringLiteral("数据源"));
    // This index holds although SSTab2 is on a page of SSTab1 that is not current.
    QCOMPARE(tab2->currentIndex(), 1);
    QVERIFY(tab2->widget(0)->isAncestorOf(m_form->ui->txtHaveDone));
    QVERIFY(tab2->widget(1)->isAncestorOf(m_form->ui->txtReceive));

    // Each frame sits on its own tab.
    const QList<QPair<QWidget *, int>> homes{
        {m_form->ui->fraRecordInfo, 0},
        {m_form->ui->fraReadByRecord, 0},
        {tab2, 0},
        {m_form->ui->PicCounter, 0},
        {m_form->ui->cmdClearShow, 0},
        {m_form->ui->fraComSet, 1},
        {m_form->ui->fraRecInterval, 1},
        {m_form->ui->fraDeviceClock, 1},
        {m_form->ui->fraBaudRate, 1},
        {m_form->ui->fraDeviceAddress, 1},
        {m_form->ui->fraStoreMonitor, 1},
        {m_form->ui->Picture3_0, 2},
        {m_form->ui->fraLiveOps, 2},
        {m_form->ui->Picture1, 3},
        {m_form->ui->fraModuleSet, 3},
    };
    // isAncestorOf() accepts any depth, so a frame may be wrapped in further containers as long as
    // it stays on the page. The message names the control, which the loop would otherwise leave
    // open.
    for (const auto &[w, page] : homes)
        QVERIFY2(tab1->widget(page)->isAncestorOf(w), qPrintable(w->objectName()));
}

void TestMainForm::lampsStacked()
{
    QWidget *holder = m_form->ui->Picture2;
    const QList<QLabel *> lamps{m_form->ui->imgConnected, m_form->ui->ImgYellow,
                                m_form->ui->imgNotConnected};
    for (QLabel *lamp : lamps) {
        QCOMPARE(lamp->parentWidget(), holder);
        // The three labels share one rectangle, so the topmost covers the other two completely.
        QCOMPARE(lamp->geometry(), QRect(0, 0, 16, 16));
        QVERIFY(lamp->hasScaledContents());
        QCOMPARE(lamp->toolTip(), QStringLiteral("数据采集通讯状态指示"));
        QVERIFY(!lamp->pixmap().isNull());
    }
    // The one in front is the one seen.
    QCOMPARE(holder->childAt(8, 8), m_form->ui->imgNotConnected);
    // childAt() returns the topmost visible child at a point, and (8, 8) is the middle of the 16
    // by 16 lamps. The result is thus the lamp the user sees, whatever showLamp() records.
    m_form->showLamp(Lamp::Yellow);
    QCOMPARE(holder->childAt(8, 8), m_form->ui->ImgYellow);
    m_form->showLamp(Lamp::Green);
    QCOMPARE(holder->childAt(8, 8), m_form->ui->imgConnected);
}

void TestMainForm::portLists()
{
    QComboBox *ports = m_form->ui->Combo1;
    QVERIFY(ports->isEditable());
    QCOMPARE(ports->count(), 25);
    for (int i = 0; i < 25; ++i)
        QCOMPARE(ports->itemText(i), QStringLiteral("COM%1").arg(i + 1));
    // COM4 stands in the edit field without being selected, although it is also the item at index
    // 3. Code that wants the port at load has to read currentText(), not the index.
    QCOMPARE(ports->currentIndex(), -1);
    QCOMPARE(ports->currentText(), QStringLiteral("COM4"));

    QComboBox *bauds = m_form->ui->Combo2;
    QVERIFY(bauds->isEditable());
    QCOMPARE(bauds->currentText(), QStringLiteral("9600"));
}

void TestMainForm::livePanels()
{
    // Brings the live page to the front so that its layout is carried out before positions are
    // read and panels grabbed.
    m_form->ui->SSTab1->setCurrentIndex(2);
    // Starts below 0 so that a first panel at the very left edge passes.
    int lastRight = -1;
    for (int k = 0; k < 5; ++k) {
        QWidget *panel = m_form->Picture3[k];
        QCOMPARE(panel->objectName(), QStringLiteral("Picture3_%1").arg(k));
        // Left to right in index order.
        const QRect g = panel->geometry();
        // QRect::right() is the last column inside the panel. A panel covering 0 to 99 may be
        // followed by one starting at 100, but not by one at 99.
        QVERIFY(g.left() > lastRight);
        lastRight = g.right();
        // Samples the background near the bottom edge. The grabbed image starts at the panel's own
        // corner, so just the width and height of g are used.
        QCOMPARE(panel->grab().toImage().pixelColor(g.width() / 2, g.height() - 4),
                 QColor(Qt::black));

        QLabel *title = m_form->item<QLabel>("Label14", k);
        title->ensurePolished();
        QVERIFY(title->font().bold());
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));

        // Even indexes are temperatures and odd ones humidities: panel 3 has txtValue1[6] and
        // txtValue1[7].
        QLineEdit *temp = m_form->txtValue1[2 * k];
        QLineEdit *hum = m_form->txtValue1[2 * k + 1];
        // The two y values are comparable because both boxes are direct children of the panel, as
        // the loop below checks.
        QVERIFY(hum->y() > temp->y());
        for (QLineEdit *value : {temp, hum}) {
            QCOMPARE(value->parentWidget(), panel);
            value->ensurePolished();
            QVERIFY(!value->hasFrame());
            QCOMPARE(value->alignment(), Qt::AlignCenter);
            QVERIFY(value->font().bold());
            // A line edit draws its text with the Text role, whereas labels use WindowText.
            QCOMPARE(value->palette().color(QPalette::Text), QColor(Qt::yellow));
            QCOMPARE(value->palette().color(QPalette::Base), QColor(Qt::black));
        }
    }
}

void TestMainForm::unreachableControls()
{
    m_form->ui->SSTab1->setCurrentIndex(1);
    QWidget *page = m_form->ui->SSTab1->currentWidget();
    QGroupBox *monitor = m_form->ui->fraStoreMonitor;
    // With the page as its direct parent, the frame's geometry() is in the same coordinates as
    // page->rect() below.
    QCOMPARE(monitor->parentWidget(), page);
    // Enlarges the window far beyond its normal size, so the frame must stay out of view even
    // then. It is outside the page and not hidden, which is why kControls lists it as visible.
    m_form->resize(2000, 1400);
    QVERIFY(!page->rect().intersects(monitor->geometry()));
    // Out of view and out of the focus chain, yet its handler can run.
    QCOMPARE(m_form->ui->cmdStartMonitor->focusPolicy(), Qt::NoFocus);
    QSignalSpy clicked(m_form->ui->cmdStartMonitor, &QPushButton::clicked);
    // click() works without the mouse and so does not depend on the button's position; on a
    // disabled button it would emit nothing.
    m_form->ui->cmdStartMonitor->click();
    QCOMPARE(clicked.size(), 1);

    // Tab through the whole window: no hidden control takes the focus.
    QWidget *unreachable[] = {m_form->ui->cmdReadAddress, m_form->ui->cmdRecStart,
                              m_form->ui->cmdSetRecTime,  m_form->ui->Command4,
                              m_form->ui->txtTime_3,      m_form->ui->txtModuleNum,
                              m_form->ui->cmdSaveSet,     m_form->ui->cmdStartMonitor};
    // Key presses go to the application's focus widget, and there is one only while a window is
    // active.
    m_form->activateWindow();
    m_form->ui->txtStationID->setFocus();
    QSet<QWidget *> reached;
    for (int i = 0; i < 200; ++i) {
        // The key goes to whichever widget has the focus, as it would for a user. A widget that
        // kept Tab for itself would hold the walk in place, hence the check after the loop that it
        // got as far as cmdReadAdd.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
        for (QWidget *w : unreachable)
            QVERIFY2(QApplication::focusWidget() != w, qPrintable(w->objectName()));
    }
    QVERIFY(reached.contains(m_form->ui->cmdReadAdd)); // the walk did cover the page
}

void TestMainForm::boxesNamedByLabels_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    for (const Named &n : kNamedBoxes)
        QTest::newRow(n.box) << QString::fromLatin1(n.box) << QString::fromLatin1(n.label)
                             << QString::fromUtf8(n.accessibleName);
    // The labels of the five panels read alike, so the panel number is added to keep the names
    // unique: for k = 2, txtValue1_4 is "温度 3" and txtValue1_5 is "湿度 3".
    for (int k = 0; k < 5; ++k) {
        QTest::addRow("txtValue1_%d", 2 * k)
            << QStringLiteral("txtValue1_%1").arg(2 * k) << QStringLiteral("lblValue_%1").arg(2 * k)
            << QStringLiteral("温度 %1").arg(k + 1);
        QTest::addRow("txtValue1_%d", 2 * k + 1)
            << QStringLiteral("txtValue1_%1").arg(2 * k + 1)
            << QStringLiteral("lblValue_%1").arg(2 * k + 1) << QStringLiteral("湿度 %1").arg(k + 1);
    }
}

void TestMainForm::boxesNamedByLabels()
{
    QFETCH(QString, box);
    QFETCH(QString, label);
    QFETCH(QString, name);
    QWidget *w = m_form->findChild<QWidget *>(box);
    QVERIFY(w);
    if (!label.isEmpty())
        QCOMPARE(m_form->findChild<QLabel *>(label)->buddy(), w);
    QCOMPARE(w->accessibleName(), name);
    // An editable combo box reads out its text; its edit field carries the name.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        w = combo->lineEdit();
    // Asks the accessibility interface, as a screen reader does, since the property checked above
    // need not be what is reported. For a combo box, w is its edit field from here on.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    // Unique, so automation finds exactly this box.
    int same = 0;
    // Each other widget with the same name adds 1. Ancestors are left out because a combo box
    // bears the same name as the edit field inside it.
    for (QWidget *other : m_form->findChildren<QWidget *>())
        same += other->accessibleName() == name && other != w && !other->isAncestorOf(w);
    QCOMPARE(same, 0);
}

void TestMainForm::boxesInCaptionGaps_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("box");
    QTest::newRow("baud") << "Label2_12"
                          << "txtCurrentBuad";
    QTest::newRow("address") << "Label2_1"
                             << "txtCurrentAddr";
    QTest::newRow("page") << "Label2_9"
                          << "txtRecCount";
}

// The current value sits in the caption's run of blanks, so the row reads
// "当前波特率：[2]更改为[0]".
void TestMainForm::boxesInCaptionGaps()
{
    QFETCH(QString, label);
    QFETCH(QString, box);
    // The box is visible and laid out just when its own page is in front: page 0 for Label2_9,
    // page 1 for the other two captions.
    m_form->ui->SSTab1->setCurrentIndex(label == "Label2_9" ? 0 : 1);
    auto *l = m_form->findChild<QLabel *>(label);
    auto *b = m_form->findChild<QLineEdit *>(box);
    QVERIFY(b->isVisible());
    const QString text = l->text();
    // Looks for two blanks in a row, so a single space would not count as the gap. A caption of
    // six characters, seven blanks and three more characters gives gapStart 6 and gapEnd 13.
    const int gapStart = text.indexOf(QLatin1String("  "));
    const int gapEnd = text.lastIndexOf(QLatin1Char(' ')) + 1;
    const QFontMetrics fm(l->font());
    // mapTo() requires the label to be an ancestor of the box, so the box has to stay inside its
    // caption in the widget tree.
    const QRect inLabel(b->mapTo(l, QPoint(0, 0)), b->size());
    QVERIFY(l->rect().contains(inLabel));
    QVERIFY(inLabel.left() >= fm.horizontalAdvance(text.left(gapStart)));
    // right() is the last column of the box, so it must lie strictly before the text that follows.
    // With 72 pixels before the gap and 114 up to its end, the box may cover columns 72 to 113.
    QVERIFY(inLabel.right() < fm.horizontalAdvance(text.left(gapEnd)));
}

void TestMainForm::rendersChinese()
{
    // Without a CJK font every caption is a row of boxes.
    QVERIFY(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
    QVERIFY(!m_form->grab().isNull());

    // For a look at the layout: TQ_FORM_SHOTS=/some/folder.
    const QString folder = qEnvironmentVariable("TQ_FORM_SHOTS");
    // Without the variable the test ends here and writes nothing.
    if (folder.isEmpty())
        return;
    for (int i = 0; i < m_form->ui->SSTab1->count(); ++i) {
        m_form->ui->SSTab1->setCurrentIndex(i);
        // save() returns false when the file cannot be written, so a folder that does not exist
        // fails the test. For i = 2 the file is frmMain-tab2.png.
        QVERIFY(m_form->grab().save(QStringLiteral("%1/frmMain-tab%2.png").arg(folder).arg(i)));
    }
    // Goes back to the tab that is current at load, so frmMain.png shows the window as it opens.
    m_form->ui->SSTab1->setCurrentIndex(1);
    QVERIFY(m_form->grab().save(folder + QStringLiteral("/frmMain.png")));
}

// A download appends its pages to one paragraph faster than a shown box can
// lay it out each time: the text is whole at once, its layout follows, and
// the box never paints a layout of text it no longer holds.
void TestMainForm::dataBoxKeepsUpWithItsText()
{
    Ui::frmMain *ui = m_form->ui;
    // Both the outer and the inner tab must be in front, since this test is about a box that is
    // being shown while its text grows.
    ui->SSTab1->setCurrentWidget(ui->tabRecords);
    ui->SSTab2->setCurrentWidget(ui->tabReceive);
    QPlainTextEdit *box = ui->txtReceive;
    QTRY_VERIFY(box->isVisible());
    QString expected;
    // The page number shifts the values, so neighbouring pages differ and a lost or swapped page
    // shows in the comparison.
    for (int page = 0; page < 60; ++page) {
        QString text;
        // Adds 200 values of three characters each, a blank and two hex digits, so 60 pages make
        // 36000 characters. Page 0 starts " 00 01"; the last value of page 59 is (59 + 199) % 256
        // = 2, written " 02".
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral(" %1").arg((page + i) % 256, 2, 16, QLatin1Char('0')).toUpper();
        records::appendText(box, text);
        expected += text;
    }
    // Compared straight after the loop with no events handled in between: the text may not lag
    // behind the appends, even if its layout does.
    QCOMPARE(box->toPlainText(), expected);
    QCOMPARE(box->document()->blockCount(), 1);
    // QTRY_VERIFY keeps handling events until the condition holds or time runs out, which gives a
    // postponed layout the chance to run.
    QTRY_VERIFY(laidOutWhole(box));

    records::appendText(box, QStringLiteral(" 5B 5D"));
    records::appendText(box, QStringLiteral(" 15"));
    // repaint() paints at once without returning to the event loop. The plain QVERIFY that follows
    // therefore demands that the layout be complete by the time of painting, not some time later.
    box->viewport()->repaint();
    QVERIFY(laidOutWhole(box));

    box->clear();
    box->viewport()->repaint();
    // An empty document still has one block with one empty line. A higher count would mean that
    // wrapped lines of the former text were left in the layout.
    QCOMPARE(box->document()->firstBlock().layout()->lineCount(), 1);
}

// Supplies main() with the application object the widgets need and runs the slots. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
