// The download that ends each request on its reply: the exchange itself on a
// fake logger and a virtual clock (a reply whole, in pieces, late, short,
// damaged, refused, missing, a port lost), and the download built on it.
#include "CoreRig.h"
#include "RecordingDownloadView.h"

#include "core/link/Frame.h"
#include "core/link/Hex.h"
#include "core/records/FastDownload.h"
#include "core/records/PageDownload.h"
#include "core/records/RecordMessages.h"
#include "core/records/RecordText.h"

#include <QFile>
#include <QTest>

using namespace tq;
using namespace tq::records;
using Fault = FakeLogger::Fault;

namespace {
// A page at 9600 baud: 8 + 205 bytes on the wire (222 ms) and the margin.
constexpr qint64 kPageTimeoutMs = 222 + 100;
const LineTiming kAt9600{9600};

// Twenty records in the memory, every other byte telling its address.
void fillMemory(FakeLogger &logger)
{
    for (int i = 0; i < logger.memory.size(); ++i)
        logger.memory[i] = char((i * 7 + i / 256) & 0xFF);
    for (int n = 1; n <= 20; ++n) {
        QByteArray record("\x5B\x5D\x15\x07\x30\x08\x44", 7);
        record.append(char(0x20 + n));
        record.append(QByteArray(20, char(n)));
        logger.storeRecord(n, record);
    }
    logger.holding[0x26] = 20;
    logger.holding[0x27] = 20 * 28; // pages 1 to 3
}

QString pageText(const FakeLogger &logger, qint64 page)
{
    return replyEcho(logger.memory.mid((page - 1) * kPageBytes, kPageBytes));
}

// Forty records, each different (pages 1 to 6, records across page ends), on
// a logger with one transmitter whose replies take their time on the wire
// (about a byte a millisecond, as at 9600 baud).
constexpr qint64 kFortyPages = 6;
void fillForty(FakeLogger &logger)
{
    fillMemory(logger);
    for (int n = 1; n <= 40; ++n) {
        QByteArray record("\x5B\x5D\x15\x07\x30\x08", 6);
        record.append(char(n / 10 * 16 + n % 10)); // minute, BCD
        record.append(char(0x00));
        for (int i = 0; i < 10; ++i)
            record.append(char(n)).append(char(i));
        logger.storeRecord(n, record);
    }
    logger.holding[0x26] = 40;
    logger.holding[0x27] = 40 * 28;
    logger.oneAtATime = true;
    logger.pieceBytes = 10;
    logger.pieceGapMs = 10;
}

// Requests for the record memory at a byte address.
int pageReads(const FakeLogger &logger, qint64 address)
{
    return int(logger.frames().count(frame::read(2, 4, quint16(address), 100)));
}
} // namespace

class TstFastDownload : public QObject
{
    Q_OBJECT
private slots:
    void exchangeEndsOnItsReply_data();
    void exchangeEndsOnItsReply();
    void timingOfTheWire_data();
    void timingOfTheWire();
    void downloadReadsThePagesThatHoldRecords();
    void sameTextAsThePageDownload();
    void noRecords();
    void stopAndPortLost_data();
    void stopAndPortLost();
    void lateOrLostRepliesCostARetry_data();
    void lateOrLostRepliesCostARetry();
    void markersOutOfPlace_data();
    void markersOutOfPlace();
};

void TstFastDownload::exchangeEndsOnItsReply_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("kind");    // Answer::Kind
    QTest::addColumn<qint64>("took"); // ms on the virtual clock
    using K = Answer::Kind;
    // The fake answers 30 ms after the request; the quiet gap is 50 ms.
    QTest::newRow("in one piece") << int(Fault::None) << 1 << int(K::Reply) << qint64(30);
    QTest::newRow("in four pieces 10 ms apart")
        << int(Fault::None) << 4 << int(K::Reply) << qint64(30 + 3 * 10);
    QTest::newRow("refused") << int(Fault::Exception) << 1 << int(K::Exception) << qint64(30);
    QTest::newRow("cut short: the quiet gap ends it")
        << int(Fault::Truncate) << 1 << int(K::None) << qint64(30 + 50);
    QTest::newRow("CRC wrong: the quiet gap ends it")
        << int(Fault::CorruptCrc) << 1 << int(K::None) << qint64(30 + 50);
    QTest::newRow("silence: the timeout ends it")
        << int(Fault::Silent) << 1 << int(K::None) << kPageTimeoutMs;
    QTest::newRow("later than the timeout")
        << int(Fault::Late) << 1 << int(K::None) << kPageTimeoutMs;
}

void TstFastDownload::exchangeEndsOnItsReply()
{
    QFETCH(int, fault);
    QFETCH(int, pieces);
    QFETCH(int, kind);
    QFETCH(qint64, took);
    CoreRig rig;
    fillMemory(rig.logger);
    rig.logger.fault = Fault(fault);
    rig.logger.replyPieces = pieces;
    rig.logger.truncateTo = 120;
    rig.logger.lateDelayMs = kPageTimeoutMs + 100;
    const QByteArray request = frame::read(2, 4, 400, 100);

    auto cycle = rig.link.begin();
    cycle->prepare();
    const qint64 start = rig.waiter.nowMs();
    const Reception r = cycle->awaitRead(request, kAt9600);
    QCOMPARE(rig.waiter.nowMs() - start, took);
    QCOMPARE(int(r.answer.kind), kind);
    if (r.answered())
        QCOMPARE(r.answer.frame, FakeLogger::readReply(2, 4, rig.logger.memory.mid(400, 200)));
    QVERIFY(rig.waiter.waits.isEmpty()); // no fixed wait
}

void TstFastDownload::timingOfTheWire_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<qint64>("pageWire"); // 8 + 205 bytes
    QTest::addColumn<qint64>("gap");
    QTest::newRow("2400") << 2400 << qint64(888) << qint64(50);
    QTest::newRow("9600") << 9600 << qint64(222) << qint64(50);
    QTest::newRow("57600") << 57600 << qint64(37) << qint64(50);
    QTest::newRow("300: the gap is 3.5 characters and more") << 300 << qint64(7100) << qint64(134);
}

void TstFastDownload::timingOfTheWire()
{
    QFETCH(int, baud);
    QFETCH(qint64, pageWire);
    QFETCH(qint64, gap);
    const LineTiming t{baud};
    QCOMPARE(LineTiming::wireMs(213, baud), pageWire);
    QCOMPARE(t.timeoutMs(8, 205), pageWire + 100);
    QCOMPARE(t.gapMs(), gap);
}

void TstFastDownload::downloadReadsThePagesThatHoldRecords()
{
    CoreRig rig;
    fillMemory(rig.logger);
    FastDownload fast(rig.ctx, 9600);
    QList<qint64> progress;
    fast.onProgress = [&](const FastDownload::Progress &p) {
        QCOMPARE(p.pages, 3);
        progress.append(p.page);
    };
    const qint64 start = rig.waiter.nowMs();
    const FastDownload::Result r = fast.run(FastDownload::Extent::RecordPages);

    QCOMPARE(int(r.end), int(FastDownload::Result::End::Done));
    QCOMPARE(r.recordCount, 20);
    QCOMPARE(r.pointer, 560);
    QCOMPARE(r.pages, 3);
    QCOMPARE(progress, (QList<qint64>{1, 2, 3}));
    QCOMPARE(r.dataText,
             pageText(rig.logger, 1) + pageText(rig.logger, 2) + pageText(rig.logger, 3));
    QVERIFY(r.missedPages.isEmpty());
    // The count, the pointer and three pages, each as soon as it is answered.
    QCOMPARE(rig.logger.sent.size(), 5);
    QCOMPARE(rig.waiter.nowMs() - start, 5 * 30);
    QVERIFY(rig.waiter.waits.isEmpty());
}

// The text and page.txt are those of the page download for the same pages,
// a page that stays damaged included (as its gap mark).
void TstFastDownload::sameTextAsThePageDownload()
{
    // Page 2 is damaged at every read; the line settles, and page 3 is read
    // once.
    const QList<Fault> pages{Fault::None, Fault::CorruptCrc, Fault::CorruptCrc, Fault::CorruptCrc,
                             Fault::None};
    QString texts[2];
    QByteArray files[2];
    QList<QByteArray> frames[2];
    for (const bool fast : {false, true}) {
        CoreRig rig;
        fillMemory(rig.logger);
        rig.logger.script = pages;
        if (fast) {
            rig.logger.script.prepend(Fault::None); // the count
            rig.logger.script.prepend(Fault::None); // the pointer
            FastDownload download(rig.ctx, 9600);
            const FastDownload::Result r = download.run(FastDownload::Extent::RecordPages);
            texts[fast] = r.dataText;
            QCOMPARE(r.missedPages, QList<qint64>{2});
            frames[fast] = rig.logger.frames().mid(2);
        } else {
            RecordingView view;
            view.count = QStringLiteral("20");
            view.pages = QStringLiteral("3");
            PageDownload(rig.ctx, view).readPages(PageDownload::Extent::PageCount);
            texts[fast] = view.data;
            frames[fast] = rig.logger.frames();
        }
        QFile f(rig.folder.file(QStringLiteral("page.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        files[fast] = f.readAll();
    }
    QCOMPARE(texts[1], texts[0]);
    QVERIFY(texts[1].contains(gapText(200, 200)));
    QCOMPARE(files[1], files[0]);
    QCOMPARE(frames[1], frames[0]);
}

void TstFastDownload::noRecords()
{
    CoreRig rig;
    fillMemory(rig.logger);
    rig.logger.holding[0x26] = 0;
    rig.logger.holding[0x27] = 0;
    FastDownload fast(rig.ctx, 9600);
    const FastDownload::Result r = fast.run(FastDownload::Extent::RecordPages);
    QCOMPARE(int(r.end), int(FastDownload::Result::End::NoRecords));
    QCOMPARE(rig.logger.sent.size(), 2);
    QVERIFY(r.dataText.isEmpty());
    QVERIFY(!QFile::exists(rig.folder.file(QStringLiteral("page.txt"))));
}

void TstFastDownload::stopAndPortLost_data()
{
    QTest::addColumn<bool>("closePort");
    QTest::addColumn<int>("end");
    QTest::addColumn<qint64>("asked");
    using E = FastDownload::Result::End;
    // 停止 while page 2 is under way: page 2 is finished, page 3 never asked.
    QTest::newRow("停止 during page 2") << false << int(E::Stopped) << qint64(2);
    QTest::newRow("port lost during page 2") << true << int(E::PortLost) << qint64(2);
}

void TstFastDownload::stopAndPortLost()
{
    QFETCH(bool, closePort);
    QFETCH(int, end);
    QFETCH(qint64, asked);
    CoreRig rig;
    fillMemory(rig.logger);
    FastDownload fast(rig.ctx, 9600);
    bool onPage2 = false;
    fast.onProgress = [&](const FastDownload::Progress &p) { onPage2 = p.page == 2; };
    rig.waiter.onWait = [&](qint64, qint32) {
        if (!std::exchange(onPage2, false))
            return;
        if (closePort)
            rig.logger.close();
        else
            fast.stop();
    };
    const FastDownload::Result r = fast.run(FastDownload::Extent::RecordPages);
    QCOMPARE(int(r.end), end);
    QCOMPARE(r.pagesAsked, asked);
    QCOMPARE(r.dataText.startsWith(pageText(rig.logger, 1)), true);
    if (!closePort) {
        QCOMPARE(r.dataText, pageText(rig.logger, 1) + pageText(rig.logger, 2));
        QCOMPARE(rig.logger.sent.size(), 2 + 2);
    } else {
        // The page under way when the port went is a gap; nothing more is sent.
        QCOMPARE(r.dataText, pageText(rig.logger, 1) + gapText(200, 200));
        QCOMPARE(rig.logger.sent.size(), 2 + 2);
    }
}

// One fault on the replies for page 3 in 快速读取 and in 按页读取所有记录:
// every page read ends up as the logger holds it, in its own place; a reply
// that comes late is never taken for the next page's. Only a lasting silence
// or a refusal for good loses the page, and three silent pages stop the
// download.
void TstFastDownload::lateOrLostRepliesCostARetry_data()
{
    QTest::addColumn<bool>("fast");
    QTest::addColumn<QList<int>>("faults"); // for the requests of page 3 on
    QTest::addColumn<double>("lateBy");     // in reply windows, for Fault::Late
    QTest::addColumn<int>("code");          // for Fault::Exception
    QTest::addColumn<int>("page3Reads");
    QTest::addColumn<QList<qint64>>("missed");
    QTest::addColumn<bool>("silentLine");

    const int silent = int(Fault::Silent), late = int(Fault::Late), refused = int(Fault::Exception);
    for (const bool fast : {true, false}) {
        const char *mode = fast ? "快速读取" : "按页读取所有记录";
        const auto row = [mode](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", mode, name);
        };
        row("silent once") << fast << QList<int>{silent} << 0.0 << 0 << 2 << QList<qint64>{}
                           << false;
        row("silent three times: a gap, named") << fast << QList<int>{silent, silent, silent} << 0.0
                                                << 0 << 3 << QList<qint64>{3} << false;
        // Page 3 three times, then pages 4 and 5 once each.
        row("three silent pages in a row: the line is silent")
            << fast << QList<int>{silent, silent, silent, silent, silent} << 0.0 << 0 << 3
            << QList<qint64>{3, 4, 5} << true;
        // In the fixed wait of a page (500 ms) the reply still ends in time.
        row("late by half a window")
            << fast << QList<int>{late} << 0.5 << 0 << (fast ? 2 : 1) << QList<qint64>{} << false;
        row("late by one and a half windows")
            << fast << QList<int>{late} << 1.5 << 0 << 2 << QList<qint64>{} << false;
        // The retry's own answer waits behind the late one: a second retry.
        row("late by three windows")
            << fast << QList<int>{late} << 3.0 << 0 << 3 << QList<qint64>{} << false;
        row("device failure (04) once")
            << fast << QList<int>{refused} << 0.0 << 4 << 2 << QList<qint64>{} << false;
        row("busy (06) once") << fast << QList<int>{refused} << 0.0 << 6 << 2 << QList<qint64>{}
                              << false;
        row("illegal data address (02): not asked again")
            << fast << QList<int>{refused} << 0.0 << 2 << 1 << QList<qint64>{3} << false;
    }
}

void TstFastDownload::lateOrLostRepliesCostARetry()
{
    QFETCH(bool, fast);
    QFETCH(QList<int>, faults);
    QFETCH(double, lateBy);
    QFETCH(int, code);
    QFETCH(int, page3Reads);
    QFETCH(QList<qint64>, missed);
    QFETCH(bool, silentLine);
    CoreRig rig;
    fillForty(rig.logger);
    const qint64 window = fast ? kPageTimeoutMs : 500;
    rig.logger.lateDelayMs = rig.logger.replyDelayMs + qint64(lateBy * double(window));
    rig.logger.exceptionCode = quint8(code);
    // The count and the pointer (快速读取 only), pages 1 and 2, then the faults.
    rig.logger.script = QList<Fault>(fast ? 4 : 2, Fault::None);
    for (int f : faults)
        rig.logger.script.append(Fault(f));

    QString text;
    QList<qint64> missedPages;
    qint64 asked = 0;
    bool lineSilent = false;
    if (fast) {
        FastDownload download(rig.ctx, 9600);
        const FastDownload::Result r = download.run(FastDownload::Extent::RecordPages);
        QCOMPARE(r.pages, kFortyPages);
        text = r.dataText;
        missedPages = r.missedPages;
        asked = r.pagesAsked;
        lineSilent = r.end == FastDownload::Result::End::LineSilent;
        QCOMPARE(int(r.end), int(silentLine ? FastDownload::Result::End::LineSilent
                                            : FastDownload::Result::End::Done));
    } else {
        RecordingView view;
        view.count = QStringLiteral("40");
        view.pages = QString::number(kFortyPages);
        PageDownload(rig.ctx, view).readPages(PageDownload::Extent::PageCount);
        text = view.data;
        for (qint64 page = 1; page <= kFortyPages; ++page)
            asked += pageReads(rig.logger, (page - 1) * kPageBytes) > 0;
        lineSilent = view.told.join(u'\n').contains(records::message::lineSilent(3));
        QCOMPARE(view.told.isEmpty(), missed.isEmpty());
    }
    QCOMPARE(lineSilent, silentLine);
    if (fast)
        QCOMPARE(missedPages, missed);
    QCOMPARE(pageReads(rig.logger, 400), page3Reads);

    QString expected;
    for (qint64 page = 1; page <= asked; ++page)
        expected += missed.contains(page) ? gapText((page - 1) * kPageBytes, kPageBytes)
                                          : pageText(rig.logger, page);
    QCOMPARE(text, expected);
    QCOMPARE(asked, silentLine ? 5 : kFortyPages);
}

// A reply whose record markers are not where the address puts them is some
// other block's: the page is asked again, and the reply is never used.
void TstFastDownload::markersOutOfPlace_data()
{
    QTest::addColumn<qint64>("address");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("inPlace");
    QByteArray page(200, char(0xFF));
    QTest::newRow("unwritten memory") << qint64(200) << page << true;
    QByteArray page2 = page;
    page2.replace(24, 2, "\x5B\x5D"); // 200 + 24 = 224 = 8 x 28
    QTest::newRow("page 2, a record at 224") << qint64(200) << page2 << true;
    QTest::newRow("page 3 given page 2's bytes") << qint64(400) << page2 << false;
    QByteArray stray = page2;
    stray.replace(100, 2, "\x5B\x5D");
    QTest::newRow("a stray marker among values") << qint64(200) << stray << true;
    const QByteArray record = QByteArray("\x5B\x5D", 2) + QByteArray(26, 0x15);
    QTest::newRow("a record at its own address") << qint64(28 * 5) << record << true;
    QTest::newRow("a record four bytes off") << qint64(28 * 5 + 4) << record << false;
}

void TstFastDownload::markersOutOfPlace()
{
    QFETCH(qint64, address);
    QFETCH(QByteArray, data);
    QFETCH(bool, inPlace);
    QCOMPARE(markersInPlace(data, address), inPlace);
}

QTEST_GUILESS_MAIN(TstFastDownload)
#include "tst_fastdownload.moc"
