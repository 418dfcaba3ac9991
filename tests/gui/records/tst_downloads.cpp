// ReadPage and the downloads of the record memory on the real window, against
// the fake logger on a virtual clock: the page loops, "单页", "单条", the
// step-timer download, "停止", and what the operator is told when a download
// cannot read everything, cannot start or is cut short by closing the window.
#include "Clicks.h"
#include "FileSizeLimit.h"
#include "HexBytes.h"
#include "TestRig.h"

#include "core/link/Hex.h"
#include "core/records/PageReader.h"
#include "gui/form/BoxText.h"
#include "gui/records/RecordDownloads.h"
#include "ui_frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <csignal>
#include <sys/resource.h>

using namespace tq;
using Fault = FakeLogger::Fault;

namespace {

// Record n: 15-07-30 08:44 and 24 + n seconds; the last value is n.00.
QByteArray record(int n)
{
    const int s = 24 + n;
    QByteArray time = hex("15 07 30 08 44");
    time.append(char((s / 10) << 4 | (s % 10)));
    return FakeLogger::makeRecord(
        time, {0x09E2, 0x1784, 0x0005, 0x2710, 0xFFFF, 0, 0, 0, 0, quint16(n * 100)});
}

// Its decoded line.
QString line(int n)
{
    return QStringLiteral("15年07月30日08时44分%1秒：25.30  60.20  00.05  100.00  --  "
                          "00.00  00.00  00.00  00.00  %2.00  ")
        .arg(24 + n)
        .arg(n, 2, 10, QLatin1Char('0'));
}

// The real window, with the start-up tick of the step timer already past (it finds
// the count 0 and stops the timer), and a record memory whose every byte
// tells its address, with four records at the start.
struct Rig : TestRig {
    explicit Rig(bool openPort = true) : TestRig(openPort)
    {
        for (int i = 0; i < logger.memory.size(); ++i)
            logger.memory[i] = char((i * 7 + i / 256) & 0xFF);
        for (int n = 1; n <= 4; ++n)
            logger.storeRecord(n, record(n));
        window->records().timerTick();
    }
    Ui::frmMain *ui() { return form().ui; }
    QPushButton *button(const QString &name) { return form().findChild<QPushButton *>(name); }
    // One tick of the step timer, through the timer's own signal.
    void tick()
    {
        QMetaObject::invokeMethod(&window->records().stepTimer(), "timeout", Qt::DirectConnection);
    }
    // The data text of the memory from a byte address.
    // The data text of the memory from a byte address (FF past its end, as
    // the logger answers).
    QString text(int address, int bytes) const
    {
        QByteArray b = logger.memory.mid(address, bytes);
        return replyEcho(b + QByteArray(bytes - b.size(), char(0xFF)));
    }
    // The byte address of every function-4 request sent.
    QList<int> addresses() const
    {
        QList<int> out;
        for (const QByteArray &f : logger.frames())
            if (f.size() == 8 && f.at(1) == 4)
                out.append(quint8(f.at(2)) << 8 | quint8(f.at(3)));
        return out;
    }
    QList<QByteArray> fileLines(const QString &name) const
    {
        QList<QByteArray> lines = readFile(name).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    bool panelShown() { return !ui()->PicCounter->isHidden(); }
};

QByteArray pageLine(const QString &text)
{
    return '"' + text.toLatin1() + "\"\r";
}

// Every line of page.txt as the program writes it: a quoted data text.
bool wholeLines(const QByteArray &file)
{
    static const QRegularExpression item(QStringLiteral("^\"( [0-9A-F]{2})*\"\r$"));
    const QList<QByteArray> lines = file.split('\n');
    if (!file.isEmpty() && !file.endsWith("\r\n"))
        return false;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (!item.match(QString::fromLatin1(lines[i])).hasMatch())
            return false;
    return true;
}

} // namespace

class TstDownloads : public QObject
{
    Q_OBJECT
private slots:
    // ReadPage
    void readPageFrames_data();
    void readPageFrames();
    void readPageReplies_data();
    void readPageReplies();
    void readPageSendsNothing_data();
    void readPageSendsNothing();
    // pages
    void readAllPages();
    void pagesByCount_data();
    void pagesByCount();
    void stopDuringPage5_data();
    void stopDuringPage5();
    void onePage();
    void onePageTwiceFromEmpty();
    void stepGuards_data();
    void stepGuards();
    // records
    void startupTick();
    void recordDownloadOnTimer();
    void recordStepSnapshots();
    void timedDownloadEndsOnBadBox_data();
    void timedDownloadEndsOnBadBox();
    // what the operator is told
    void unreadPagesReported();
    void startupTickStartsNothing();
    void unreadRecordsReported();
    void portClosed_data();
    void portClosed();
    void portLostDuringDownload_data();
    void portLostDuringDownload();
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
    void fileThatFillsUpEndsTheDownload_data();
    void fileThatFillsUpEndsTheDownload();
};

// ---------------------------------------------------------------- ReadPage

void TstDownloads::readPageFrames_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("frame"); // rows without a CRC compare bytes 0-5
    QTest::addColumn<int>("wait");

    QTest::newRow("0x1234, a page") << 0x1234 << 100 << hex("02 04 12 34 00 64 B5 64") << 500;
    QTest::newRow("65400, the last full page")
        << 65400 << 100 << hex("02 04 FF 78 00 64 41 DF") << 500;
    QTest::newRow("record 1") << 0 << 14 << hex("02 04 00 00 00 0E 71 FD") << 300;
    QTest::newRow("record 2341, the last") << 65520 << 14 << hex("02 04 FF F0 00 0E 41 DA") << 300;
    QTest::newRow("99 registers wait 300 ms") << 0 << 99 << hex("02 04 00 00 00 63") << 300;
    QTest::newRow("120 registers wait 5 ms each") << 0 << 120 << hex("02 04 00 00 00 78") << 600;
    QTest::newRow("highest address") << 65535 << 1 << hex("02 04 FF FF 00 01") << 300;
}

void TstDownloads::readPageFrames()
{
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(QByteArray, frame);
    QFETCH(int, wait);
    Rig rig;
    const auto read = records::ReadPage(rig.ctx(), address, count);
    QCOMPARE(rig.logger.frames().size(), 1);
    QCOMPARE(rig.logger.frames().first().left(frame.size()), frame);
    QCOMPARE(rig.waiter.waits, QList<qint32>{wait});
    QCOMPARE(rig.ui()->txtCommand->text(), requestEcho(rig.logger.frames().first()));
    QCOMPARE(read.status, records::PageRead::Status::Good);
    QCOMPARE(read.text, rig.text(address, 2 * count));
}

void TstDownloads::readPageReplies_data()
{
    QTest::addColumn<QList<int>>("faults"); // one per request
    QTest::addColumn<int>("answer");        // 0: the logger's; 1: CRC right, fewer bytes than
                                            // announced; 2: CRC right, a page of 100 bytes
    QTest::addColumn<int>("reads");
    QTest::addColumn<bool>("good");

    auto f = [](std::initializer_list<Fault> l) {
        QList<int> out;
        for (Fault x : l)
            out.append(int(x));
        return out;
    };
    QTest::newRow("complete page") << f({Fault::None}) << 0 << 1 << true;
    QTest::newRow("CRC fails, the re-read is good") << f({Fault::CorruptCrc}) << 0 << 2 << true;
    QTest::newRow("cut short, the re-read is good") << f({Fault::Truncate}) << 0 << 2 << true;
    QTest::newRow("bad twice, the third read is good")
        << f({Fault::CorruptCrc, Fault::Truncate}) << 0 << 3 << true;
    QTest::newRow("stays bad: three reads, no data")
        << f({Fault::CorruptCrc, Fault::CorruptCrc, Fault::CorruptCrc, Fault::None}) << 0 << 3
        << false;
    QTest::newRow("CRC right, shorter than its byte count") << QList<int>() << 1 << 3 << false;
    QTest::newRow("CRC right, 100 bytes for 100 registers") << QList<int>() << 2 << 3 << false;
    // Silence and a refusal would come back the same: not read again.
    QTest::newRow("no reply") << f({Fault::Silent}) << 0 << 1 << false;
    QTest::newRow("exception reply") << f({Fault::Exception}) << 0 << 1 << false;
}

void TstDownloads::readPageReplies()
{
    QFETCH(QList<int>, faults);
    QFETCH(int, answer);
    QFETCH(int, reads);
    QFETCH(bool, good);
    Rig rig;
    rig.logger.truncateTo = 120;
    for (int x : faults)
        rig.logger.script.append(Fault(x));
    const QByteArray goodReply = FakeLogger::readReply(2, 4, rig.logger.memory.mid(400, 200));
    if (answer == 1)
        rig.logger.responder = [&](const QByteArray &) {
            return FakeLogger::withCrc(goodReply.left(105));
        };
    if (answer == 2)
        rig.logger.responder = [&](const QByteArray &) {
            return FakeLogger::readReply(2, 4, rig.logger.memory.mid(400, 100));
        };
    rig.ui()->txtState->setPlainText(QStringLiteral("old"));
    rig.writeFile(QStringLiteral("page.txt"), "\"old\"\r\n");

    const auto read = records::ReadPage(rig.ctx(), 400, 100);
    QCOMPARE(read.reads, reads);
    QCOMPARE(rig.logger.frames().size(), reads);
    // A page that could not be read stands as its gap mark.
    const QString text = good ? rig.text(400, 200) : records::gapText(400, 200);
    QCOMPARE(read.text, text);
    QCOMPARE(read.status,
             good ? records::PageRead::Status::Good : records::PageRead::Status::NotRead);
    // One line per call, however often the page was asked for: 602
    // characters and CR LF for a full page, its gap mark when it could not be
    // read.
    const QByteArray file = rig.readFile(QStringLiteral("page.txt"));
    QCOMPARE(file, "\"old\"\r\n\"" + text.toLatin1() + "\"\r\n");
    if (good) {
        QCOMPARE(file.size() - 7, 602 + 2);
        QCOMPARE(rig.ui()->txtState->toPlainText(), replyEcho(goodReply));
    } else if (answer == 0 && faults.value(0) != int(Fault::Exception)) {
        // A reply that fails its CRC is not shown.
        QCOMPARE(rig.ui()->txtState->toPlainText(), QStringLiteral("old"));
    }
    QVERIFY(rig.messages.shown.isEmpty()); // the callers report
}

void TstDownloads::readPageSendsNothing_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<qint64>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("status");

    using S = records::PageRead::Status;
    QTest::newRow("port closed") << false << qint64(0) << 100 << int(S::PortClosed);
    QTest::newRow("address 65536") << true << qint64(65536) << 14 << int(S::OutOfRange);
    QTest::newRow("address -28") << true << qint64(-28) << 14 << int(S::OutOfRange);
    QTest::newRow("count 256") << true << qint64(0) << 256 << int(S::OutOfRange);
}

void TstDownloads::readPageSendsNothing()
{
    QFETCH(bool, portOpen);
    QFETCH(qint64, address);
    QFETCH(int, count);
    QFETCH(int, status);
    Rig rig(portOpen);
    rig.ui()->txtState->setPlainText(QStringLiteral("old"));
    const auto read = records::ReadPage(rig.ctx(), address, count);
    QCOMPARE(int(read.status), status);
    QCOMPARE(read.reads, 0);
    QVERIFY(read.text.isEmpty());
    QVERIFY(rig.logger.sent.isEmpty());
    QVERIFY(rig.waiter.waits.isEmpty());
    QVERIFY(!QFile::exists(rig.file(QStringLiteral("page.txt"))));
    QCOMPARE(rig.ui()->txtState->toPlainText(), QStringLiteral("old"));
}

// ---------------------------------------------------------------- pages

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

void TstDownloads::pagesByCount_data()
{
    QTest::addColumn<QString>("pages");
    QTest::addColumn<int>("read"); // pages read; -1: refused with a message
    QTest::addColumn<QString>("counter");

    QTest::newRow("3 pages") << "3" << 3 << "2";
    QTest::newRow("1 page") << "1" << 1 << "0";
    QTest::newRow("0 pages: nothing read, boxes cleared") << "0" << 0 << "old";
    QTest::newRow("2.5: a half goes to the even neighbour") << "2.5" << 3 << "2";
    QTest::newRow("3.5 gives 3 pages too") << "3.5" << 3 << "2";
    QTest::newRow("empty box") << "" << -1 << "old";
    QTest::newRow("not a number") << "drei" << -1 << "old";
    QTest::newRow("329 pages need byte 65600") << "329" << -1 << "old";
}

void TstDownloads::pagesByCount()
{
    QFETCH(QString, pages);
    QFETCH(int, read);
    QFETCH(QString, counter);
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecPages->setText(pages);
    ui->txtRecord->setText(QStringLiteral("4"));
    ui->lblCountIC->setText(QStringLiteral("old"));
    ui->txtReceive->setPlainText(QStringLiteral("old"));
    ui->txtHaveDone->setPlainText(QStringLiteral("old"));

    click(ui->CmdReadByPage);
    QCOMPARE(ui->lblCountIC->text(), counter);
    QCOMPARE(ui->txtRecPages->text(), pages);
    QCOMPARE(ui->txtRecord->text(), QStringLiteral("4"));
    QVERIFY(!rig.panelShown());
    if (read < 0) {
        QVERIFY(rig.logger.sent.isEmpty());
        QCOMPARE(ui->txtReceive->toPlainText(), QStringLiteral("old"));
        QCOMPARE(rig.messages.shown.size(), 1);
        QCOMPARE(rig.messages.shown.first().title, title::kSystemPrompt);
        QVERIFY2(rig.messages.lastText().contains(QStringLiteral("页数")),
                 qPrintable(rig.messages.lastText()));
        return;
    }
    QList<int> expected;
    for (int i = 0; i < read; ++i)
        expected.append(i * 200);
    QCOMPARE(rig.addresses(), expected);
    QCOMPARE(ui->txtReceive->toPlainText(), rig.text(0, 200 * read));
    QVERIFY(ui->txtHaveDone->toPlainText().isEmpty());
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstDownloads::stopDuringPage5_data()
{
    QTest::addColumn<qint32>("wait"); // the wait of page 5 in which "停止" is pressed
    QTest::newRow("while page 5 is read") << 500;
    QTest::newRow("in the pause after page 5") << 600;
}

void TstDownloads::stopDuringPage5()
{
    QFETCH(qint32, wait);
    Rig rig;
    rig.waiter.onWait = [&](qint64, qint32 ms) {
        if (rig.logger.sent.size() == 6 && ms == wait)
            click(rig.ui()->cmdStopGet);
    };
    click(rig.ui()->cmdReadAllpage);
    // Page 5 is completed and appended; the loop shows the next index and ends.
    QCOMPARE(rig.addresses(), (QList<int>{0, 200, 400, 600, 800, 1000}));
    QCOMPARE(rig.ui()->lblCountIC->text(), QStringLiteral("6"));
    QCOMPARE(rig.ui()->txtReceive->toPlainText(), rig.text(0, 1200));
    QCOMPARE(rig.fileLines(QStringLiteral("page.txt")).size(), 6);
    QVERIFY(!rig.panelShown());
    QCOMPARE(rig.window->records().running(), RecordDownloads::Download::None);
    // The operator learns which pages were not read.
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("第 7～327 页没有读取")),
             qPrintable(rig.messages.lastText()));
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

void TstDownloads::onePageTwiceFromEmpty()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecord->setText(QStringLiteral("4"));
    click(ui->Command2);
    click(ui->Command2);
    QCOMPARE(rig.addresses(), (QList<int>{0, 200}));
    const QString got = ui->txtReceive->toPlainText();
    QVERIFY(got.startsWith(QStringLiteral("5B 5D 15")));
    QCOMPARE(got, rig.text(0, 200).mid(1) + rig.text(200, 200));
    QCOMPARE(ui->txtRecCount->text(), QStringLiteral("3"));
}

// The guard of "单页" and "单条": the number box against the count box, the
// byte address, and boxes that hold no number.
void TstDownloads::stepGuards_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("count");  // txtRecord
    QTest::addColumn<QString>("number"); // txtRecCount
    QTest::addColumn<int>("address");    // -1: nothing sent
    QTest::addColumn<QString>("next");   // txtRecCount afterwards
    QTest::addColumn<QString>("told");   // a word of the message; empty: none

    const QString page = QStringLiteral("Command2");
    const QString rec = QStringLiteral("cmdReadOneRec");
    // clang-format off
    QTest::newRow("单页: count 0 does nothing") << page << "0" << "1" << -1 << "1" << "";
    QTest::newRow("单页: number past the count") << page << "2" << "3" << -1 << "3" << "";
    QTest::newRow("单页: the bound is the record count") << page << "5" << "5" << 800 << "6" << "";
    QTest::newRow("单页: a fraction is used as typed")
        << page << "10" << "1.5" << 100 << "2.5" << "";
    QTest::newRow("单页: page 328 starts at 65400") << page << "1638" << "328" << 65400 << "329"
                                                 << "";
    QTest::newRow("单页: page 329 needs byte 65600")
        << page << "1638" << "329" << -1 << "329" << "65600";
    QTest::newRow("单页: page 0 starts before the memory") << page << "10" << "0" << -1 << "0"
                                                       << "-200";
    QTest::newRow("单页: empty count box") << page << "" << "1" << -1 << "1" << "条数";
    QTest::newRow("单页: number not a number") << page << "10" << "x" << -1 << "x" << "页号";
    QTest::newRow("单条: count 0 does nothing") << rec << "0" << "1" << -1 << "1" << "";
    QTest::newRow("单条: number past the count") << rec << "3" << "4" << -1 << "4" << "";
    QTest::newRow("单条: record 3 at 56") << rec << "3" << "3" << 56 << "4" << "";
    QTest::newRow("单条: Int of the number") << rec << "3" << "2.7" << 28 << "3.7" << "";
    QTest::newRow("单条: record 2341 at 65520") << rec << "3000" << "2341" << 65520 << "2342"
                                           << "";
    QTest::newRow("单条: record 2342 needs byte 65548")
        << rec << "3000" << "2342" << -1 << "2342" << "65548";
    QTest::newRow("单条: empty count box") << rec << "" << "1" << -1 << "1" << "条数";
    QTest::newRow("单条: count not a number") << rec << "abc" << "1" << -1 << "1" << "条数";
    QTest::newRow("单条: number empty") << rec << "3" << "" << -1 << "" << "记录号";
    // clang-format on
}

void TstDownloads::stepGuards()
{
    QFETCH(QString, button);
    QFETCH(QString, count);
    QFETCH(QString, number);
    QFETCH(int, address);
    QFETCH(QString, next);
    QFETCH(QString, told);
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecord->setText(count);
    ui->txtRecCount->setText(number);
    ui->PicCounter->show();
    rig.window->records().stepTimer().start(60000);

    click(rig.button(button));
    QCOMPARE(rig.addresses(), address < 0 ? QList<int>() : QList<int>{address});
    QCOMPARE(ui->txtRecCount->text(), next);
    if (address >= 0)
        QCOMPARE(ui->lblSearchAdd->text(), QString::number(address));
    QCOMPARE(rig.messages.shown.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QVERIFY2(rig.messages.lastText().contains(told), qPrintable(rig.messages.lastText()));
    if (address < 0 && told.isEmpty()) {
        // The bound: the panel is hidden and the step timer stopped.
        QVERIFY(!rig.panelShown());
        QVERIFY(!rig.window->records().stepTimer().isActive());
    }
    if (address < 0) {
        QVERIFY(!QFile::exists(rig.file(QStringLiteral("page.txt"))));
        QVERIFY(!QFile::exists(rig.file(QStringLiteral("data.txt"))));
    }
}

// ---------------------------------------------------------------- records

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

void TstDownloads::recordStepSnapshots()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecord->setText(QStringLiteral("4"));
    rig.writeFile(QStringLiteral("data.txt"), "\"earlier\"\r\n");

    click(ui->cmdReadOneRec);
    click(ui->cmdReadOneRec);
    const QByteArray l1 = line(1).toUtf8();
    const QByteArray l2 = line(2).toUtf8();
    QVERIFY(l1.startsWith("15\xE5\xB9\xB4"
                          "07")); // 15年07
    QCOMPARE(rig.readFile(QStringLiteral("data.txt")), "\"earlier\"\r\n"
                                                       "\"" +
                                                           l1 +
                                                           "\r\n\"\r\n"
                                                           "\"" +
                                                           l1 + "\r\n" + l2 + "\r\n\"\r\n");
    QCOMPARE(ui->txtHaveDone->toPlainText(), line(1) + u'\n' + line(2) + u'\n');
    QCOMPARE(rig.fileLines(QStringLiteral("page.txt")),
             (QList<QByteArray>{pageLine(replyEcho(record(1))), pageLine(replyEcho(record(2)))}));
    QCOMPARE(ui->txtRecCount->text(), QStringLiteral("3"));
    QVERIFY(!rig.panelShown()); // "单条" does not show the panel
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstDownloads::timedDownloadEndsOnBadBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("told");

    // clang-format off
    QTest::newRow("count box emptied") << "txtRecord" << "" << "条数";
    QTest::newRow("number not a number") << "txtRecCount" << "zwei" << "记录号";
    QTest::newRow("number needs byte 65548") << "txtRecCount" << "2342" << "65548";
    // clang-format on
}

// A tick that cannot go on ends the download with one message.
void TstDownloads::timedDownloadEndsOnBadBox()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, told);
    Rig rig;
    rig.ui()->txtRecord->setText(QStringLiteral("3000"));
    click(rig.ui()->cmdRedall);
    rig.tick();
    QCOMPARE(rig.logger.frames().size(), 1);
    rig.form().findChild<QLineEdit *>(box)->setText(text);
    rig.tick();
    QCOMPARE(rig.logger.frames().size(), 1);
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QVERIFY(!rig.panelShown());
    QCOMPARE(rig.window->records().running(), RecordDownloads::Download::None);
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY2(rig.messages.lastText().contains(told), qPrintable(rig.messages.lastText()));
}

// ---------------------------------------------------------------- reports

void TstDownloads::unreadPagesReported()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecPages->setText(QStringLiteral("5"));
    // Page 2 stays damaged, page 3 is good at its second read, page 4 is
    // not answered at any of its three reads.
    rig.logger.script = {Fault::None,       Fault::CorruptCrc, Fault::Truncate,
                         Fault::CorruptCrc, Fault::CorruptCrc, Fault::None,
                         Fault::Silent,     Fault::Silent,     Fault::Silent};
    click(ui->CmdReadByPage);

    // The line settles after the silent page, and page 5 is read once.
    QCOMPARE(rig.addresses(), (QList<int>{0, 200, 200, 200, 400, 400, 600, 600, 600, 800}));
    // A page not read keeps its place as a gap mark, in the box and in
    // page.txt, so the records on either side of it are never joined.
    const QString gap2 = records::gapText(200, 200);
    const QString gap4 = records::gapText(600, 200);
    QCOMPARE(ui->txtReceive->toPlainText(),
             rig.text(0, 200) + gap2 + rig.text(400, 200) + gap4 + rig.text(800, 200));
    QCOMPARE(
        rig.fileLines(QStringLiteral("page.txt")),
        (QList<QByteArray>{pageLine(rig.text(0, 200)), pageLine(gap2), pageLine(rig.text(400, 200)),
                           pageLine(gap4), pageLine(rig.text(800, 200))}));
    QCOMPARE(ui->lblCountIC->text(), QStringLiteral("4"));
    // One message, with the pages counted from 1 as "单页" counts them.
    QCOMPARE(rig.messages.shown.size(), 1);
    const QString told = rig.messages.lastText();
    QVERIFY2(told.contains(QStringLiteral("2 页")) && told.contains(QStringLiteral("第 2、4 页")),
             qPrintable(told));
    // And the records on them: 8-15 on page 2, 22-29 on page 4.
    QVERIFY2(told.contains(QStringLiteral("第 8～15、22～29 条")), qPrintable(told));
    QCOMPARE(rig.messages.shown.first().title, title::kSystemPrompt);

    // "单页" tells at once.
    ui->txtRecord->setText(QStringLiteral("10"));
    ui->txtRecCount->setText(QStringLiteral("2"));
    rig.logger.fault = Fault::Silent;
    click(ui->Command2);
    QCOMPARE(rig.messages.shown.size(), 2);
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("第 2 页")),
             qPrintable(rig.messages.lastText()));
    QCOMPARE(ui->txtRecCount->text(), QStringLiteral("3"));
    // Read in vain once more, the page keeps its one mark.
    QCOMPARE(ui->txtReceive->toPlainText().count(gap2), 1);
}

void TstDownloads::unreadRecordsReported()
{
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecord->setText(QStringLiteral("4"));
    // Record 2 stays damaged, record 3 is good at its second read.
    rig.logger.script = {Fault::None,       Fault::CorruptCrc, Fault::CorruptCrc,
                         Fault::CorruptCrc, Fault::Truncate,   Fault::None};
    click(ui->cmdRedall);
    for (int k = 0; k < 4; ++k)
        rig.tick();
    QCOMPARE(rig.addresses(), (QList<int>{0, 28, 28, 28, 56, 56, 84}));
    QVERIFY(rig.messages.shown.isEmpty()); // told when the download ends
    // A record that could not be read keeps its place as an empty line.
    QCOMPARE(ui->txtHaveDone->toPlainText(),
             line(1) + u'\n' + u'\n' + line(3) + u'\n' + line(4) + u'\n');
    QCOMPARE(ui->txtReceive->toPlainText(), replyEcho(record(1)).mid(1) + records::gapText(28, 28) +
                                                replyEcho(record(3)) + replyEcho(record(4)));
    QCOMPARE(rig.fileLines(QStringLiteral("page.txt")).at(1), pageLine(records::gapText(28, 28)));
    QVERIFY(
        rig.readFile(QStringLiteral("data.txt"))
            .endsWith("\r\n\r\n" + line(3).toUtf8() + "\r\n" + line(4).toUtf8() + "\r\n\"\r\n"));

    rig.tick();
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QCOMPARE(rig.messages.shown.size(), 1);
    const QString told = rig.messages.lastText();
    QVERIFY2(told.contains(QStringLiteral("1 条")) && told.contains(QStringLiteral("第 2 条")),
             qPrintable(told));

    // "单条" tells at once.
    ui->txtRecCount->setText(QStringLiteral("1"));
    rig.logger.fault = Fault::Exception;
    click(ui->cmdReadOneRec);
    QCOMPARE(rig.messages.shown.size(), 2);
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("第 1 条")),
             qPrintable(rig.messages.lastText()));
}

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

void TstDownloads::portLostDuringDownload_data()
{
    QTest::addColumn<bool>("byRecord");
    QTest::newRow("page loop") << false;
    QTest::newRow("timed record download") << true;
}

// The port closed under a running download ends it, with one message that
// also names what was not read.
void TstDownloads::portLostDuringDownload()
{
    QFETCH(bool, byRecord);
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecPages->setText(QStringLiteral("4"));
    ui->txtRecord->setText(QStringLiteral("4"));
    // A record is asked once; a page is asked three times before it is lost.
    rig.logger.script = {Fault::None, Fault::Silent, Fault::Silent, Fault::Silent};
    const int sent = byRecord ? 2 : 4;
    if (byRecord) {
        click(ui->cmdRedall);
        rig.tick();
        rig.tick();
        rig.logger.close();
        rig.tick();
        QCOMPARE(ui->txtRecCount->text(), QStringLiteral("3"));
    } else {
        rig.waiter.onWait = [&](qint64, qint32 ms) {
            if (rig.logger.sent.size() == sent && ms == 600)
                rig.logger.close();
        };
        click(ui->CmdReadByPage);
        QCOMPARE(ui->lblCountIC->text(), QStringLiteral("2"));
    }
    QCOMPARE(rig.logger.frames().size(), sent);
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QVERIFY(!rig.panelShown());
    QCOMPARE(rig.window->records().running(), RecordDownloads::Download::None);
    QCOMPARE(rig.messages.shown.size(), 1);
    const QString told = rig.messages.lastText();
    QVERIFY2(told.contains(QStringLiteral("串口已关闭")) && told.contains(QStringLiteral("第 2 ")),
             qPrintable(told));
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

void TstDownloads::fileThatFillsUpEndsTheDownload_data()
{
    QTest::addColumn<bool>("byRecord");
    QTest::addColumn<QString>("file"); // the file that fills up
    QTest::addColumn<int>("requests"); // sent before the download ended
    QTest::newRow("page loop, page.txt") << false << "page.txt" << 2;
    QTest::newRow("timed record download, data.txt") << true << "data.txt" << 2;
}

// The disk fills up while page.txt or data.txt grows (a file size limit
// stands in for it): the line that did not fit is cut off again, the
// operator is told which file and why, and the download ends.
void TstDownloads::fileThatFillsUpEndsTheDownload()
{
    QFETCH(bool, byRecord);
    QFETCH(QString, file);
    QFETCH(int, requests);
    Rig rig;
    auto *ui = rig.ui();
    ui->txtRecPages->setText(QStringLiteral("4"));
    ui->txtRecord->setText(QStringLiteral("4"));
    // Room for what the first request leaves, not for the second.
    const QByteArray earlier(byRecord ? 100 : 1000, 'x');
    rig.writeFile(QStringLiteral("page.txt"), earlier + "\r\n");
    rig.writeFile(QStringLiteral("data.txt"), earlier + "\r\n");
    const qint64 limit = earlier.size() + 2 + (byRecord ? 200 : 700);

    {
        const FileSizeLimit full{rlim_t(limit)};
        QVERIFY(full.ok());
        if (byRecord) {
            click(ui->cmdRedall);
            for (int k = 0; k < 4 && rig.window->records().stepTimer().isActive(); ++k)
                rig.tick();
        } else {
            click(ui->CmdReadByPage);
        }
    }

    QCOMPARE(rig.logger.sent.size(), requests);
    QCOMPARE(rig.window->records().running(), RecordDownloads::Download::None);
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QVERIFY(!rig.panelShown());
    QCOMPARE(rig.messages.shown.size(), 1);
    const QString told = rig.messages.lastText();
    QVERIFY2(told.contains(file) && told.contains(QStringLiteral("File too large")),
             qPrintable(told));
    // Each file holds whole lines: what it held, and the lines that fitted.
    for (const QString &name : {QStringLiteral("page.txt"), QStringLiteral("data.txt")}) {
        const QByteArray bytes = rig.readFile(name);
        QVERIFY2(bytes.startsWith(earlier + "\r\n") && bytes.endsWith("\r\n"),
                 qPrintable(name + u':' + QString::fromUtf8(bytes.right(40))));
        QVERIFY(bytes.size() <= limit);
    }
    const QByteArray pages = rig.readFile(QStringLiteral("page.txt")).mid(earlier.size() + 2);
    QVERIFY2(wholeLines(pages), pages.right(60).constData());
    QCOMPARE(pages.count('\n'), byRecord ? 2 : 1);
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
