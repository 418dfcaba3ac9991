// What a new user does, end to end, with the program's own window, port and
// wait against the logger simulator on a pseudo-terminal: read the live
// values once and in a cycle, download the records, process them and
// export the workbook, which an independent reader then opens.
#include "FileBytes.h"
#include "RecordedMessages.h"
#include "SimProcess.h"
#include "XlsReadBack.h"

#include "gui/form/MainForm.h"
#include "gui/window/MainWindow.h"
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

// The data rows of a workbook (row 3 on), each as its cells from column 1,
// keyed by the time cell.
QMap<QString, QStringList> dataRows(const XlsContent &book)
{
    QMap<QString, QStringList> rows;
    for (auto it = book.cells.begin(); it != book.cells.end(); ++it) {
        const auto [row, column] = it.key();
        if (row < 3 || column != 1)
            continue;
        QStringList cells;
        for (int c = 1; book.cells.contains({row, c}); ++c)
            cells.append(book.cells.value({row, c}));
        rows.insert(it.value(), cells);
    }
    return rows;
}

// The workbook the last message names.
XlsContent exported(const RecordedMessages &messages)
{
    const QString prefix = QStringLiteral("EXCEL数据表已成功生成，文件所在位置为");
    const QString text = messages.lastText();
    if (!text.startsWith(prefix))
        return {};
    return readXls(QDir::fromNativeSeparators(text.mid(prefix.size()).section(u'\n', 0, 0)));
}

} // namespace

class TstEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void liveThenDownloadThenExport();
    void lostPageThenReadAgain();

private:
    // The simulator with these arguments, and the window started on it, with
    // V values per record.
    void startWindow(const QStringList &simArgs, const QByteArray &valuesPerRecord);

    std::unique_ptr<SimProcess> m_sim;
    RecordedMessages m_messages;
    std::unique_ptr<MainWindow> m_window; // goes before the simulator
};

void TstEndToEnd::init()
{
    if (SimProcess::program().isEmpty())
        QSKIP("TQ_SIM names no simulator");
    m_window.reset();
    m_sim.reset();
    m_messages.shown.clear();
}

void TstEndToEnd::startWindow(const QStringList &simArgs, const QByteArray &valuesPerRecord)
{
    m_sim = std::make_unique<SimProcess>(simArgs);
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
    const QDir folder(m_sim->folder());
    QVERIFY(writeFileBytes(folder.filePath("comm.set"), "1,9600\r\n"));
    QVERIFY(writeFileBytes(folder.filePath("ModSet.set"), "1,2," + valuesPerRecord + ",1\r\n"));
    QVERIFY(writeFileBytes(folder.filePath("login.set"), QByteArray()));
    MainWindowServices services;
    services.folder = m_sim->folder();
    services.messages = &m_messages;
    services.now = [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 5, 30)); };
    m_window = std::make_unique<MainWindow>(services);
    QString cause;
    QVERIFY2(m_window->load(&cause), qPrintable(cause));
}

void TstEndToEnd::liveThenDownloadThenExport()
{
    startWindow({"--records", QString::number(kRecords), "--interval", "0", "--seed", "3",
                 "--clock", "2015-07-30 08:44:24"},
                "10");
    QVERIFY(m_window);
    const QDir folder(m_sim->folder());
    Ui::frmMain *ui = m_window->ui;
    MainForm &form = *m_window;

    // "单次": the five panels, one temperature below zero, channel 5 without
    // a sensor.
    ui->comDoOnce->click();
    // Start-up put V = 10 from ModSet.set into the count box.
    QCOMPARE(ui->txtCommand->text(), QStringLiteral("02 03 00 00 00 0A C5 FE "));
    QCOMPARE(ui->lblCounter->text(), QStringLiteral("1"));
    const QRegularExpression picture(QStringLiteral(R"(^-?\d? \d\d\.\d\d$)"));
    for (int k = 0; k < 8; ++k)
        QVERIFY2(picture.match(form.txtValue1[k]->text()).hasMatch(),
                 qPrintable(form.txtValue1[k]->text()));
    QVERIFY(form.txtValue1[4]->text().startsWith(u'-'));
    QCOMPARE(form.txtValue1[8]->text(), QStringLiteral("--.--"));
    QCOMPARE(form.txtValue1[9]->text(), QStringLiteral("--.--"));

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
        // Ten values a record, the last one's too, though unwritten memory
        // (FF) follows it; "--" where there is no reading, an empty cell.
        QCOMPARE(fields.size(), 10);
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i] == QStringLiteral("--"))
                QVERIFY(!book.cells.contains({j + 2, i + 2}));
            else
                QCOMPARE(book.cells.value({j + 2, i + 2}).toDouble(), fields[i].toDouble());
        }
        QVERIFY(!book.cells.contains({j + 2, 12}));
    }
    QCOMPARE(book.cells.value({kRecords + 3, 1}), QString());
}

// A page is lost on the line (the simulator drops the first page request
// and both of its retries). The records it cuts are named, and are in no row
// of the workbook; no row holds a record the simulator does not hold. Read
// again with "单页", the page takes its place, and processing and the
// workbook are those of a download that lost nothing.
void TstEndToEnd::lostPageThenReadAgain()
{
    startWindow({"--records", "20", "--interval", "0", "--seed", "5", "--clock",
                 "2015-07-30 08:44:24", "--fault", "silent", "--fault-function", "4",
                 "--fault-every", "1", "--fault-limit", "3"},
                "9");
    QVERIFY(m_window);
    Ui::frmMain *ui = m_window->ui;

    ui->cmdPoint->click();
    QCOMPARE(ui->txtRecPages->text(), QStringLiteral("3"));
    ui->CmdReadByPage->click();
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY2(m_messages.lastText().contains(QStringLiteral("第 1 页")) &&
                 m_messages.lastText().contains(QStringLiteral("第 1～8 条")),
             qPrintable(m_messages.lastText()));
    const QString gapped = ui->txtReceive->toPlainText();
    QVERIFY(gapped.startsWith(QStringLiteral(" [GAP:0+200] ")));
    ui->cmdDoWithData->click();
    QVERIFY2(m_messages.lastText().contains(QStringLiteral("1 处没有读到")),
             qPrintable(m_messages.lastText()));
    const XlsContent cut = exported(m_messages);
    QVERIFY2(cut.ok, qPrintable(cut.error));

    ui->txtRecCount->setText(QStringLiteral("1"));
    ui->Command2->click(); // 单页
    QCOMPARE(m_messages.shown.size(), 2);
    const QString mended = ui->txtReceive->toPlainText();
    ui->cmdDoWithData->click();
    const QString mendedLines = ui->txtHaveDone->toPlainText();
    const XlsContent whole = exported(m_messages);
    QVERIFY2(whole.ok, qPrintable(whole.error));

    // What the simulator holds: the same pages once more, now that the line
    // loses nothing.
    ui->CmdReadByPage->click();
    QCOMPARE(m_messages.shown.size(), 3);
    const QString memory = ui->txtReceive->toPlainText();
    QCOMPARE(memory.size(), 3 * 600);
    QCOMPARE(mended, memory);
    ui->cmdDoWithData->click();
    QCOMPARE(ui->txtHaveDone->toPlainText(), mendedLines);
    const XlsContent truth = exported(m_messages);
    QVERIFY2(truth.ok, qPrintable(truth.error));

    const QMap<QString, QStringList> truthRows = dataRows(truth);
    QCOMPARE(truthRows.size(), 20);
    QCOMPARE(dataRows(whole), truthRows);
    // Before the page was read again: records 9-20, each as the simulator
    // holds it, and nothing else.
    const QMap<QString, QStringList> cutRows = dataRows(cut);
    QCOMPARE(cutRows.size(), 12);
    const QStringList times = truthRows.keys();
    for (auto it = cutRows.begin(); it != cutRows.end(); ++it) {
        QVERIFY2(truthRows.value(it.key()) == it.value(), qPrintable(it.key()));
        const qsizetype record = times.indexOf(it.key()) + 1;
        QVERIFY2(record >= 9, qPrintable(it.key()));
    }
}

QTEST_MAIN(TstEndToEnd)
#include "tst_endtoend.moc"
