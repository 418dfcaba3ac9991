// The downloads of the record memory on the real window, against the fake
// logger on a virtual clock: the buttons that start them and the boxes they
// fill, the step timer, "停止", one download at a time, commands and closing
// the port or the window in the middle of one, and what the operator is told
// in the window. What the downloads read and tell is tested on the core.
#include "Clicks.h"
#include "DownloadFixture.h"
#include "HexBytes.h"
#include "TestRig.h"

#include "core/link/Hex.h"
#include "core/records/RecordText.h"
#include "gui/form/BoxText.h"
#include "gui/records/RecordDownloads.h"
#include "ui_frmMain.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace tq;
using namespace downloadfixture;
using Fault = FakeLogger::Fault;

namespace {

// The real window, with the start-up tick of the step timer already past (it
// finds the count 0 and stops the timer), and a record memory whose every
// byte tells its address, with four records at the start.
struct Rig : TestRig {
    explicit Rig(bool openPort = true) : TestRig(openPort)
    {
        fillMemory(logger);
        window->records().timerTick();
    }
    Ui::frmMain *ui() { return form().ui; }
    QPushButton *button(const QString &name) { return form().findChild<QPushButton *>(name); }
    // One tick of the step timer, through the timer's own signal.
    void tick()
    {
        QMetaObject::invokeMethod(&window->records().stepTimer(), "timeout", Qt::DirectConnection);
    }
    QString text(int address, int bytes) const { return memoryText(logger, address, bytes); }
    QList<int> addresses() const { return downloadfixture::addresses(logger); }
    QList<QByteArray> fileLines(const QString &name) const { return linesOf(readFile(name)); }
    bool panelShown() { return !ui()->PicCounter->isHidden(); }
};

} // namespace

class TstDownloads : public QObject
{
    Q_OBJECT
private slots:
    // the buttons and the boxes
    void readAllPages();
    void onePage();
    void startupTick();
    void recordDownloadOnTimer();
    void startupTickStartsNothing();
    void portClosed_data();
    void portClosed();
    void oneDownloadAtATime();
    void recordDownloadExclusive();
    void boxAppend_data();
    void boxAppend();
    void shownDataBoxDuringPages();
    void closeDuringPageLoop();
    void closeDuringRecordDownload();
    // trust on a bad line
    void lostPageNeverMakesARecord();
    void fastRead_data();
    void fastRead();
    void commandsRunBetweenPages();
    void closingThePortWaitsForThePage();
    void noExportOfHalfADownload();
};

// ---------------------------------------------------------------- buttons

void TstDownloads::readAllPages()
{
    Rig rig;
    auto *ui = rig.ui();
    rig.logger.holding[0x26] = 4; // what the logger reports does not matter
    ui->txtRecord->setText(QStringLiteral("4"));
    ui->txtRecPoint->setText(QStringLiteral("112"));
    ui->txtRecPages->setText(QStringLiteral("1"));
    ui->txtReceive->setPlainText(QStringLiteral("old"));
    ui->txtHaveDone->setPlainText(QStringLiteral("old"));
    bool panelDuring = true;
    rig.waiter.onWait = [&](qint64, qint32) { panelDuring = panelDuring && rig.panelShown(); };
    const qint64 start = rig.waiter.nowMs();

    click(ui->cmdReadAllpage);
    QList<int> expected;
    for (int i = 0; i < 327; ++i)
        expected.append(i * 200);
    QCOMPARE(rig.addresses(), expected);
    QCOMPARE(rig.logger.frames().last(), hex("02 04 FE B0 00 64 C1 DD")); // 65200
    QCOMPARE(ui->txtRecord->text(), QStringLiteral("1638"));
    QCOMPARE(ui->txtRecPoint->text(), QStringLiteral("65520"));
    QCOMPARE(ui->txtRecPages->text(), QStringLiteral("327"));
    QCOMPARE(ui->lblCountIC->text(), QStringLiteral("326"));
    QCOMPARE(ui->txtReceive->toPlainText(), rig.text(0, 65400)); // starts with a blank
    QVERIFY(ui->txtHaveDone->toPlainText().isEmpty());
    QCOMPARE(rig.fileLines(QStringLiteral("page.txt")).size(), 327);
    QCOMPARE(rig.fileLines(QStringLiteral("page.txt")).last(), pageLine(rig.text(65200, 200)));
    // A read of 500 ms and a pause of 600 ms per page.
    QCOMPARE(rig.waiter.nowMs() - start, 327 * 1100);
    QVERIFY(panelDuring);
    QVERIFY(!rig.panelShown());
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstDownloads::onePage()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecord->setText(QStringLiteral("10"));
    ui->txtRecCount->setText(QStringLiteral("3"));
    ui->txtReceive->setPlainText(QStringLiteral(" AA "));

    click(ui->Command2);
    QCOMPARE(rig.logger.frames(), QList<QByteArray>{hex("02 04 01 90 00 64 F0 03")}); // 400
    QCOMPARE(ui->lblSearchAdd->text(), QStringLiteral("400"));
    QCOMPARE(ui->lblCountIC->text(), QStringLiteral("3"));
    QCOMPARE(ui->txtRecCount->text(), QStringLiteral("4"));
    // txtState shows the data text, not the reply's echo.
    QCOMPARE(ui->txtState->toPlainText(), rig.text(400, 200));
    QCOMPARE(ui->txtReceive->toPlainText(), QStringLiteral("AA") + rig.text(400, 200));
    QCOMPARE(rig.fileLines(QStringLiteral("page.txt")),
             QList<QByteArray>{pageLine(rig.text(400, 200))});
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstDownloads::startupTick()
{
    TestRig rig;
    QVERIFY(rig.window->records().stepTimer().isActive());
    QCOMPARE(rig.window->records().stepTimer().interval(), 300);
    QMetaObject::invokeMethod(&rig.window->records().stepTimer(), "timeout", Qt::DirectConnection);
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QVERIFY(rig.logger.sent.isEmpty());
    QVERIFY(!QFile::exists(rig.file(QStringLiteral("data.txt"))));
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstDownloads::recordDownloadOnTimer()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecord->setText(QStringLiteral("3"));
    ui->txtReceive->setPlainText(QStringLiteral("old"));
    ui->txtHaveDone->setPlainText(QStringLiteral("old"));

    click(ui->cmdRedall);
    QVERIFY(rig.window->records().stepTimer().isActive());
    QCOMPARE(rig.window->records().stepTimer().interval(), 500);
    QVERIFY(rig.panelShown());
    QVERIFY(ui->txtReceive->toPlainText().isEmpty());
    QVERIFY(ui->txtHaveDone->toPlainText().isEmpty());
    QVERIFY(rig.logger.sent.isEmpty()); // the first step follows one interval later

    const QList<QByteArray> frames{hex("02 04 00 00 00 0E 71 FD"), hex("02 04 00 1C 00 0E B0 3B"),
                                   hex("02 04 00 38 00 0E F0 30")};
    for (int n = 1; n <= 3; ++n) {
        rig.tick();
        QCOMPARE(rig.logger.frames().size(), n);
        QCOMPARE(rig.logger.frames().last(), frames[n - 1]);
        QCOMPARE(ui->lblCountIC->text(), QString::number(n));
        QCOMPARE(ui->lblSearchAdd->text(), QString::number((n - 1) * 28));
        QCOMPARE(ui->txtRecCount->text(), QString::number(n + 1));
        QVERIFY(rig.window->records().stepTimer().isActive());
        QVERIFY(rig.panelShown());
    }
    QCOMPARE(rig.waiter.waits, (QList<qint32>{300, 300, 300}));
    QCOMPARE(ui->txtHaveDone->toPlainText(), line(1) + u'\n' + line(2) + u'\n' + line(3) + u'\n');
    // The first record's blank is trimmed away by the second step.
    QCOMPARE(ui->txtReceive->toPlainText(),
             replyEcho(record(1)).mid(1) + replyEcho(record(2)) + replyEcho(record(3)));
    QCOMPARE(ui->txtState->toPlainText(), replyEcho(record(3)));

    rig.tick(); // the number passed the count
    QCOMPARE(rig.logger.frames().size(), 3);
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QVERIFY(!rig.panelShown());
    QCOMPARE(ui->txtRecCount->text(), QStringLiteral("4"));
    QCOMPARE(rig.fileLines(QStringLiteral("page.txt")).size(), 3);
    QVERIFY(rig.messages.shown.isEmpty());

    // Pressed again without lowering the number, it stops at the first tick.
    click(ui->cmdRedall);
    rig.tick();
    QCOMPARE(rig.logger.frames().size(), 3);
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QVERIFY(rig.messages.shown.isEmpty());
}

// ---------------------------------------------------------------- reports

void TstDownloads::portClosed_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("读取所有记录") << "cmdReadAllpage";
    QTest::newRow("按页读取所有记录") << "CmdReadByPage";
    QTest::newRow("单页") << "Command2";
    QTest::newRow("单条") << "cmdReadOneRec";
    QTest::newRow("按条读取所有记录") << "cmdRedall";
}

void TstDownloads::portClosed()
{
    QFETCH(QString, button);
    Rig rig(false);
    auto *ui = rig.ui();
    const QStringList boxes{"10", "560", "3", "2"};
    ui->txtRecord->setText(boxes[0]);
    ui->txtRecPoint->setText(boxes[1]);
    ui->txtRecPages->setText(boxes[2]);
    ui->txtRecCount->setText(boxes[3]);
    ui->txtReceive->setPlainText(QStringLiteral("old"));
    ui->txtHaveDone->setPlainText(QStringLiteral("old"));
    ui->lblCountIC->setText(QStringLiteral("old"));

    click(rig.button(button));
    QCOMPARE(rig.messages.shown.size(), 1);
    QCOMPARE(rig.messages.shown.first().title, title::kSystemPrompt);
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("串口没有打开")),
             qPrintable(rig.messages.lastText()));
    QVERIFY(rig.waiter.waits.isEmpty()); // no run through empty reads
    QCOMPARE((QStringList{ui->txtRecord->text(), ui->txtRecPoint->text(), ui->txtRecPages->text(),
                          ui->txtRecCount->text()}),
             boxes);
    QCOMPARE(ui->txtReceive->toPlainText(), QStringLiteral("old"));
    QCOMPARE(ui->txtHaveDone->toPlainText(), QStringLiteral("old"));
    QCOMPARE(ui->lblCountIC->text(), QStringLiteral("old"));
    QVERIFY(!rig.panelShown());
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QVERIFY(!QFile::exists(rig.file(QStringLiteral("page.txt"))));
    QVERIFY(!QFile::exists(rig.file(QStringLiteral("data.txt"))));
}

// The start-up tick of the step timer only stops the timer: a record count filled in
// before it comes (读记录信息 clicked at once, or a busy machine that delays
// the tick) never starts 按条读取所有记录 by itself.
void TstDownloads::startupTickStartsNothing()
{
    TestRig rig;
    for (int n = 1; n <= 4; ++n)
        rig.logger.storeRecord(n, record(n));
    auto *ui = rig.form().ui;
    ui->txtRecord->setText(QStringLiteral("4"));
    QVERIFY(rig.window->records().stepTimer().isActive());
    QMetaObject::invokeMethod(&rig.window->records().stepTimer(), "timeout", Qt::DirectConnection);
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QVERIFY(rig.logger.sent.isEmpty());
    QVERIFY(ui->txtReceive->toPlainText().isEmpty());
    QVERIFY(ui->txtHaveDone->toPlainText().isEmpty());
    QVERIFY(rig.messages.shown.isEmpty());
}

// While a page loop runs, no other download starts; "停止" still works.
void TstDownloads::oneDownloadAtATime()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecPages->setText(QStringLiteral("10"));
    ui->txtRecord->setText(QStringLiteral("10"));
    const QStringList others{"cmdReadAllpage", "CmdReadByPage", "cmdRedall", "Command2",
                             "cmdReadOneRec"};
    rig.waiter.onWait = [&](qint64, qint32 ms) {
        const qsizetype sent = rig.logger.sent.size();
        if (sent == 2 && ms == 500) { // reading page 1
            for (const QString &name : others)
                click(rig.button(name));
        } else if (sent == 3 && ms == 600) { // the pause after page 2
            for (const QString &name : others)
                click(rig.button(name));
            click(ui->cmdStopGet);
        }
    };
    click(ui->CmdReadByPage);
    QCOMPARE(rig.addresses(), (QList<int>{0, 200, 400}));
    QCOMPARE(ui->lblCountIC->text(), QStringLiteral("3"));
    QCOMPARE(ui->txtReceive->toPlainText(), rig.text(0, 600));
    QCOMPARE(ui->txtRecPages->text(), QStringLiteral("10")); // not rewritten by 读取所有记录
    QCOMPARE(ui->txtRecCount->text(), QStringLiteral("1"));
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QVERIFY(!rig.panelShown());
    // Each refused at once, and then the end, which names the pages not read.
    QCOMPARE(rig.messages.shown.size(), 2 * others.size() + 1);
    for (qsizetype i = 0; i < 2 * others.size(); ++i)
        QVERIFY2(rig.messages.shown[i].text.contains(QStringLiteral("正在")),
                 qPrintable(rig.messages.shown[i].text));
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("第 4～10 页")),
             qPrintable(rig.messages.lastText()));

    // Once it has ended, the next one starts.
    rig.waiter.onWait = nullptr;
    ui->txtRecPages->setText(QStringLiteral("1"));
    click(ui->CmdReadByPage);
    QCOMPARE(rig.addresses().size(), 4);
    QCOMPARE(rig.messages.shown.size(), 2 * others.size() + 1);
}

// While the timed download runs: no page loop and no second timed download;
// "单条" between ticks is a step of its own, inside a step's wait it runs
// right after that step; "停止" in a step's wait ends the download after it.
void TstDownloads::recordDownloadExclusive()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecord->setText(QStringLiteral("4"));
    ui->txtRecPages->setText(QStringLiteral("3"));
    click(ui->cmdRedall);
    rig.tick();

    for (const char *name : {"cmdReadAllpage", "CmdReadByPage", "cmdRedall", "Command2"})
        click(rig.button(QLatin1String(name)));
    QCOMPARE(rig.messages.shown.size(), 4);
    QCOMPARE(rig.addresses(), QList<int>{0});
    QVERIFY(rig.window->records().stepTimer().isActive());

    click(ui->cmdReadOneRec); // record 2, by hand
    QCOMPARE(rig.addresses(), (QList<int>{0, 28}));
    QCOMPARE(rig.messages.shown.size(), 4);

    bool clicked = false;
    rig.waiter.onWait = [&](qint64, qint32) {
        if (clicked)
            return;
        clicked = true;
        click(ui->cmdReadOneRec); // waits for the step
        rig.tick();               // skipped
        click(ui->cmdStopGet);
        QCOMPARE(rig.addresses(), (QList<int>{0, 28, 56}));
    };
    rig.tick(); // record 3, then record 4 by hand
    QCOMPARE(rig.addresses(), (QList<int>{0, 28, 56, 84}));
    QCOMPARE(ui->txtRecCount->text(), QStringLiteral("5"));
    QCOMPARE(ui->txtHaveDone->toPlainText(),
             line(1) + u'\n' + line(2) + u'\n' + line(3) + u'\n' + line(4) + u'\n');
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QVERIFY(!rig.panelShown());
    QCOMPARE(rig.window->records().running(), RecordDownloads::Download::None);
    QCOMPARE(rig.messages.shown.size(), 4);

    // A page loop may start now.
    rig.waiter.onWait = nullptr;
    click(ui->CmdReadByPage);
    QCOMPARE(rig.addresses().size(), 7);
    QCOMPARE(rig.messages.shown.size(), 4);
}

void TstDownloads::boxAppend_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QString>("after");

    // clang-format off
    QTest::newRow("append to empty") << "" << " 5B 5D" << false << " 5B 5D";
    QTest::newRow("append keeps blanks") << " 5B " << " 5D" << false << " 5B  5D";
    QTest::newRow("append lines") << "L1\n" << "L2\n" << false << "L1\nL2\n";
    QTest::newRow("append nothing") << " 5B " << "" << false << " 5B ";
    QTest::newRow("trim empty") << "" << " 5B" << true << " 5B";
    QTest::newRow("trim the leading blank") << " 5B 5D" << " 15" << true << "5B 5D 15";
    QTest::newRow("trim both ends") << "  5B  5D  " << " 01" << true << "5B  5D 01";
    QTest::newRow("only blanks") << "   " << " 01" << true << " 01";
    QTest::newRow("trim, nothing appended") << " 5B " << "" << true << "5B";
    QTest::newRow("only blanks are trimmed") << "\t5B\t" << " 01" << true << "\t5B\t 01";
    QTest::newRow("a line break is kept") << " 5B\n " << " 01" << true << "5B\n 01";
    // clang-format on

    // A box the size of a full download.
    QString big;
    for (int i = 0; i < 65400; ++i)
        big += QStringLiteral(" %1").arg(i % 256, 2, 16, QLatin1Char('0')).toUpper();
    QTest::newRow("full download, append") << big << " 5B" << false << big + " 5B";
    QTest::newRow("full download, trim") << big << " 5B" << true << big.mid(1) + " 5B";
}

void TstDownloads::boxAppend()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(bool, trim);
    QFETCH(QString, after);
    QPlainTextEdit box;
    box.setPlainText(before);
    if (trim)
        records::trimAndAppend(&box, text);
    else
        records::appendText(&box, text);
    QCOMPARE(box.toPlainText(), after);
}

// With the data box in view, pages come faster than its one growing
// paragraph can be laid out and painted each time: the text is whole at
// once, the box is painted far less often than a page comes, and once the
// pages pause its layout covers all of the text.
void TstDownloads::shownDataBoxDuringPages()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->SSTab1->setCurrentWidget(ui->tabRecords);
    ui->SSTab2->setCurrentWidget(ui->tabReceive);
    rig.window->resize(1080, 690);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    ui->txtRecPages->setText(QStringLiteral("60"));
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    ui->txtReceive->viewport()->installEventFilter(&paints);

    click(ui->CmdReadByPage);
    QCOMPARE(ui->txtReceive->toPlainText(), rig.text(0, 60 * 200));
    QCOMPARE(ui->txtReceive->document()->blockCount(), 1);
    QVERIFY2(paints.count < 20, qPrintable(QString::number(paints.count)));
    const QTextLayout *layout = ui->txtReceive->document()->firstBlock().layout();
    QTRY_VERIFY(layout->lineCount() > 0 &&
                layout->lineAt(layout->lineCount() - 1).textStart() +
                        layout->lineAt(layout->lineCount() - 1).textLength() ==
                    60 * 200 * 3);
}

void TstDownloads::closeDuringPageLoop()
{
    Rig rig;
    rig.window->show();
    rig.writeFile(QStringLiteral("page.txt"), "\"earlier\"\r\n");
    rig.waiter.onWait = [&](qint64, qint32 ms) {
        if (rig.logger.sent.size() == 4 && ms == 500)
            rig.window->close();
    };
    click(rig.ui()->cmdReadAllpage);

    // The loop ended inside page 3's wait: nothing was sent after it.
    QCOMPARE(rig.addresses(), (QList<int>{0, 200, 400, 600}));
    QVERIFY(rig.waiter.stopped());
    QVERIFY(rig.messages.shown.isEmpty());
    const QByteArray file = rig.readFile(QStringLiteral("page.txt"));
    QVERIFY(file.startsWith("\"earlier\"\r\n"));
    QVERIFY2(wholeLines(file.mid(11)), file.right(80).constData());
    QCOMPARE(rig.fileLines(QStringLiteral("page.txt")).size(), 1 + 4);

    // The close that was put off while the handler ran now goes through.
    QTRY_VERIFY(!rig.window->isVisible());
    QVERIFY(!rig.logger.isOpen());
    QCOMPARE(rig.window->records().running(), RecordDownloads::Download::None);
}

void TstDownloads::closeDuringRecordDownload()
{
    Rig rig;
    rig.window->show();
    rig.ui()->txtRecord->setText(QStringLiteral("4"));
    click(rig.ui()->cmdRedall);
    rig.tick();
    rig.tick();
    const QByteArray before = rig.readFile(QStringLiteral("data.txt"));
    rig.waiter.onWait = [&](qint64, qint32) { rig.window->close(); };
    rig.tick();

    QVERIFY(!rig.window->records().stepTimer().isActive());
    QCOMPARE(rig.logger.frames().size(), 3);
    QVERIFY(rig.messages.shown.isEmpty());
    // The step that was cut short wrote no snapshot; the earlier ones are whole.
    QCOMPARE(rig.readFile(QStringLiteral("data.txt")), before);
    QVERIFY(before.endsWith(line(2).toUtf8() + "\r\n\"\r\n"));
    QVERIFY(wholeLines(rig.readFile(QStringLiteral("page.txt"))));
    QTRY_VERIFY(!rig.window->isVisible());
    QVERIFY(!rig.logger.isOpen());
    rig.tick();
    QCOMPARE(rig.logger.frames().size(), 3);
}

// ---------------------------------------------------------------- trust

// The seconds of every line of txtHaveDone: record n was taken at 24 + n s.
QList<int> secondsShown(Ui::frmMain *ui)
{
    QList<int> out;
    static const QRegularExpression seconds(QStringLiteral("分(\\d\\d)秒"));
    for (const QString &l : ui->txtHaveDone->toPlainText().split(u'\n', Qt::SkipEmptyParts)) {
        const auto m = seconds.match(l);
        out.append(m.hasMatch() ? m.captured(1).toInt() : -1);
    }
    return out;
}

// Page 2 of three is lost. Its records are left out of processing, and the
// bytes on either side of it are never joined into one; read again with
// "单页", the page takes its own place and processing gives what an
// undamaged download gives.
void TstDownloads::lostPageNeverMakesARecord()
{
    Rig rig;
    auto *ui = rig.ui();
    for (int n = 1; n <= 20; ++n)
        rig.logger.storeRecord(n, record(n));
    ui->txtRecord->setText(QStringLiteral("20"));
    ui->txtRecPages->setText(QStringLiteral("3"));
    rig.logger.script = {Fault::None, Fault::Silent, Fault::Silent, Fault::Silent};

    click(ui->CmdReadByPage);
    QCOMPARE(ui->txtReceive->toPlainText(),
             rig.text(0, 200) + records::gapText(200, 200) + rig.text(400, 200));
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("第 2 页")) &&
                 rig.messages.lastText().contains(QStringLiteral("第 8～15 条")),
             qPrintable(rig.messages.lastText()));

    click(ui->Command3); // 处理数据
    QList<int> kept;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20})
        kept.append(24 + n);
    QCOMPARE(secondsShown(ui), kept);
    // Told: one gap, and the one record it cuts (record 8's head; record
    // 15's tail has no marker) left out.
    QCOMPARE(rig.messages.shown.size(), 2);
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("1 处没有读到")) &&
                 rig.messages.lastText().contains(QStringLiteral("被它截断的 1 条记录已略去")),
             qPrintable(rig.messages.lastText()));

    ui->txtRecCount->setText(QStringLiteral("2"));
    click(ui->Command2); // 单页
    QCOMPARE(ui->txtReceive->toPlainText(), rig.text(0, 600));
    QCOMPARE(ui->txtRecCount->text(), QStringLiteral("3"));
    click(ui->Command3);
    QList<int> all;
    for (int n = 1; n <= 20; ++n)
        all.append(24 + n);
    QCOMPARE(secondsShown(ui), all);
    QCOMPARE(rig.messages.shown.size(), 2);
}

// Commands clicked while a page waits for its reply are neither lost nor
// sent into its exchange: they run between that page and the next, in click
// order.
void TstDownloads::commandsRunBetweenPages()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecPages->setText(QStringLiteral("3"));
    ui->txtRecInt->setText(QStringLiteral("30"));
    rig.logger.holding[0x27] = 560;
    bool clicked = false;
    rig.waiter.onWait = [&](qint64, qint32 ms) {
        if (clicked || ms != 500)
            return;
        clicked = true;
        rig.button(QStringLiteral("cmdSetRecInt"))->click(); // 设置记录时间间隔
        rig.button(QStringLiteral("cmdWriteREC"))->click();  // 清指针
        rig.button(QStringLiteral("cmdTimeRead"))->click();  // 读时钟
        QCOMPARE(rig.logger.sent.size(), 1);
    };
    click(ui->CmdReadByPage);
    QList<int> functions;
    for (const QByteArray &f : rig.logger.frames())
        functions.append(quint8(f.at(1)));
    QCOMPARE(functions, (QList<int>{4, 6, 16, 3, 4, 4}));
    QCOMPARE(rig.logger.holding.value(0x2D), quint16(30));
    QCOMPARE(rig.logger.holding.value(0x27), quint16(0));
    QCOMPARE(rig.addresses(), (QList<int>{0, 200, 400}));
    QCOMPARE(ui->txtReceive->toPlainText(), rig.text(0, 600));
    QVERIFY(rig.messages.shown.isEmpty());
}

// "关闭串口" while a page waits for its reply closes the port only once
// the page is in; the download then ends and says so.
void TstDownloads::closingThePortWaitsForThePage()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecPages->setText(QStringLiteral("3"));
    rig.waiter.onWait = [&](qint64, qint32 ms) {
        if (rig.logger.sent.size() == 1 && ms == 500)
            rig.button(QStringLiteral("CmdCloseCom"))->click();
        QVERIFY(rig.logger.isOpen() || ms != 500);
    };
    click(ui->CmdReadByPage);
    QVERIFY(!rig.logger.isOpen());
    QCOMPARE(rig.addresses(), QList<int>{0});
    QCOMPARE(ui->txtReceive->toPlainText(), rig.text(0, 200));
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("串口已关闭")) &&
                 rig.messages.lastText().contains(QStringLiteral("第 2～3 页")),
             qPrintable(rig.messages.lastText()));
}

// An export in the middle of a download would make a workbook of the pages
// read so far and call it done.
void TstDownloads::noExportOfHalfADownload()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecPages->setText(QStringLiteral("3"));
    rig.waiter.onWait = [&](qint64, qint32 ms) {
        if (rig.logger.sent.size() == 2 && ms == 600)
            rig.button(QStringLiteral("cmdDoWithData"))->click();
    };
    click(ui->CmdReadByPage);
    QCOMPARE(rig.addresses().size(), 3);
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("正在读取记录")),
             qPrintable(rig.messages.lastText()));
    QVERIFY(!QDir(rig.file(QStringLiteral("data"))).exists() ||
            QDir(rig.file(QStringLiteral("data"))).isEmpty());

    // Once it has ended, the export runs.
    rig.waiter.onWait = nullptr;
    click(rig.button(QStringLiteral("cmdDoWithData")));
    QCOMPARE(rig.messages.shown.size(), 2);
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("成功")),
             qPrintable(rig.messages.lastText()));
}

void TstDownloads::fastRead_data()
{
    QTest::addColumn<QList<int>>("pageFaults"); // one per page request
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("told"); // a word of the message; empty: none
    QTest::newRow("20 records, three pages") << QList<int>() << 20 << "";
    QTest::newRow("page 2 stays damaged")
        << QList<int>{int(Fault::None), int(Fault::CorruptCrc), int(Fault::CorruptCrc),
                      int(Fault::CorruptCrc)}
        << 20 << "第 2 页";
    QTest::newRow("no records") << QList<int>() << 0 << "记录仪中没有记录";
}

// "快速读取" reads the count and pointer, then the pages that hold records,
// each request ending on its reply; the data text, page.txt and what the
// operator is told are those of "按页读取所有记录" for the same pages.
void TstDownloads::fastRead()
{
    QFETCH(QList<int>, pageFaults);
    QFETCH(int, records);
    QFETCH(QString, told);
    Rig fast, paged;
    for (Rig *rig : {&fast, &paged}) {
        for (int n = 1; n <= 20; ++n)
            rig->logger.storeRecord(n, record(n));
        rig->logger.holding[0x26] = quint16(records);
        rig->logger.holding[0x27] = quint16(records * 28);
        for (int f : pageFaults)
            rig->logger.script.append(Fault(f));
    }
    fast.logger.script.prepend(Fault::None); // the pointer
    fast.logger.script.prepend(Fault::None); // the count

    const qint64 start = fast.waiter.nowMs();
    click(fast.button(QStringLiteral("cmdFastRead")));
    auto *ui = fast.ui();
    QCOMPARE(ui->txtRecord->text(), QString::number(records));
    QCOMPARE(ui->txtRecPoint->text(), QString::number(records * 28));
    QCOMPARE(ui->txtRecPages->text(), records ? QStringLiteral("3") : QStringLiteral("1"));
    QVERIFY(fast.waiter.waits.isEmpty()); // no fixed wait, no pause between pages
    QVERIFY(!fast.panelShown());
    QCOMPARE(fast.messages.shown.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QVERIFY2(fast.messages.lastText().contains(told), qPrintable(fast.messages.lastText()));
    if (records == 0) {
        QCOMPARE(fast.logger.sent.size(), 2);
        QVERIFY(ui->txtReceive->toPlainText().isEmpty());
        return;
    }
    // 30 ms an answer: the count, the pointer and the pages. After each of
    // the three damaged replies the line settles: quiet for twice the page's
    // window (222 ms on the wire and 100 ms) after its last byte.
    QCOMPARE(fast.waiter.nowMs() - start,
             qint64(fast.logger.sent.size()) * 30 + (pageFaults.isEmpty() ? 0 : 3 * 2 * 322));

    paged.ui()->txtRecPages->setText(QStringLiteral("3"));
    paged.ui()->txtRecord->setText(QString::number(records));
    click(paged.ui()->CmdReadByPage);
    QCOMPARE(ui->txtReceive->toPlainText(), paged.ui()->txtReceive->toPlainText());
    QCOMPARE(fast.readFile(QStringLiteral("page.txt")), paged.readFile(QStringLiteral("page.txt")));
    QCOMPARE(fast.messages.shown.size(), paged.messages.shown.size());
    if (!told.isEmpty())
        QCOMPARE(fast.messages.lastText(), paged.messages.lastText());
    QCOMPARE(fast.logger.frames().mid(2), paged.logger.frames());
}

QTEST_MAIN(TstDownloads)
#include "tst_downloads.moc"
