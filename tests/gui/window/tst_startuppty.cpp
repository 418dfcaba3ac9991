// Start-up against the logger simulator on a real pseudo-terminal: the port
// saved in comm.set is the one opened, through the program's own serial line
// and wait.
#include "FileBytes.h"
#include "RecordedMessages.h"
#include "SimProcess.h"

#include "gui/window/MainWindow.h"
#include "ui_frmMain.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tq;

class TstStartupPty : public QObject
{
    Q_OBJECT
private slots:
    void savedPortReachesTheSimulator();
};

void TstStartupPty::savedPortReachesTheSimulator()
{
    if (SimProcess::program().isEmpty())
        QSKIP("TQ_SIM names no simulator");
    // The simulator enters itself as COM5 (the last --com counts), so only
    // the saved port number can reach it.
    SimProcess sim({"--records", "0", "--com", "5"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const QDir folder(sim.folder());
    QVERIFY(writeFileBytes(folder.filePath("comm.set"), "5,9600\r\n"));
    QVERIFY(writeFileBytes(folder.filePath("ModSet.set"), "1,2,10,1\r\n"));
    QVERIFY(writeFileBytes(folder.filePath("login.set"), "\"operator\",\"Passw0rd\"\r\n"));

    RecordedMessages messages;
    MainWindowServices services;
    services.folder = sim.folder();
    services.messages = &messages;
    MainWindow window(services);
    QString cause;
    QVERIFY2(window.load(&cause), qPrintable(cause));
    QVERIFY(window.context().line.isOpen());
    QCOMPARE(window.context().line.commPort(), 5);
    QCOMPARE(window.ui->Combo1->currentText(), QStringLiteral("COM5"));

    // "读设备地址" goes out and the simulator's answer comes back.
    QTest::mouseClick(window.ui->cmdReadAdd, Qt::LeftButton);
    QCOMPARE(window.ui->txtCurrentAddr->text(), QStringLiteral("2"));
    QVERIFY(messages.shown.isEmpty());
    window.close();
}

QTEST_MAIN(TstStartupPty)
#include "tst_startuppty.moc"
