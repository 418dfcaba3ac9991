// Processing and the export on the core alone: a view that records what they
// show stands in for the window.
#include "CoreRig.h"
#include "RecordFixture.h"
#include "XlsReadBack.h"

#include "core/export/RecordExport.h"
#include "core/link/NumberText.h"
#include "core/records/RecordText.h"

#include <QDir>
#include <QTest>

using namespace tq;

namespace {
// Holds the input as plain text and keeps what the run shows. The lines are joined into one
// string; each ends in "@" and its place, so counting "@" counts the lines.
struct RecordingView final : ExportView {
    QString source;
    QString limitBox = QStringLiteral("0");
    QString lines;
    QStringList counters;
    QList<std::pair<QString, Tone>> told;
    bool progress = false;
    // Called in the middle of a run, after the new line is added to lines, so a test can look at
    // the run or stop it from there.
    std::function<void()> onLine;

    std::optional<records::RecordReading> sourceRecords() const override
    {
        return records::readDataText(source);
    }
    std::optional<double> limit() const override { return number::parse(limitBox); }
    void clearLines() override { lines.clear(); }
    void appendLine(const QString &line) override
    {
        lines += line;
        if (onLine)
            onLine();
    }
    void showProgress(bool shown) override { progress = shown; }
    void showProcessing(int) override {}
    // The counter as the window shows it.
    void showCounter(double number) override { counters << records::plainDecimal(number); }
    void tell(const QString &text, Tone tone) override { told.append({text, tone}); }
};

// The names of the files in the rig's data folder. A folder that does not exist gives an empty
// list too, so "nothing saved" holds whether or not it was made.
QStringList workbooks(const CoreRig &rig)
{
    return QDir(rig.dir.filePath(QStringLiteral("data"))).entryList(QDir::Files);
}
} // namespace

class TstCoreExport : public QObject
{
    Q_OBJECT
private slots:
    void exportShowsProgressAndWritesTheWorkbook();
    void stopEndsTheRunAndSavesNothing();
};

void TstCoreExport::exportShowsProgressAndWritesTheWorkbook()
{
    CoreRig rig;
    rig.state.valuesPerRecord = 2;
    // A fixed time makes the file name known: month, day, hour and minute without leading zeros,
    // 7-30-8-44.xls.
    rig.ctx.now = [] { return QDateTime(QDate(2015, 7, 30), QTime(8, 44)); };
    RecordingView view;
    view.source = fixture::record(fixture::kTime, fixture::kTen) +
                  fixture::record(QStringLiteral("15 07 30 08 49 24"), fixture::kTen);
    RecordExport run(rig.ctx, view);
    bool marked = true;
    // running() is asked at each line, while exportWorkbook() has not yet returned; asked
    // afterwards it must be false.
    view.onLine = [&] { marked = marked && run.running(); };
    run.exportWorkbook();

    QVERIFY(marked);
    QVERIFY(!run.running());
    QVERIFY(!view.progress);
    QCOMPARE(view.counters, (QStringList{"1", "1", "1", "2"}));
    QCOMPARE(view.lines.count(u'@'), 2);
    QCOMPARE(workbooks(rig), QStringList{QStringLiteral("7-30-8-44.xls")});
    QCOMPARE(view.told.size(), 1);
    QCOMPARE(view.told[0].second, ExportView::Tone::Note);
    const XlsContent xls = readXls(rig.dir.filePath(QStringLiteral("data/7-30-8-44.xls")));
    QVERIFY2(xls.ok, qPrintable(xls.error));
    // Records start at row 3, with the time in column 1 and the values from column 2. The time
    // text keeps its trailing blank, and {4, 3} is the second record's second value.
    QCOMPARE(xls.cells.value({3, 1}), fixture::kTimeText + u' ');
    QCOMPARE(xls.cells.value({4, 3}), QStringLiteral("60.20"));
}

void TstCoreExport::stopEndsTheRunAndSavesNothing()
{
    CoreRig rig;
    RecordingView view;
    // Five records, one for each minute from 08:40 to 08:44.
    for (int i = 0; i < 5; ++i)
        view.source += fixture::record(QStringLiteral("15 07 30 08 4%1 24").arg(i), fixture::kTen);
    RecordExport run(rig.ctx, view);
    // The stop comes from within the second line's own call, so the third record must not be
    // shown.
    view.onLine = [&] {
        if (view.lines.count(u'@') == 2)
            run.stop();
    };
    run.exportWorkbook();

    QCOMPARE(view.lines.count(u'@'), 2);
    QVERIFY(workbooks(rig).isEmpty());
    // A stopped export ends without a message, neither success nor failure.
    QVERIFY(view.told.isEmpty());
    QVERIFY(rig.gate.idle());

    // Left in place, this would stop the next run at its second line as well.
    view.onLine = {};
    run.process(); // a stop holds for one run only
    // Five and not seven: the two lines of the stopped run do not stay in front of the new ones.
    QCOMPARE(view.lines.count(u'@'), 5);
}

QTEST_GUILESS_MAIN(TstCoreExport)
#include "tst_coreexport.moc"
