// The download that ends each request on its reply: the exchange itself on a
// fake logger and a virtual clock (a reply whole, in pieces, late, short,
// damaged, refused, missing, a port lost), and the download built on it.
#include "CoreRig.h"
#include "RecordingDownloadView.h"

#include "core/link/Frame.h"
#include "core/link/Hex.h"
#include "core/records/FastDownload.h"
#include "core/records/PageDownload.h"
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
    return ShowHex(logger.memory.mid((page - 1) * kPageBytes, kPageBytes));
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
    const FastDownload::Result r = fast.run(false);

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
    // Page 2 is damaged at every read; page 3's one frame could then be page
    // 2's late answer, so it is read twice.
    const QList<Fault> pages{Fault::None,       Fault::CorruptCrc, Fault::CorruptCrc,
                             Fault::CorruptCrc, Fault::None,       Fault::None};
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
            const FastDownload::Result r = download.run(false);
            texts[fast] = r.dataText;
            QCOMPARE(r.missedPages, QList<qint64>{2});
            frames[fast] = rig.logger.frames().mid(2);
        } else {
            RecordingView view;
            view.count = QStringLiteral("20");
            view.pages = QStringLiteral("3");
            PageDownload(rig.ctx, view).readPages(false);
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
    const FastDownload::Result r = fast.run(false);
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
    const FastDownload::Result r = fast.run(false);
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

QTEST_GUILESS_MAIN(TstFastDownload)
#include "tst_fastdownload.moc"
