// ReadPage on the core alone: the request it sends and how long it waits,
// what it does with each kind of reply, the line it leaves in page.txt, and
// the calls that send nothing.
#include "CoreRig.h"
#include "DownloadFixture.h"
#include "FileBytes.h"
#include "HexBytes.h"

#include "core/link/Hex.h"
#include "core/records/PageReader.h"
#include "core/records/RecordText.h"

#include <QFile>
#include <QTest>

using namespace tq;
using namespace downloadfixture;
using Fault = FakeLogger::Fault;

namespace {
// The core on the fake logger, whose memory holds records 1 to 4.
struct Rig : CoreRig {
    Rig() { fillMemory(logger); }
    QString text(int address, int bytes) const { return memoryText(logger, address, bytes); }
    QString file(const QString &name) const { return dir.filePath(name); }
};
} // namespace

class TstPageReader : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void replies_data();
    void replies();
    void sendsNothing_data();
    void sendsNothing();
};

void TstPageReader::frames_data()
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

void TstPageReader::frames()
{
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(QByteArray, frame);
    QFETCH(int, wait);
    Rig rig;
    const auto read = records::ReadPage(rig.ctx, address, count);
    QCOMPARE(rig.logger.frames().size(), 1);
    QCOMPARE(rig.logger.frames().first().left(frame.size()), frame);
    QCOMPARE(rig.waiter.waits, QList<qint32>{wait});
    QCOMPARE(rig.display.command, requestEcho(rig.logger.frames().first()));
    QCOMPARE(read.status, records::PageRead::Status::Good);
    QCOMPARE(read.text, rig.text(address, 2 * count));
}

void TstPageReader::replies_data()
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

void TstPageReader::replies()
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
    rig.display.state = QStringLiteral("old");
    QVERIFY(writeFileBytes(rig.file(QStringLiteral("page.txt")), "\"old\"\r\n"));

    const auto read = records::ReadPage(rig.ctx, 400, 100);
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
    const QByteArray file = fileBytes(rig.file(QStringLiteral("page.txt")));
    QCOMPARE(file, "\"old\"\r\n\"" + text.toLatin1() + "\"\r\n");
    if (good) {
        QCOMPARE(file.size() - 7, 602 + 2);
        QCOMPARE(rig.display.state, replyEcho(goodReply));
    } else if (answer == 0 && faults.value(0) != int(Fault::Exception)) {
        // A reply that fails its CRC is not shown.
        QCOMPARE(rig.display.state, QStringLiteral("old"));
    }
}

void TstPageReader::sendsNothing_data()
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

void TstPageReader::sendsNothing()
{
    QFETCH(bool, portOpen);
    QFETCH(qint64, address);
    QFETCH(int, count);
    QFETCH(int, status);
    Rig rig;
    if (!portOpen)
        rig.logger.close();
    rig.display.state = QStringLiteral("old");
    const auto read = records::ReadPage(rig.ctx, address, count);
    QCOMPARE(int(read.status), status);
    QCOMPARE(read.reads, 0);
    QVERIFY(read.text.isEmpty());
    QVERIFY(rig.logger.sent.isEmpty());
    QVERIFY(rig.waiter.waits.isEmpty());
    QVERIFY(!QFile::exists(rig.file(QStringLiteral("page.txt"))));
    QCOMPARE(rig.display.state, QStringLiteral("old"));
}

QTEST_GUILESS_MAIN(TstPageReader)
#include "tst_pagereader.moc"
