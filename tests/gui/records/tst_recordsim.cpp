// The record downloads of the real window against the logger simulator on a
// real pseudo-terminal, in real time: the record information, a page
// download and a record step, with replies whose CRC is damaged, and a
// window closed in the middle of a download.
#include "Clicks.h"
#include "FileBytes.h"
#include "RecordedMessages.h"
#include "SimProcess.h"

#include "core/link/EventLoopWaiter.h"
#include "core/link/QtSerialLine.h"
#include "core/records/RecordText.h"
#include "gui/records/RecordDownloads.h"
#include "gui/window/MainWindow.h"
#include "ui_frmMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tq;

namespace {

const char *const kClock = "2015-07-30 08:44:24";

// The main window in the simulator's folder, on the port the simulator
// serves as COM1, with the program's own wait.
struct SimWindow {
    explicit SimWindow(const QStringList &faults)
        : sim(QStringList{"--records", "20", "--interval", "0", "--clock", kClock, "--seed", "7",
                          "-v"} +
              faults)
    {}
    bool start()
    {
        if (!sim.start()) {
            qWarning("%s", qPrintable(sim.errorString()));
            return false;
        }
        serial = std::make_unique<QtSerialLine>(sim.folder());
        serial->setCommPort(sim.comPort());
        if (!serial->open()) {
            qWarning("%s", qPrintable(serial->errorString()));
            return false;
        }
        MainWindowServices s;
        s.folder = sim.folder();
        s.line = serial.get();
        s.waiter = &waiter;
        s.messages = &messages;
        window = std::make_unique<MainWindow>(s);
        window->show();
        return true;
    }
    Ui::frmMain *ui() { return window->ui; }
    QString file(const QString &name) const { return sim.folder() + u'/' + name; }
    // Record-memory requests the simulator has received so far.
    int memoryReads() { return int(sim.standardError().count("<- 02 04 ")); }

    SimProcess sim;
    std::unique_ptr<QtSerialLine> serial;
    EventLoopWaiter waiter;
    RecordedMessages messages;
    std::unique_ptr<MainWindow> window;
};

// The bytes of a data text (" 5B 5D ...").
QByteArray bytesOf(const QString &text)
{
    return QByteArray::fromHex(text.toLatin1());
}

} // namespace

class TstRecordSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesAndRecordWithRereads();
    void damagedRepliesAreNotUsed();
    void closeDuringDownload();
    void fastReadOnAPacedLine();
};

void TstRecordSim::initTestCase()
{
    if (SimProcess::program().isEmpty())
        QSKIP("TQ_SIM names no simulator");
}

// Every second record-memory reply has a damaged CRC: each is read again,
// and the download ends clean.
void TstRecordSim::pagesAndRecordWithRereads()
{
    SimWindow w({"--fault", "crc", "--fault-function", "4", "--fault-every", "2"});
    QVERIFY(w.start());
    auto *ui = w.ui();
    QTRY_VERIFY(!w.window->records().stepTimer().isActive()); // the start-up tick has passed

    click(ui->cmdPoint);
    QCOMPARE(ui->txtRecord->text(), QStringLiteral("20"));
    QCOMPARE(ui->txtRecPoint->text(), QStringLiteral("560"));
    QCOMPARE(ui->txtRecPages->text(), QStringLiteral("3"));
    QCOMPARE(ui->txtCommand->text().split(u' ', Qt::SkipEmptyParts).size(), 16);

    click(ui->CmdReadByPage);
    QVERIFY2(w.messages.shown.isEmpty(), qPrintable(w.messages.lastText()));
    QCOMPARE(ui->lblCountIC->text(), QStringLiteral("2"));
    const QString received = ui->txtReceive->toPlainText();
    QCOMPARE(received.size(), 3 * 600);
    const QByteArray memory = bytesOf(received);
    for (int n = 0; n < 20; ++n)
        QCOMPARE(memory.mid(n * 28, 2), QByteArray("\x5B\x5D"));
    QCOMPARE(memory.mid(560), QByteArray(40, char(0xFF)));
    QCOMPARE(fileBytes(w.file(QStringLiteral("page.txt"))),
             "\"" + received.left(600).toLatin1() + "\"\r\n\"" + received.mid(600, 600).toLatin1() +
                 "\"\r\n\"" + received.mid(1200).toLatin1() + "\"\r\n");

    click(ui->cmdReadOneRec);
    QVERIFY2(w.messages.shown.isEmpty(), qPrintable(w.messages.lastText()));
    QCOMPARE(ui->lblSearchAdd->text(), QStringLiteral("0"));
    QCOMPARE(ui->txtRecCount->text(), QStringLiteral("2"));
    const QString line = records::recordLine(received.left(84));
    QVERIFY2(line.startsWith(QStringLiteral("15年07月30日08时24分")), qPrintable(line));
    QCOMPARE(ui->txtHaveDone->toPlainText(), line + u'\n');
    QCOMPARE(fileBytes(w.file(QStringLiteral("data.txt"))), "\"" + line.toUtf8() + "\r\n\"\r\n");
    // Page 0, page 1 twice, page 2 twice, record 1 twice.
    QTRY_COMPARE(w.memoryReads(), 7);
}

// Every record-memory reply is damaged: nothing of it reaches the boxes or
// the files, and the operator is told.
void TstRecordSim::damagedRepliesAreNotUsed()
{
    SimWindow w({"--fault", "crc", "--fault-function", "4"});
    QVERIFY(w.start());
    auto *ui = w.ui();
    QTRY_VERIFY(!w.window->records().stepTimer().isActive());
    click(ui->cmdPoint);
    QCOMPARE(ui->txtRecord->text(), QStringLiteral("20"));

    ui->txtRecPages->setText(QStringLiteral("1"));
    click(ui->CmdReadByPage);
    // The page keeps its place as a gap mark, in the box and in page.txt.
    QCOMPARE(ui->txtReceive->toPlainText(), records::gapText(0, 200));
    QCOMPARE(fileBytes(w.file(QStringLiteral("page.txt"))), QByteArray("\" [GAP:0+200]\"\r\n"));
    QCOMPARE(w.messages.shown.size(), 1);
    QVERIFY2(w.messages.lastText().contains(QStringLiteral("第 1 页")),
             qPrintable(w.messages.lastText()));

    click(ui->cmdReadOneRec);
    QCOMPARE(ui->txtHaveDone->toPlainText(), QStringLiteral("\n"));
    QCOMPARE(fileBytes(w.file(QStringLiteral("data.txt"))), QByteArray("\"\r\n\"\r\n"));
    QCOMPARE(w.messages.shown.size(), 2);
    QVERIFY2(w.messages.lastText().contains(QStringLiteral("第 1 条")),
             qPrintable(w.messages.lastText()));
    QTRY_COMPARE(w.memoryReads(), 6);
}

// Closing the window ends "读取所有记录" at once; page.txt holds whole lines.
void TstRecordSim::closeDuringDownload()
{
    SimWindow w({});
    QVERIFY(w.start());
    QTRY_VERIFY(!w.window->records().stepTimer().isActive());
    QTimer::singleShot(1300, w.window.get(), &QWidget::close);
    QElapsedTimer t;
    t.start();
    click(w.ui()->cmdReadAllpage);
    QVERIFY(t.elapsed() < 5000); // 327 pages take six minutes
    QVERIFY(w.waiter.stopped());
    QVERIFY(w.messages.shown.isEmpty());

    const QList<QByteArray> lines = fileBytes(w.file(QStringLiteral("page.txt"))).split('\n');
    QVERIFY(lines.size() >= 2);
    QVERIFY(lines.last().isEmpty()); // the file ends with CR LF
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray &l = lines[i];
        const bool gap = l.startsWith("\" [GAP:") && l.endsWith("+200]\"\r");
        QVERIFY2(gap || (l.size() == 603 && l.startsWith("\" ") && l.endsWith("\"\r")),
                 l.left(40).constData());
    }
    QTRY_VERIFY(!w.window->isVisible());
    QVERIFY(!w.serial->isOpen());
}

// "快速读取" against the simulator answering at the pace of a 9600 baud
// line: the same text as the page download of the same pages. (How fast it
// is, the benchmark measures.)
void TstRecordSim::fastReadOnAPacedLine()
{
    SimWindow w({"--pace", "9600"});
    QVERIFY(w.start());
    auto *ui = w.ui();
    QTRY_VERIFY(!w.window->records().stepTimer().isActive());

    w.window->findChild<QPushButton *>(QStringLiteral("cmdFastRead"))->click();
    QVERIFY2(w.messages.shown.isEmpty(), qPrintable(w.messages.lastText()));
    QCOMPARE(ui->txtRecord->text(), QStringLiteral("20"));
    QCOMPARE(ui->txtRecPages->text(), QStringLiteral("3"));
    const QString fast = ui->txtReceive->toPlainText();
    QCOMPARE(fast.size(), 3 * 600);

    click(ui->CmdReadByPage);
    QVERIFY2(w.messages.shown.isEmpty(), qPrintable(w.messages.lastText()));
    QCOMPARE(fast, ui->txtReceive->toPlainText());
}

QTEST_MAIN(TstRecordSim)
#include "tst_recordsim.moc"
