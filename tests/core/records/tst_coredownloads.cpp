// The page and record downloads on the core alone: a view that records what
// they show stands in for the window. The page loops, "单页", "单条", the
// timed record download, "停止", and what the operator is told when a
// download cannot read everything or is cut short.
#include "CoreRig.h"
#include "DownloadFixture.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "HexBytes.h"
#include "RecordingDownloadView.h"

#include "core/link/Hex.h"
#include "core/records/PageDownload.h"
#include "core/records/RecordDownload.h"
#include "core/records/RecordText.h"

#include <QFile>
#include <QTest>

using namespace tq;
using namespace tq::records;
using namespace downloadfixture;
using Fault = FakeLogger::Fault;

namespace {

QString pageText(const FakeLogger &logger, int page)
{
    return replyEcho(logger.memory.mid((page - 1) * kPageBytes, kPageBytes));
}

// The core on the fake logger, whose memory holds records 1 to 4, and both
// downloads on one recording view.
struct Rig : CoreRig {
    Rig() { fillMemory(logger); }
    RecordingView view;
    PageDownload pages{ctx, view};
    RecordDownload records{ctx, view};

    QString text(int address, int bytes) const { return memoryText(logger, address, bytes); }
    QList<int> addresses() const { return downloadfixture::addresses(logger); }
    QString file(const QString &name) const { return dir.filePath(name); }
    QByteArray readFile(const QString &name) const { return fileBytes(file(name)); }
    QList<QByteArray> fileLines(const QString &name) const { return linesOf(readFile(name)); }
    // The page or record counter shown last; empty when none was.
    QString counter() const { return view.counters.isEmpty() ? QString() : view.counters.last(); }
};
} // namespace

class TstCoreDownloads : public QObject
{
    Q_OBJECT
private slots:
    void pagesShowTheirProgress();
    void stopEndsBeforeTheNextPage();
    void recordStepsUntilTheCount();
    // pages
    void pagesByCount_data();
    void pagesByCount();
    void stopDuringPage5_data();
    void stopDuringPage5();
    void onePageTwiceFromEmpty();
    void stepGuards_data();
    void stepGuards();
    // records
    void recordStepSnapshots();
    void timedDownloadEndsOnBadBox_data();
    void timedDownloadEndsOnBadBox();
    // what the operator is told
    void unreadPagesReported();
    void unreadRecordsReported();
    void portLostDuringDownload_data();
    void portLostDuringDownload();
    void fileThatFillsUpEndsTheDownload_data();
    void fileThatFillsUpEndsTheDownload();
};

void TstCoreDownloads::pagesShowTheirProgress()
{
    CoreRig rig;
    for (int i = 0; i < 600; ++i)
        rig.logger.memory[i] = char(i % 251);
    // Page 2 is lost, and so are both of its retries.
    rig.logger.script = {FakeLogger::Fault::None, FakeLogger::Fault::Silent,
                         FakeLogger::Fault::Silent, FakeLogger::Fault::Silent};
    RecordingView view;
    view.pages = QStringLiteral("3");
    PageDownload download(rig.ctx, view);
    download.readPages(PageDownload::Extent::PageCount);

    QCOMPARE(view.counters, (QStringList{"0", "1", "2"}));
    QCOMPARE(view.data, pageText(rig.logger, 1) + gapText(200, 200) + pageText(rig.logger, 3));
    QVERIFY(!view.progress);
    QCOMPARE(view.told.size(), 1);
    QVERIFY2(view.told[0].contains(QStringLiteral("第 2 页")), qPrintable(view.told[0]));
    QVERIFY(rig.gate.idle());
    QFile pageFile(rig.dir.filePath(QStringLiteral("page.txt")));
    QVERIFY(pageFile.open(QIODevice::ReadOnly));
    QCOMPARE(pageFile.readAll().count('\n'), 3);
}

void TstCoreDownloads::stopEndsBeforeTheNextPage()
{
    CoreRig rig;
    RecordingView view;
    PageDownload download(rig.ctx, view);
    bool downloading = false;
    view.onCounter = [&](const QString &page) {
        downloading = rig.gate.download() == CommandGate::Download::Pages;
        if (page == QStringLiteral("2"))
            download.stop();
    };
    download.readPages(PageDownload::Extent::WholeMemory);

    QVERIFY(downloading);
    QCOMPARE(view.count, QString::number(PageDownload::kFixedRecords));
    QCOMPARE(view.counters.last(), QStringLiteral("2"));
    QCOMPARE(rig.logger.frames().size(), 2);
    QCOMPARE(view.told.size(), 1);
    QVERIFY2(view.told[0].contains(QStringLiteral("第 3～327 页没有读取")),
             qPrintable(view.told[0]));
    QCOMPARE(rig.gate.download(), CommandGate::Download::None);
}

void TstCoreDownloads::recordStepsUntilTheCount()
{
    CoreRig rig;
    const QByteArray record =
        FakeLogger::makeRecord(QByteArray::fromHex("150730084424"), {0x09E2, 0x1784});
    rig.logger.storeRecord(1, record);
    rig.logger.storeRecord(2, record);
    RecordingView view;
    view.count = QStringLiteral("2");
    RecordDownload download(rig.ctx, view);
    download.start();
    QVERIFY(download.running());
    QCOMPARE(view.stepMs, RecordDownload::kStepMs);
    for (int tick = 0; tick < 3; ++tick)
        download.step(RecordDownload::Step::Timed);

    QVERIFY(!download.running());
    QCOMPARE(view.stepMs, 0);
    QCOMPARE(view.numberBox, QStringLiteral("3"));
    QCOMPARE(view.done.count(u'\n'), 2);
    QVERIFY(view.done.startsWith(QStringLiteral("15年07月30日08时44分24秒：25.30  60.20  ")));
    QCOMPARE(view.data, replyEcho(rig.logger.memory.left(2 * kRecordBytes)).mid(1));
    QVERIFY(view.told.isEmpty());
    QCOMPARE(rig.logger.frames().size(), 2);
}

// ---------------------------------------------------------------- pages

void TstCoreDownloads::pagesByCount_data()
{
    QTest::addColumn<QString>("pages");
    QTest::addColumn<int>("read"); // pages read; -1: refused with a message
    QTest::addColumn<QString>("counter");

    QTest::newRow("3 pages") << "3" << 3 << "2";
    QTest::newRow("1 page") << "1" << 1 << "0";
    QTest::newRow("0 pages: nothing read, boxes cleared") << "0" << 0 << "";
    QTest::newRow("2.5: a half goes to the even neighbour") << "2.5" << 3 << "2";
    QTest::newRow("3.5 gives 3 pages too") << "3.5" << 3 << "2";
    QTest::newRow("empty box") << "" << -1 << "";
    QTest::newRow("not a number") << "drei" << -1 << "";
    QTest::newRow("329 pages need byte 65600") << "329" << -1 << "";
}

void TstCoreDownloads::pagesByCount()
{
    QFETCH(QString, pages);
    QFETCH(int, read);
    QFETCH(QString, counter);
    Rig rig;
    rig.view.pages = pages;
    rig.view.count = QStringLiteral("4");
    rig.view.data = QStringLiteral("old");
    rig.view.done = QStringLiteral("old");

    rig.pages.readPages(PageDownload::Extent::PageCount);
    QCOMPARE(rig.counter(), counter);
    QCOMPARE(rig.view.pages, pages);
    QCOMPARE(rig.view.count, QStringLiteral("4"));
    QVERIFY(!rig.view.progress);
    if (read < 0) {
        QVERIFY(rig.logger.sent.isEmpty());
        QCOMPARE(rig.view.data, QStringLiteral("old"));
        QCOMPARE(rig.view.told.size(), 1);
        QVERIFY2(rig.view.told.last().contains(QStringLiteral("页数")),
                 qPrintable(rig.view.told.last()));
        return;
    }
    QList<int> expected;
    for (int i = 0; i < read; ++i)
        expected.append(i * 200);
    QCOMPARE(rig.addresses(), expected);
    QCOMPARE(rig.view.data, rig.text(0, 200 * read));
    QVERIFY(rig.view.done.isEmpty());
    QVERIFY(rig.view.told.isEmpty());
}

void TstCoreDownloads::stopDuringPage5_data()
{
    QTest::addColumn<qint32>("wait"); // the wait of page 5 in which "停止" comes
    QTest::newRow("while page 5 is read") << 500;
    QTest::newRow("in the pause after page 5") << 600;
}

void TstCoreDownloads::stopDuringPage5()
{
    QFETCH(qint32, wait);
    Rig rig;
    rig.waiter.onWait = [&](qint64, qint32 ms) {
        if (rig.logger.sent.size() == 6 && ms == wait)
            rig.pages.stop();
    };
    rig.pages.readPages(PageDownload::Extent::WholeMemory);
    // Page 5 is completed and appended; the loop shows the next index and ends.
    QCOMPARE(rig.addresses(), (QList<int>{0, 200, 400, 600, 800, 1000}));
    QCOMPARE(rig.counter(), QStringLiteral("6"));
    QCOMPARE(rig.view.data, rig.text(0, 1200));
    QCOMPARE(rig.fileLines(QStringLiteral("page.txt")).size(), 6);
    QVERIFY(!rig.view.progress);
    QCOMPARE(rig.gate.download(), CommandGate::Download::None);
    // The operator learns which pages were not read.
    QCOMPARE(rig.view.told.size(), 1);
    QVERIFY2(rig.view.told.last().contains(QStringLiteral("第 7～327 页没有读取")),
             qPrintable(rig.view.told.last()));
}

void TstCoreDownloads::onePageTwiceFromEmpty()
{
    Rig rig;
    rig.view.count = QStringLiteral("4");
    rig.pages.readOnePage();
    rig.pages.readOnePage();
    QCOMPARE(rig.addresses(), (QList<int>{0, 200}));
    QVERIFY(rig.view.data.startsWith(QStringLiteral("5B 5D 15")));
    QCOMPARE(rig.view.data, rig.text(0, 200).mid(1) + rig.text(200, 200));
    QCOMPARE(rig.view.numberBox, QStringLiteral("3"));
}

// The guard of "单页" and "单条": the number against the record count, the
// byte address, and boxes that hold no number.
void TstCoreDownloads::stepGuards_data()
{
    QTest::addColumn<bool>("page");      // "单页"; else "单条"
    QTest::addColumn<QString>("count");  // the record count box
    QTest::addColumn<QString>("number"); // the number box
    QTest::addColumn<int>("address");    // -1: nothing sent
    QTest::addColumn<QString>("next");   // the number box afterwards
    QTest::addColumn<QString>("told");   // a word of the message; empty: none

    // clang-format off
    QTest::newRow("单页: count 0 does nothing") << true << "0" << "1" << -1 << "1" << "";
    QTest::newRow("单页: number past the count") << true << "2" << "3" << -1 << "3" << "";
    QTest::newRow("单页: the bound is the record count") << true << "5" << "5" << 800 << "6" << "";
    QTest::newRow("单页: a fraction is used as typed")
        << true << "10" << "1.5" << 100 << "2.5" << "";
    QTest::newRow("单页: page 328 starts at 65400") << true << "1638" << "328" << 65400 << "329"
                                                 << "";
    QTest::newRow("单页: page 329 needs byte 65600")
        << true << "1638" << "329" << -1 << "329" << "65600";
    QTest::newRow("单页: page 0 starts before the memory") << true << "10" << "0" << -1 << "0"
                                                       << "-200";
    QTest::newRow("单页: empty count box") << true << "" << "1" << -1 << "1" << "条数";
    QTest::newRow("单页: number not a number") << true << "10" << "x" << -1 << "x" << "页号";
    QTest::newRow("单条: count 0 does nothing") << false << "0" << "1" << -1 << "1" << "";
    QTest::newRow("单条: number past the count") << false << "3" << "4" << -1 << "4" << "";
    QTest::newRow("单条: record 3 at 56") << false << "3" << "3" << 56 << "4" << "";
    QTest::newRow("单条: Int of the number") << false << "3" << "2.7" << 28 << "3.7" << "";
    QTest::newRow("单条: record 2341 at 65520") << false << "3000" << "2341" << 65520 << "2342"
                                           << "";
    QTest::newRow("单条: record 2342 needs byte 65548")
        << false << "3000" << "2342" << -1 << "2342" << "65548";
    QTest::newRow("单条: empty count box") << false << "" << "1" << -1 << "1" << "条数";
    QTest::newRow("单条: count not a number") << false << "abc" << "1" << -1 << "1" << "条数";
    QTest::newRow("单条: number empty") << false << "3" << "" << -1 << "" << "记录号";
    // clang-format on
}

void TstCoreDownloads::stepGuards()
{
    QFETCH(bool, page);
    QFETCH(QString, count);
    QFETCH(QString, number);
    QFETCH(int, address);
    QFETCH(QString, next);
    QFETCH(QString, told);
    Rig rig;
    rig.view.count = count;
    rig.view.numberBox = number;
    rig.view.progress = true;
    rig.view.stepMs = 60000;

    if (page)
        rig.pages.readOnePage();
    else
        rig.records.step(RecordDownload::Step::ByHand);
    QCOMPARE(rig.addresses(), address < 0 ? QList<int>() : QList<int>{address});
    QCOMPARE(rig.view.numberBox, next);
    if (address >= 0)
        QCOMPARE(rig.view.shownAddress, QString::number(address));
    QCOMPARE(rig.view.told.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QVERIFY2(rig.view.told.last().contains(told), qPrintable(rig.view.told.last()));
    if (address < 0 && told.isEmpty()) {
        // The bound: the panel is hidden and the timed steps stopped.
        QVERIFY(!rig.view.progress);
        QCOMPARE(rig.view.stepMs, 0);
    }
    if (address < 0) {
        QVERIFY(!QFile::exists(rig.file(QStringLiteral("page.txt"))));
        QVERIFY(!QFile::exists(rig.file(QStringLiteral("data.txt"))));
    }
}

// ---------------------------------------------------------------- records

void TstCoreDownloads::recordStepSnapshots()
{
    Rig rig;
    rig.view.count = QStringLiteral("4");
    QVERIFY(writeFileBytes(rig.file(QStringLiteral("data.txt")), "\"earlier\"\r\n"));

    rig.records.step(RecordDownload::Step::ByHand);
    rig.records.step(RecordDownload::Step::ByHand);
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
    QCOMPARE(rig.view.done, line(1) + u'\n' + line(2) + u'\n');
    QCOMPARE(rig.fileLines(QStringLiteral("page.txt")),
             (QList<QByteArray>{pageLine(replyEcho(record(1))), pageLine(replyEcho(record(2)))}));
    QCOMPARE(rig.view.numberBox, QStringLiteral("3"));
    QVERIFY(!rig.view.progress); // "单条" does not show the panel
    QVERIFY(rig.view.told.isEmpty());
}

void TstCoreDownloads::timedDownloadEndsOnBadBox_data()
{
    QTest::addColumn<bool>("countBox"); // the record count box; else the number box
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("told");

    QTest::newRow("count box emptied") << true << ""
                                       << "条数";
    QTest::newRow("number not a number") << false << "zwei"
                                         << "记录号";
    QTest::newRow("number needs byte 65548") << false << "2342"
                                             << "65548";
}

// A timed step that cannot go on ends the download with one message.
void TstCoreDownloads::timedDownloadEndsOnBadBox()
{
    QFETCH(bool, countBox);
    QFETCH(QString, text);
    QFETCH(QString, told);
    Rig rig;
    rig.view.count = QStringLiteral("3000");
    rig.records.start();
    rig.records.step(RecordDownload::Step::Timed);
    QCOMPARE(rig.logger.frames().size(), 1);
    (countBox ? rig.view.count : rig.view.numberBox) = text;
    rig.records.step(RecordDownload::Step::Timed);
    QCOMPARE(rig.logger.frames().size(), 1);
    QCOMPARE(rig.view.stepMs, 0);
    QVERIFY(!rig.view.progress);
    QVERIFY(!rig.records.running());
    QCOMPARE(rig.gate.download(), CommandGate::Download::None);
    QCOMPARE(rig.view.told.size(), 1);
    QVERIFY2(rig.view.told.last().contains(told), qPrintable(rig.view.told.last()));
}

// ---------------------------------------------------------------- reports

void TstCoreDownloads::unreadPagesReported()
{
    Rig rig;
    rig.view.pages = QStringLiteral("5");
    // Page 2 stays damaged, page 3 is good at its second read, page 4 is
    // not answered at any of its three reads.
    rig.logger.script = {Fault::None,       Fault::CorruptCrc, Fault::Truncate,
                         Fault::CorruptCrc, Fault::CorruptCrc, Fault::None,
                         Fault::Silent,     Fault::Silent,     Fault::Silent};
    rig.pages.readPages(PageDownload::Extent::PageCount);

    // The line settles after the silent page, and page 5 is read once.
    QCOMPARE(rig.addresses(), (QList<int>{0, 200, 200, 200, 400, 400, 600, 600, 600, 800}));
    // A page not read keeps its place as a gap mark, in the data text and in
    // page.txt, so the records on either side of it are never joined.
    const QString gap2 = gapText(200, 200);
    const QString gap4 = gapText(600, 200);
    QCOMPARE(rig.view.data,
             rig.text(0, 200) + gap2 + rig.text(400, 200) + gap4 + rig.text(800, 200));
    QCOMPARE(
        rig.fileLines(QStringLiteral("page.txt")),
        (QList<QByteArray>{pageLine(rig.text(0, 200)), pageLine(gap2), pageLine(rig.text(400, 200)),
                           pageLine(gap4), pageLine(rig.text(800, 200))}));
    QCOMPARE(rig.counter(), QStringLiteral("4"));
    // One message, with the pages counted from 1 as "单页" counts them.
    QCOMPARE(rig.view.told.size(), 1);
    const QString told = rig.view.told.last();
    QVERIFY2(told.contains(QStringLiteral("2 页")) && told.contains(QStringLiteral("第 2、4 页")),
             qPrintable(told));
    // And the records on them: 8-15 on page 2, 22-29 on page 4.
    QVERIFY2(told.contains(QStringLiteral("第 8～15、22～29 条")), qPrintable(told));

    // "单页" tells at once.
    rig.view.count = QStringLiteral("10");
    rig.view.numberBox = QStringLiteral("2");
    rig.logger.fault = Fault::Silent;
    rig.pages.readOnePage();
    QCOMPARE(rig.view.told.size(), 2);
    QVERIFY2(rig.view.told.last().contains(QStringLiteral("第 2 页")),
             qPrintable(rig.view.told.last()));
    QCOMPARE(rig.view.numberBox, QStringLiteral("3"));
    // Read in vain once more, the page keeps its one mark.
    QCOMPARE(rig.view.data.count(gap2), 1);
}

void TstCoreDownloads::unreadRecordsReported()
{
    Rig rig;
    rig.view.count = QStringLiteral("4");
    // Record 2 stays damaged, record 3 is good at its second read.
    rig.logger.script = {Fault::None,       Fault::CorruptCrc, Fault::CorruptCrc,
                         Fault::CorruptCrc, Fault::Truncate,   Fault::None};
    rig.records.start();
    for (int k = 0; k < 4; ++k)
        rig.records.step(RecordDownload::Step::Timed);
    QCOMPARE(rig.addresses(), (QList<int>{0, 28, 28, 28, 56, 56, 84}));
    QVERIFY(rig.view.told.isEmpty()); // told when the download ends
    // A record that could not be read keeps its place as an empty line.
    QCOMPARE(rig.view.done, line(1) + u'\n' + u'\n' + line(3) + u'\n' + line(4) + u'\n');
    QCOMPARE(rig.view.data, replyEcho(record(1)).mid(1) + gapText(28, 28) + replyEcho(record(3)) +
                                replyEcho(record(4)));
    QCOMPARE(rig.fileLines(QStringLiteral("page.txt")).at(1), pageLine(gapText(28, 28)));
    QVERIFY(
        rig.readFile(QStringLiteral("data.txt"))
            .endsWith("\r\n\r\n" + line(3).toUtf8() + "\r\n" + line(4).toUtf8() + "\r\n\"\r\n"));

    rig.records.step(RecordDownload::Step::Timed);
    QVERIFY(!rig.records.running());
    QCOMPARE(rig.view.stepMs, 0);
    QCOMPARE(rig.view.told.size(), 1);
    const QString told = rig.view.told.last();
    QVERIFY2(told.contains(QStringLiteral("1 条")) && told.contains(QStringLiteral("第 2 条")),
             qPrintable(told));

    // "单条" tells at once.
    rig.view.numberBox = QStringLiteral("1");
    rig.logger.fault = Fault::Exception;
    rig.records.step(RecordDownload::Step::ByHand);
    QCOMPARE(rig.view.told.size(), 2);
    QVERIFY2(rig.view.told.last().contains(QStringLiteral("第 1 条")),
             qPrintable(rig.view.told.last()));
}

void TstCoreDownloads::portLostDuringDownload_data()
{
    QTest::addColumn<bool>("byRecord");
    QTest::newRow("page loop") << false;
    QTest::newRow("timed record download") << true;
}

// The port closed under a running download ends it, with one message that
// also names what was not read.
void TstCoreDownloads::portLostDuringDownload()
{
    QFETCH(bool, byRecord);
    Rig rig;
    rig.view.pages = QStringLiteral("4");
    rig.view.count = QStringLiteral("4");
    // A record is asked once; a page is asked three times before it is lost.
    rig.logger.script = {Fault::None, Fault::Silent, Fault::Silent, Fault::Silent};
    const int sent = byRecord ? 2 : 4;
    if (byRecord) {
        rig.records.start();
        rig.records.step(RecordDownload::Step::Timed);
        rig.records.step(RecordDownload::Step::Timed);
        rig.logger.close();
        rig.records.step(RecordDownload::Step::Timed);
        QCOMPARE(rig.view.numberBox, QStringLiteral("3"));
    } else {
        rig.waiter.onWait = [&](qint64, qint32 ms) {
            if (rig.logger.sent.size() == sent && ms == 600)
                rig.logger.close();
        };
        rig.pages.readPages(PageDownload::Extent::PageCount);
        QCOMPARE(rig.counter(), QStringLiteral("2"));
    }
    QCOMPARE(rig.logger.frames().size(), sent);
    QCOMPARE(rig.view.stepMs, 0);
    QVERIFY(!rig.view.progress);
    QCOMPARE(rig.gate.download(), CommandGate::Download::None);
    QCOMPARE(rig.view.told.size(), 1);
    const QString told = rig.view.told.last();
    QVERIFY2(told.contains(QStringLiteral("串口已关闭")) && told.contains(QStringLiteral("第 2 ")),
             qPrintable(told));
}

void TstCoreDownloads::fileThatFillsUpEndsTheDownload_data()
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
void TstCoreDownloads::fileThatFillsUpEndsTheDownload()
{
    QFETCH(bool, byRecord);
    QFETCH(QString, file);
    QFETCH(int, requests);
    Rig rig;
    rig.view.pages = QStringLiteral("4");
    rig.view.count = QStringLiteral("4");
    // Room for what the first request leaves, not for the second.
    const QByteArray earlier(byRecord ? 100 : 1000, 'x');
    QVERIFY(writeFileBytes(rig.file(QStringLiteral("page.txt")), earlier + "\r\n"));
    QVERIFY(writeFileBytes(rig.file(QStringLiteral("data.txt")), earlier + "\r\n"));
    const qint64 limit = earlier.size() + 2 + (byRecord ? 200 : 700);

    {
        const FileSizeLimit full{rlim_t(limit)};
        QVERIFY(full.ok());
        if (byRecord) {
            rig.records.start();
            for (int k = 0; k < 4 && rig.records.running(); ++k)
                rig.records.step(RecordDownload::Step::Timed);
        } else {
            rig.pages.readPages(PageDownload::Extent::PageCount);
        }
    }

    QCOMPARE(rig.logger.sent.size(), requests);
    QCOMPARE(rig.gate.download(), CommandGate::Download::None);
    QCOMPARE(rig.view.stepMs, 0);
    QVERIFY(!rig.view.progress);
    QCOMPARE(rig.view.told.size(), 1);
    const QString told = rig.view.told.last();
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

QTEST_GUILESS_MAIN(TstCoreDownloads)
#include "tst_coredownloads.moc"
