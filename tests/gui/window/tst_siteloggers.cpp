// The box 记录仪 of 串口设置, filled from the site's loggers.set: picking a
// logger sets the port and the address, also for a logger behind a serial
// server, and a COM number chosen afterwards is the port again.
#include "FileBytes.h"
#include "RecordedMessages.h"
#include "SimProcess.h"

#include "core/link/SerialLine.h"
#include "gui/settings/SiteLoggerChoice.h"
#include "gui/window/MainWindow.h"
#include "ui_frmMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tq;

namespace {

// A program folder whose COM1 and COM3 name devices that are not there.
bool prepare(const QDir &folder)
{
    return writeFileBytes(folder.filePath("ports.map"),
                          "COM1=/dev/tq-none1\nCOM3=/dev/tq-none3\n") &&
           writeFileBytes(folder.filePath("comm.set"), "1,9600\r\n") &&
           writeFileBytes(folder.filePath("ModSet.set"), "1,2,10,1\r\n") &&
           writeFileBytes(folder.filePath("login.set"), QByteArray());
}
} // namespace

class TstSiteLoggers : public QObject
{
    Q_OBJECT
private slots:
    void withoutAUsableFile_data();
    void withoutAUsableFile();
    void pickingSetsPortAndAddress();
};

void TstSiteLoggers::withoutAUsableFile_data()
{
    QTest::addColumn<QByteArray>("loggers"); // empty: no file
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("tip");
    QTest::newRow("no loggers.set") << QByteArray() << false << QString();
    QTest::newRow("a bad line") << QByteArray("冷库1,COM1,2\n冷库2,COM1\n") << true
                                << QStringLiteral("loggers.set 第2行");
}

void TstSiteLoggers::withoutAUsableFile()
{
    QFETCH(QByteArray, loggers);
    QFETCH(bool, shown);
    QFETCH(QString, tip);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    QVERIFY(prepare(folder));
    if (!loggers.isEmpty())
        QVERIFY(writeFileBytes(folder.filePath("loggers.set"), loggers));
    RecordedMessages messages;
    MainWindowServices services;
    services.folder = dir.path();
    services.messages = &messages;
    MainWindow window(services);
    QString cause;
    QVERIFY2(window.load(&cause), qPrintable(cause));
    Ui::frmMain *ui = window.ui;
    QCOMPARE(!ui->cboSiteLogger->isHidden(), shown);
    QCOMPARE(!ui->lblSiteLogger->isHidden(), shown);
    if (shown) {
        QVERIFY(!ui->cboSiteLogger->isEnabled());
        QVERIFY2(ui->cboSiteLogger->toolTip().contains(tip),
                 qPrintable(ui->cboSiteLogger->toolTip()));
    }
    QVERIFY(window.siteLoggers().loggers().isEmpty());
    QVERIFY(messages.shown.isEmpty());
}

void TstSiteLoggers::pickingSetsPortAndAddress()
{
    if (SimProcess::program().isEmpty())
        QSKIP("TQ_SIM names no simulator");
    QTemporaryDir dir;
    const QDir folder(dir.path());
    QVERIFY(prepare(folder));
    QTemporaryDir simDir; // the server's simulator keeps out of the window's folder
    SimProcess server({"--tcp", "0"}, simDir.path());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(writeFileBytes(folder.filePath("loggers.set"),
                           "# 站点\n冷库1,COM3,7\n仓库A," + server.devicePath().toUtf8() + ",2\n"));

    RecordedMessages messages;
    MainWindowServices services;
    services.folder = dir.path();
    services.messages = &messages;
    MainWindow window(services);
    QString cause;
    QVERIFY2(window.load(&cause), qPrintable(cause));
    Ui::frmMain *ui = window.ui;
    QCOMPARE(ui->cboSiteLogger->count(), 2);
    QVERIFY(ui->cboSiteLogger->isEnabled());
    QVERIFY(!window.context().line.isOpen()); // COM1 is not there

    window.siteLoggers().pick(1);
    QCOMPARE(ui->txtStationID->text(), QStringLiteral("2"));
    QTRY_VERIFY_WITH_TIMEOUT(window.context().line.isOpen(), 3000);
    QCOMPARE(window.context().line.deviceInUse(), server.devicePath());
    // A live reading through the server.
    window.txtTimerSet0->setText(QStringLiteral("300"));
    ui->cmdOneM->click();
    QTRY_COMPARE_WITH_TIMEOUT(ui->lblCounter->text(), QStringLiteral("2"), 3000);
    QVERIFY(window.txtValue1[0]->property("current").toBool());
    ui->cmdStopOnce->click();

    // A logger on a COM number: 串口号 and 设备地址 as the operator sets them.
    window.siteLoggers().pick(0);
    QCOMPARE(ui->Combo1->currentText(), QStringLiteral("COM3"));
    QCOMPARE(ui->txtStationID->text(), QStringLiteral("7"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.context().line.isOpen(), 3000); // COM3 is not there

    // Back to the server, then a COM number chosen by hand: the COM number
    // is the port again, not the server.
    window.siteLoggers().pick(1);
    QTRY_VERIFY_WITH_TIMEOUT(window.context().line.isOpen(), 3000);
    ui->Combo1->setCurrentIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(!window.context().line.isOpen(), 3000);
    QVERIFY(window.context().line.deviceInUse() != server.devicePath());
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
    window.close();
}

QTEST_MAIN(TstSiteLoggers)
#include "tst_siteloggers.moc"
