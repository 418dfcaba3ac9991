// The page and record downloads on the core alone: a view that records what
// they show stands in for the window.
#include "CoreRig.h"
#include "RecordingDownloadView.h"

#include "core/link/Hex.h"
#include "core/records/PageDownload.h"
#include "core/records/RecordDownload.h"
#include "core/records/RecordText.h"

#include <QFile>
#include <QTest>

using namespace tq;
using namespace tq::records;

namespace {

QString pageText(const FakeLogger &logger, int page)
{
    return replyEcho(logger.memory.mid((page - 1) * kPageBytes, kPageBytes));
}
} // namespace

class TstCoreDownloads : public QObject
{
    Q_OBJECT
private slots:
    void pagesShowTheirProgress();
    void stopEndsBeforeTheNextPage();
    void recordStepsUntilTheCount();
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

QTEST_GUILESS_MAIN(TstCoreDownloads)
#include "tst_coredownloads.moc"
