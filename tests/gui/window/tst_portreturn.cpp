// The window with its own port and wait on the logger simulator, which ends
// and is started again on the same COM number, as an adapter pulled out and
// plugged in again during a cycle.
#include "FileBytes.h"
#include "RecordedMessages.h"
#include "SimProcess.h"

#include "core/link/PortKeeper.h"
#include "gui/form/MainForm.h"
#include "gui/window/MainWindow.h"
#include "ui_frmMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tq;

class TstPortReturn : public QObject
{
    Q_OBJECT
private slots:
    void cycleGoesOnAfterTheReturn();
};

void TstPortReturn::cycleGoesOnAfterTheReturn()
{
    if (SimProcess::program().isEmpty())
        QSKIP("TQ_SIM names no simulator");
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // While no simulator runs, COM1 names a device that is not there.
    QVERIFY(writeFileBytes(folder.filePath("ports.map"), "COM1=/dev/tq-unplugged\n"));
    QVERIFY(writeFileBytes(folder.filePath("comm.set"), "1,9600\r\n"));
    QVERIFY(writeFileBytes(folder.filePath("ModSet.set"), "1,2,10,1\r\n"));
    QVERIFY(writeFileBytes(folder.filePath("login.set"), QByteArray()));
    SimProcess sim({}, dir.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    RecordedMessages messages;
    MainWindowServices services;
    services.folder = dir.path();
    services.messages = &messages;
    MainWindow window(services);
    QString cause;
    QVERIFY2(window.load(&cause), qPrintable(cause));
    Ui::frmMain *ui = window.ui;
    const auto current = [&] { return window.txtValue1[0]->property("current").toBool(); };

    window.txtTimerSet0->setText(QStringLiteral("300"));
    ui->cmdOneM->click();
    QTRY_COMPARE_WITH_TIMEOUT(ui->lblCounter->text(), QStringLiteral("2"), 3000);
    QVERIFY(current());

    const QString before = sim.devicePath();
    QVERIFY(sim.stop());
    // Within one cycle: grey values, the red lamp, the line at the foot.
    QTRY_VERIFY_WITH_TIMEOUT(!current(), 1000);
    QCOMPARE(window.lampInFront(), Lamp::Red);
    QTRY_COMPARE_WITH_TIMEOUT(
        ui->lblPortState->text(),
        QStringLiteral("串口 COM1（%1）已断开，正在等待重新连接…").arg(before), 3000);
    QVERIFY(ui->lblLiveState->text().startsWith(QStringLiteral("无应答，最后一次读数 ")));
    QVERIFY(messages.shown.isEmpty());

    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QElapsedTimer back;
    back.start();
    QTRY_VERIFY_WITH_TIMEOUT(current(), 3000 + 300);
    QVERIFY2(back.elapsed() < 3300, qPrintable(QString::number(back.elapsed())));
    QVERIFY(ui->lblPortState->text().startsWith(QStringLiteral("已重新连接 ")));
    QCOMPARE(ui->lblLiveState->text(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(window.lampInFront(), Lamp::Green, 1000);

    // 停止 during the wait ends it: the port stays closed.
    QVERIFY(sim.stop());
    QTRY_VERIFY_WITH_TIMEOUT(window.keeper().waiting(), 3000);
    ui->cmdStopOnce->click();
    QVERIFY(!window.keeper().waiting());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QTest::qWait(PortKeeper::kRetryMs + 500);
    QVERIFY(!window.keeper().waiting());
    QVERIFY(ui->lblPortState->text().endsWith(QStringLiteral("已断开")));
    window.close();
}

QTEST_MAIN(TstPortReturn)
#include "tst_portreturn.moc"
