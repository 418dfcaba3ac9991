// The curves of the records the logger simulator holds as scripts/run.sh
// starts it (120 records a minute apart, channel 5 without a sensor),
// downloaded page by page through the program's own window, port and wait.
// With TQ_SCREENSHOTS set, the window is saved there as curves.png.
#include "FileBytes.h"
#include "RecordedMessages.h"
#include "SimProcess.h"

#include "gui/charts/CurveDisplay.h"
#include "gui/charts/CurveWindow.h"
#include "gui/window/MainWindow.h"
#include "ui_frmMain.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace tq;

namespace {
constexpr int kRecords = 120;
} // namespace

class TstCurveSim : public QObject
{
    Q_OBJECT
private slots:
    void simulatorRecords();
};

void TstCurveSim::simulatorRecords()
{
    if (SimProcess::program().isEmpty())
        QSKIP("TQ_SIM names no simulator");
    SimProcess sim({"--records", QString::number(kRecords), "--interval", "60", "--seed", "11",
                    "--clock", "2025-07-30 14:00:00"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const QDir folder(sim.folder());
    QVERIFY(writeFileBytes(folder.filePath("comm.set"), "1,9600\r\n"));
    QVERIFY(writeFileBytes(folder.filePath("ModSet.set"), "1,2,10,1\r\n"));
    QVERIFY(writeFileBytes(folder.filePath("login.set"), QByteArray()));
    RecordedMessages messages;
    MainWindowServices services;
    services.folder = sim.folder();
    services.messages = &messages;
    auto window = std::make_unique<MainWindow>(services);
    QString cause;
    QVERIFY2(window->load(&cause), qPrintable(cause));
    Ui::frmMain *ui = window->ui;

    ui->cmdPoint->click();
    QCOMPARE(ui->txtRecord->text(), QString::number(kRecords));
    ui->CmdReadByPage->click();
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
    ui->cmdShowCurves->click();
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
    CurveWindow *w = window->curves().window();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));

    QCOMPARE(w->curves().records(), kRecords);
    QCOMPARE(w->curves().series.size(), 10);
    for (int s = 0; s < 10; ++s) {
        int points = 0;
        for (QLineSeries *piece : w->pieces(s))
            points += int(piece->count());
        // Channel 5 has no sensor: the logger stores FFFF for it.
        QCOMPARE(points, s < 8 ? kRecords : 0);
        QCOMPARE(w->pieces(s).size(), 1);
    }
    for (int r = 1; r < kRecords; ++r)
        QCOMPARE(w->curves().times.at(r - 1).secsTo(w->curves().times.at(r)), qint64(60));
    QTableWidget *table = w->statisticsTable();
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(table->item(0, 1)->text(), QString::number(kRecords));
    QCOMPARE(table->item(9, 1)->text(), QStringLiteral("0"));

    const QString shots = qEnvironmentVariable("TQ_SCREENSHOTS");
    if (!shots.isEmpty()) {
        // Limits an operator might set: channel 2 runs warm, channel 3 is a
        // freezer.
        w->findChild<QLineEdit *>(QStringLiteral("txtTemperatureLower"))->setText("0");
        w->findChild<QLineEdit *>(QStringLiteral("txtTemperatureUpper"))->setText("25");
        w->resize(1100, 800);
        QApplication::processEvents();
        w->hoverAt(w->view()->mapFromScene(w->chart()->mapToScene(w->chart()->mapToPosition(
            w->pieces(2).constFirst()->at(75), w->pieces(2).constFirst()))));
        QDir().mkpath(shots);
        QVERIFY(w->grab().save(QDir(shots).filePath(QStringLiteral("curves.png"))));
    }
    window.reset(); // before the simulator
}

QTEST_MAIN(TstCurveSim)
#include "tst_curvesim.moc"
