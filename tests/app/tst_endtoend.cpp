// What a new user does, end to end, with the program's own window, port and
// wait against the logger simulator on a pseudo-terminal: read the live
// values once and in a cycle, download the records, process them and
// export the workbook, which an independent reader then opens.
#include "RecordedMessages.h"
#include "SimProcess.h"
#include "XlsReadBack.h"

#include "mainwindow/MainForm.h"
#include "mainwindow/MainWindow.h"
#include "ui_frmMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace tq;

namespace {

constexpr int kRecords = 12;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TstEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void liveThenDownloadThenExport();

private:
    std::unique_ptr<SimProcess> m_sim;
    RecordedMessages m_messages;
    std::unique_ptr<MainWindow> m_window; // goes before the simulator
};

void TstEndToEnd::init()
{
    if (SimProcess::program().isEmpty())
        QSKIP("TQ_SIM names no simulator");
}

void TstEndToEnd::liveThenDownloadThenExport()
{
    m_sim = std::make_unique<SimProcess>(QStringList{"--records", QString::number(kRecords),
                                                     "--interval", "0", "--seed", "3", "--clock",
                                                     "2015-07-30 08:44:24"});
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
    const QDir folder(m_sim->folder());
    QVERIFY(writeFile(folder.filePath("comm.set"), "1,9600\r\n"));
    QVERIFY(writeFile(folder.filePath("ModSet.set"), "1,2,10,1\r\n"));
    QVERIFY(writeFile(folder.filePath("login.set"), QByteArray()));
    MainWindowServices services;
    services.folder = m_sim->folder();
    services.messages = &m_messages;
    services.now = [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 5, 30)); };
    m_window = std::make_unique<MainWindow>(services);
    QString cause;
    QVERIFY2(m_window->load(&cause), qPrintable(cause));
    Ui::frmMain *ui = m_window->ui;
    MainForm &form = *m_window;

    // "单次": the five panels, one temperature below zero, channel 5 without
    // a sensor.
    ui->comDoOnce->click();
    // Start-up put V = 10 from ModSet.set into the count box.
    QCOMPARE(ui->txtCommand->text(), QStringLiteral("02 03 00 00 00 0A C5 FE "));
    QCOMPARE(ui->lblCounter->text(), QStringLiteral("1"));
    const QRegularExpression picture(QStringLiteral(R"(^-?\d? \d\d\.\d\d$)"));
    for (int k = 0; k < 10; ++k)
        QVERIFY2(picture.match(form.txtValue1[k]->text()).hasMatch(),
                 qPrintable(form.txtValue1[k]->text()));
    QVERIFY(form.txtValue1[4]->text().startsWith(u'-'));
    QCOMPARE(form.txtValue1[8]->text(), QStringLiteral(" 00.00"));
    QCOMPARE(form.txtValue1[9]->text(), QStringLiteral(" 00.00"));

    // "循环" every 300 ms, then "停止".
    form.txtTimerSet0->setText(QStringLiteral("300"));
    ui->cmdOneM->click();
    QCOMPARE(ui->lblCounter->text(), QStringLiteral("0"));
    QTRY_VERIFY_WITH_TIMEOUT(ui->lblCounter->text().toInt() >= 3, 5000);
    ui->cmdStopOnce->click();
    QCOMPARE(ui->lblCounter->text(), QStringLiteral("0"));
    QTest::qWait(400);
    QCOMPARE(ui->lblCounter->text(), QStringLiteral("0"));

    // "读记录信息", then every page the pointer asks for.
    ui->cmdPoint->click();
    QCOMPARE(ui->txtRecord->text(), QString::number(kRecords));
    QCOMPARE(ui->txtRecPoint->text(), QString::number(kRecords * 28));
    QCOMPARE(ui->txtRecPages->text(), QStringLiteral("2"));
    ui->CmdReadByPage->click();
    QCOMPARE(ui->txtReceive->toPlainText().size(), 2 * 600);
    QCOMPARE(ui->txtReceive->toPlainText().count(QStringLiteral("5B 5D ")), kRecords);

    // "处理数据" and "处理并导出EXCEL" give the same lines.
    ui->Command3->click();
    const QString processed = ui->txtHaveDone->toPlainText();
    QCOMPARE(processed.count(u'@'), kRecords);
    QVERIFY(m_messages.shown.isEmpty());
    ui->cmdDoWithData->click();
    QCOMPARE(ui->txtHaveDone->toPlainText(), processed);
    QCOMPARE(m_messages.shown.size(), 1);
    const QString path = folder.filePath(QStringLiteral("data/12-16-9-5.xls"));
    QCOMPARE(m_messages.shown[0].text, QStringLiteral("EXCEL数据表已成功生成，文件所在位置为") +
                                           QDir::toNativeSeparators(path));

    // The workbook, read by python3-xlrd, holds the lines of the window.
    const XlsContent book = readXls(path);
    QVERIFY2(book.ok, qPrintable(book.error));
    QVERIFY(book.allText);
    QCOMPARE(book.cells.value({1, 1}), QStringLiteral("温湿度数据在线记录系统表"));
    QCOMPARE(book.cells.value({2, 1}), QStringLiteral("日期"));
    QCOMPARE(book.cells.value({2, 11}), QStringLiteral("5#湿度"));
    const QStringList lines = processed.split(QStringLiteral("\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), kRecords);
    for (int j = 1; j <= kRecords; ++j) {
        // "2015年07月30日08时44分24秒 25.30 ... @j"
        QStringList fields = lines[j - 1].trimmed().split(u' ');
        QCOMPARE(fields.takeLast(), QStringLiteral("@%1").arg(j));
        QCOMPARE(book.cells.value({j + 2, 1}), fields.takeFirst() + u' ');
        // Ten values a record; the last piece runs on into unwritten memory
        // (FF FF, -00.01) up to V + 1 values.
        QCOMPARE(fields.size(), j < kRecords ? 10 : 11);
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(book.cells.value({j + 2, i + 2}).toDouble(), fields[i].toDouble());
    }
    QCOMPARE(book.cells.value({kRecords + 3, 1}), QString());
}

QTEST_MAIN(TstEndToEnd)
#include "tst_endtoend.moc"
