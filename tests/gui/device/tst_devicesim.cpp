// The configuration commands end to end: the program's own window, port and
// wait, started from its settings files, against the logger simulator on a
// pseudo-terminal. Real time, so one short test per command family.
#include "FileBytes.h"
#include "RecordedMessages.h"
#include "SimProcess.h"

#include "gui/window/MainWindow.h"
#include "ui_frmMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace tq;

namespace {

// Given to the simulator as its starting time. clockReadAndWrite expects it back as 44, 8, 5, 30,
// 7, 15, where 5 is Thursday with Sunday counted as 1.
const char *const kClock = "2015-07-30 08:44:24"; // a Thursday

// A simulator and the main window started on it as COM1 at 9600 baud,
// device address 2.
struct Bench {
    // storageMonitor depends on the ten records and on interval 0, and intervalReadAndSet on the
    // latter.
    explicit Bench(const QStringList &extraArgs = {})
        : sim(QStringList{"--records", "10", "--interval", "0", "--clock", kClock, "--seed", "7"} +
              extraArgs)
    {}

    // The order matters: the simulator provides the folder, the settings go into it, and only then
    // does the window load them. An invalid now leaves the window's own clock in place.
    bool start(const QDateTime &now = {})
    {
        if (!sim.start()) {
            qWarning("%s", qPrintable(sim.errorString()));
            return false;
        }
        const QDir folder(sim.folder());
        if (!writeFileBytes(folder.filePath("comm.set"), "1,9600\r\n") ||
            !writeFileBytes(folder.filePath("ModSet.set"), "1,2,10,1\r\n") ||
            !writeFileBytes(folder.filePath("login.set"), QByteArray()))
            return false;
        MainWindowServices s;
        s.folder = sim.folder();
        s.messages = &messages;
        // Captured by value, so the window sees the same moment however long the test runs.
        if (now.isValid())
            s.now = [now] { return now; };
        window = std::make_unique<MainWindow>(s);
        QString cause;
        if (!window->load(&cause)) {
            qWarning("%s", qPrintable(cause));
            return false;
        }
        // A successful load is not enough: without an open port the commands would have no
        // simulator to answer them.
        return window->context().line.isOpen();
    }

    // Valid only after start() has made the window; before that the pointer is null.
    Ui::frmMain *ui() { return window->ui; }
    // The handler runs inside this call, so the tests can check the reply on the next line without
    // waiting.
    void click(QPushButton *button) { button->click(); }
    QString state() { return window->stateText(); }

    SimProcess sim;
    // The window holds a pointer to this, so it too is declared before the window and destroyed
    // after it.
    RecordedMessages messages;
    std::unique_ptr<MainWindow> window; // goes before the simulator
};

} // namespace

class TstDeviceSim : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void addressReadAndChange();
    void baudCodeReadAndChange();
    void intervalReadAndSet();
    void clockReadAndWrite();
    void storageMonitor();
};

// Runs before each test; a skip here skips that test.
void TstDeviceSim::init()
{
    if (SimProcess::program().isEmpty())
        QSKIP("TQ_SIM names no simulator");
}

void TstDeviceSim::addressReadAndChange()
{
    Bench b;
    QVERIFY(b.start());
    auto *ui = b.ui();
    ui->txtStationID->setText(QStringLiteral("9")); // the read goes to 250 all the same
    // A value the device does not hold, so the 2 below must come from the reply.
    ui->txtCurrentAddr->setText(QStringLiteral("0"));
    b.click(ui->cmdReadAdd);
    QCOMPARE(ui->txtCurrentAddr->text(), QStringLiteral("2"));
    // FA is 250, the address this read uses; 03 reads one register at 0021, and the last two bytes
    // are the CRC.
    QCOMPARE(ui->txtCommand->text(), QStringLiteral("FA 03 00 21 00 01 C1 8B "));
    QVERIFY2(b.state().startsWith(QStringLiteral(" FA 03 02 00 02")), qPrintable(b.state()));

    ui->txtStationID->setText(QStringLiteral("2"));
    ui->txtObjAddress->setText(QStringLiteral("5"));
    b.click(ui->cmdAddressChange);
    // Function 06 is answered with an echo of the request: register 0B02, new value 0005.
    QCOMPARE(b.state(), QStringLiteral(" 02 06 0B 02 00 05 EA 1E"));
    // Reading through 250 still reaches the device now that its own address has changed.
    b.click(ui->cmdReadAdd);
    QCOMPARE(ui->txtCurrentAddr->text(), QStringLiteral("5"));
    QVERIFY(b.messages.shown.isEmpty());
}

void TstDeviceSim::baudCodeReadAndChange()
{
    Bench b;
    QVERIFY(b.start());
    auto *ui = b.ui();
    ui->txtCurrentBuad->setText(QStringLiteral("0"));
    b.click(ui->cmdReadRate);
    QCOMPARE(ui->txtCurrentBuad->text(), QStringLiteral("2"));
    QCOMPARE(ui->txtCommand->text(), QStringLiteral("02 03 00 20 00 01 85 F3 "));

    ui->txtObjectBuad->setText(QStringLiteral("3"));
    b.click(ui->cmdBuadRate);
    // The echo carries the new code 3; the second read shows that the device kept it.
    QCOMPARE(b.state(), QStringLiteral(" 02 06 0A 02 00 03 6B E0"));
    b.click(ui->cmdReadRate);
    QCOMPARE(ui->txtCurrentBuad->text(), QStringLiteral("3"));
    QVERIFY(b.messages.shown.isEmpty());
}

void TstDeviceSim::intervalReadAndSet()
{
    Bench b;
    QVERIFY(b.start());
    auto *ui = b.ui();
    b.click(ui->cmdReadInterv);
    QCOMPARE(ui->txtRecInt->text(), QStringLiteral("0"));

    ui->txtRecInt->setText(QStringLiteral("60"));
    b.click(ui->cmdSetRecInt);
    // 60 is 003C in the frame, written to register 002D.
    QCOMPARE(ui->txtCommand->text(), QStringLiteral("02 06 00 2D 00 3C 19 E1 "));
    QCOMPARE(b.state(), QStringLiteral(" 02 06 00 2D 00 3C 19 E1"));
    // Emptied so that the 60 below can only come from the device.
    ui->txtRecInt->clear();
    b.click(ui->cmdReadInterv);
    QCOMPARE(ui->txtRecInt->text(), QStringLiteral("60"));
    QVERIFY(b.messages.shown.isEmpty());
}

void TstDeviceSim::clockReadAndWrite()
{
    Bench b;
    // The computer's clock as "当前时间" sees it: Monday 29 February 2016.
    QVERIFY(b.start(QDateTime(QDate(2016, 2, 29), QTime(10, 20, 30))));
    auto *ui = b.ui();
    QList<QLineEdit *> &time = b.window->txtTime;

    b.click(ui->cmdTimeRead);
    QCOMPARE(ui->txtCommand->text(), QStringLiteral("02 03 00 1C 00 04 85 FC "));
    QStringList read;
    for (QLineEdit *box : time)
        read << box->text();
    // The boxes run from seconds up to year, with the weekday between hour and day. The seconds
    // are checked apart, because the simulated clock keeps running.
    QCOMPARE(read.mid(1), (QStringList{"44", "8", "5", "30", "7", "15"}));
    QVERIFY2(read[0].toInt() >= 24 && read[0].toInt() <= 30, qPrintable(read[0]));

    b.click(ui->cmdCurrent);
    b.click(ui->cmdTimeWrite);
    // The last frame only switches on coil 8 and holds no time values, so the new time is proved
    // by reading it back.
    QCOMPARE(ui->txtCommand->text(), QStringLiteral("02 05 00 08 FF 00 0D CB "));
    QCOMPARE(b.state(), QStringLiteral(" 02 05 00 08 FF 00 0D CB"));

    for (QLineEdit *box : time)
        box->clear();
    b.click(ui->cmdTimeRead);
    read.clear();
    for (QLineEdit *box : time)
        read << box->text();
    // The weekday is 2, Monday.
    QCOMPARE(read.mid(1), (QStringList{"20", "10", "2", "29", "2", "16"}));
    QVERIFY2(read[0].toInt() >= 30 && read[0].toInt() <= 36, qPrintable(read[0]));
    QVERIFY(b.messages.shown.isEmpty());
}

void TstDeviceSim::storageMonitor()
{
    Bench b;
    QVERIFY(b.start());
    auto *ui = b.ui();
    b.click(ui->cmdStartMonitor);
    // One request for two registers, starting at 0029.
    QCOMPARE(ui->txtCommand->text(), QStringLiteral("02 03 00 29 00 02 15 F0 "));
    // Not recording (interval 0); room for 1638 - 10 records.
    QCOMPARE(ui->lblStartCount->text(), QStringLiteral("0"));
    QCOMPARE(ui->lblMinuterCount->text(), QStringLiteral("1628"));
    QVERIFY(b.messages.shown.isEmpty());
}

QTEST_MAIN(TstDeviceSim)
#include "tst_devicesim.moc"
