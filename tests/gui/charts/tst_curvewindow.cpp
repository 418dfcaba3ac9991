// "显示曲线" on the real window and the window "温湿度曲线" offscreen: the
// curves against what "处理数据" shows, the gaps, the legend that hides a
// curve, zoom and reset, the hover read-out, the statistics table with its
// limits, the saved picture and the report.
#include "Clicks.h"
#include "PdfText.h"
#include "RecordFixture.h"
#include "TestRig.h"

#include "core/export/RecordProcessor.h"
#include "gui/charts/CurveDisplay.h"
#include "gui/charts/CurveWindow.h"
#include "gui/export/DataExport.h"
#include "ui_frmMain.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>

#include <set>

using namespace tq;

namespace {

using Missing = std::set<std::pair<int, int>>; // (value index, record)

// n records five minutes apart from 08:00 on 30 July 2015 with ten values:
// temperatures 20.00 + r/10 + i/100, humidities 50.00 + r/5 + i/100; the
// listed readings are the logger's mark for none (FFFF).
QString recordsText(int n, const Missing &missing = {}, int leftOutBefore = -1)
{
    QString raw;
    // The minute of a record follows from its number r alone, so the extra record put in for
    // leftOutBefore shifts no other: record 3 stays at 08:15 with or without it. The default -1
    // equals no r and adds nothing.
    for (int r = 0; r < n; ++r) {
        if (r == leftOutBefore)
            raw += fixture::record(QStringLiteral("15 07 30 25 00 00"), {}); // hour 25: no time
        QStringList words;
        for (int i = 0; i < 10; ++i) {
            // Readings are hundredths written as four hex digits. For i = 0 and r = 3, v is 2000 +
            // 30 = 2030, written 07ee and read back as 20.30. Odd i are humidities: i = 5, r = 6
            // gives 5125, that is 51.25. Because i is added at the end, no two curves hold the
            // same values.
            const int v = i % 2 == 0 ? 2000 + r * 10 + i : 5000 + r * 20 + i;
            words << (missing.count({i, r}) ? QStringLiteral("FFFF")
                                            : QStringLiteral("%1").arg(v, 4, 16, QChar(u'0')));
        }
        // Full hours carry over: record 12 is at minute 60 and becomes 09 00. The times stay
        // within the one day as long as r is below 192, where the hour would reach 24.
        const int minutes = r * 5;
        raw += fixture::record(QStringLiteral("15 07 30 %1 %2 00")
                                   .arg(8 + minutes / 60, 2, 10, QChar(u'0'))
                                   .arg(minutes % 60, 2, 10, QChar(u'0')),
                               words);
    }
    return raw;
}

// The x values of the points are milliseconds since the epoch held as doubles. Turned into a
// QDateTime, a failed QCOMPARE prints a readable local time instead of a long number.
QDateTime localTime(qreal msecs)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(msecs));
}

// Joins the pieces of curve s in their order, so the gaps between them can no longer be seen. A
// test about the gaps has to look at the pieces themselves.
QList<QPointF> pointsOf(const CurveWindow &w, int s)
{
    QList<QPointF> all;
    for (QLineSeries *piece : w.pieces(s))
        all += piece->points();
    return all;
}

// The text of one column from top to bottom. Each cell of it must hold an item, since item() gives
// null for an empty cell and the pointer is used untested.
QStringList column(QTableWidget *table, int c)
{
    QStringList cells;
    for (int r = 0; r < table->rowCount(); ++r)
        cells << table->item(r, c)->text();
    return cells;
}

// Where the view shows a value of curve s.
QPoint viewPosition(CurveWindow &w, int s, const QPointF &value)
{
    // Temperatures and humidities hang on different vertical axes, so mapToPosition needs a series
    // of the curve to pick the right scale. The result goes from chart to scene to viewport
    // coordinates, the ones a mouse event takes. The curve needs at least one piece; a curve
    // without readings still has an empty one.
    QChart *chart = w.chart();
    const QPointF inChart = chart->mapToPosition(value, w.pieces(s).constFirst());
    return w.view()->mapFromScene(chart->mapToScene(inChart));
}

// The middle of the legend entry of curve s, in the view.
QPoint legendPosition(CurveWindow &w, int s)
{
    // The entry is found by the text it shows, which has to equal the heading of the curve
    // exactly.
    const QString name = w.curves().series.at(s).heading;
    for (QGraphicsItem *item : w.chart()->legend()->childItems()) {
        // Qt Charts has no public call for the place of a legend entry, so the graphics items
        // below the legend are searched. Taking each child together with its own children finds a
        // text that lies two or three levels below the legend.
        const QList<QGraphicsItem *> inner = item->childItems() + QList<QGraphicsItem *>{item};
        for (QGraphicsItem *i : inner) {
            for (QGraphicsItem *t : i->childItems()) {
                // The items under an entry are of several kinds; the cast gives null for those
                // that are no text. Hidden texts are passed over too, since a click on their place
                // would reach no entry.
                auto *text = dynamic_cast<QGraphicsTextItem *>(t);
                if (text && text->toPlainText() == name && text->isVisible())
                    return w.view()->mapFromScene(text->sceneBoundingRect().center());
            }
        }
    }
    // A null point says that no visible entry has this name. A caller should test it before
    // clicking, or the click goes to the corner of the view.
    return {};
}

// A rig whose curve window has been opened by a click on cmdShowCurves. The window belongs to the
// main window inside rig, so the pointer is valid only as long as this object lives, and it is
// null when the click opened no window.
struct ShownCurves {
    TestRig rig;
    CurveWindow *window = nullptr;

    explicit ShownCurves(const QString &raw, int V = 10)
    {
        // The number of values per record and the source text must both be in place before the
        // click, because the curves are made from them at that moment. The window is fetched last,
        // as it exists only after the click.
        rig.ctx().state.valuesPerRecord = qint16(V);
        rig.form().ui->txtReceive->setPlainText(raw);
        click(rig.form().ui->cmdShowCurves);
        window = rig.window->curves().window();
    }
};

} // namespace

// QtTest runs the private slots in the order declared; a slot ending in _data fills the rows for
// the test of the same name, which then runs once per row. The class has no fields, and each test
// builds its own TestRig, so no test depends on what another left behind.
class TstCurveWindow : public QObject
{
    Q_OBJECT
private slots:
    void buttonBesideTheProcessingButtons();
    void opensAndChangesNothing();
    void readsTopToBottom();
    void curvesAreTheProcessedRecords_data();
    void curvesAreTheProcessedRecords();
    void gapsWhereReadingsAreMissing_data();
    void gapsWhereReadingsAreMissing();
    void nothingToDraw_data();
    void nothingToDraw();
    void axesOfTheKindsDrawn_data();
    void axesOfTheKindsDrawn();
    void legendHidesCurveAndItsRow();
    void zoomAndReset();
    void hoverShowsNearestPoint();
    void statisticsTable();
    void limits_data();
    void limits();
    void savedPictures();
    void pictureFolderCannotBeMade();
    void reportsIntoData();
    void reportRefused_data();
    void reportRefused();
};

// Right of "清空显示区" in the row of the processing buttons, where it moves
// and resizes none of them.
void TstCurveWindow::buttonBesideTheProcessingButtons()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    // A fixed size makes the layout the same on each run, whatever size the window would choose
    // for itself.
    rig.window->resize(1080, 690);
    rig.window->show();
    // A widget on a tab that is not selected counts as not visible, so the tab has to be chosen
    // before isVisible() is asked.
    ui->SSTab1->setCurrentIndex(0);
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QCOMPARE(ui->cmdShowCurves->text(), QStringLiteral("显示曲线"));
    QVERIFY(ui->cmdShowCurves->isVisible());
    QVERIFY(ui->SSTab1->widget(0)->isAncestorOf(ui->cmdShowCurves));
    QCOMPARE(ui->cmdShowCurves->y(), ui->Command3->y());
    QVERIFY(ui->cmdShowCurves->x() > ui->cmdClearShow->geometry().right());

    // The neighbours are measured with the button in the row and again with it hidden. If any of
    // them gave way to the button, its rectangle would differ between the two.
    const QList<QWidget *> row = {ui->cmdReadAllpage, ui->Command3, ui->cmdDoWithData,
                                  ui->cmdClearShow,   ui->SSTab2,   ui->PicCounter};
    QList<QRect> with;
    for (QWidget *w : row)
        with << w->geometry();
    ui->cmdShowCurves->hide();
    // A layout reacts to a hidden widget through posted events. Without running them here the old
    // rectangles would be compared with themselves and the check would prove nothing.
    QApplication::processEvents();
    for (int k = 0; k < row.size(); ++k)
        QVERIFY2(row.at(k)->geometry() == with.at(k), qPrintable(row.at(k)->objectName()));
}

// Puts marks of its own into the fields that processing the data would fill, such as 共9条 and 9 for
// a source of six records. Opening the curves must leave these marks, the source text and the
// folder as they were; a call that processed the records on the way would overwrite them.
void TstCurveWindow::opensAndChangesNothing()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    rig.ctx().state.valuesPerRecord = 10;
    const QString raw = recordsText(6, {{0, 2}});
    ui->txtReceive->setPlainText(raw);
    ui->txtHaveDone->setPlainText(QStringLiteral("old lines"));
    ui->Label4_3->setText(QStringLiteral("共9条"));
    ui->lblCountIC->setText(QStringLiteral("9"));
    // Hidden entries are listed as well, so a temporary file left by the click would also show up
    // in the comparison after it.
    const QStringList files = QDir(rig.dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

    click(ui->cmdShowCurves);
    CurveWindow *w = rig.window->curves().window();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("温湿度曲线"));
    QVERIFY(rig.messages.shown.isEmpty());

    QCOMPARE(ui->txtReceive->toPlainText(), raw);
    QCOMPARE(ui->txtHaveDone->toPlainText(), QStringLiteral("old lines"));
    QCOMPARE(ui->Label4_3->text(), QStringLiteral("共9条"));
    QCOMPARE(ui->lblCountIC->text(), QStringLiteral("9"));
    // isHidden() holds for a widget that is itself hidden, while a false isVisible() could also
    // just mean that a parent is not on screen.
    QVERIFY(ui->PicCounter->isHidden());
    QVERIFY(!rig.window->dataExport().workTables());
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::AllEntries | QDir::Hidden), files);

    // A second click shows the text as it is now, in one window.
    ui->txtReceive->setPlainText(recordsText(3));
    // From here on w is not used again: window() is asked anew, so the checks hold whether the
    // click refills the first window or replaces it.
    click(ui->cmdShowCurves);
    QVERIFY(rig.window->curves().window());
    QCOMPARE(rig.window->curves().window()->curves().records(), 3);
    // Counts the curve windows anywhere in the object tree of the main window, so an earlier one
    // left behind would be found even if window() no longer returned it.
    QCOMPARE(rig.window->findChildren<CurveWindow *>().size(), 1);
}

// The buttons and the limit boxes on top, the chart, then the table: on
// screen and in the tab order alike.
void TstCurveWindow::readsTopToBottom()
{
    ShownCurves shown(recordsText(6));
    CurveWindow *w = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Object names in the expected order. The list serves both as the filter for the walk below
    // and as the result it must give.
    const QStringList order = {
        QStringLiteral("cmdResetZoom"),        QStringLiteral("cmdSavePicture"),
        QStringLiteral("cmdReport"),           QStringLiteral("chkReportRecords"),
        QStringLiteral("txtTemperatureLower"), QStringLiteral("txtTemperatureUpper"),
        QStringLiteral("txtHumidityLower"),    QStringLiteral("txtHumidityUpper"),
        QStringLiteral("chartCurves"),         QStringLiteral("tblStatistics")};

    QStringList tabbed;
    QWidget *first = w->findChild<QWidget *>(order.constFirst());
    QWidget *next = first;
    // The focus chain is a ring through all widgets of the window, so the walk ends when it is
    // back at the first part or has found all ten. It starts with the first part itself, which is
    // why the test comes at the end.
    do {
        // Labels and inner widgets are in the chain too and are passed over by name. A part that
        // Tab cannot reach is left out of tabbed, so the comparison below fails for it as well.
        if (order.contains(next->objectName()) && (next->focusPolicy() & Qt::TabFocus))
            tabbed << next->objectName();
        next = next->nextInFocusChain();
    } while (next != first && tabbed.size() < order.size());
    QCOMPARE(tabbed, order);

    // The parts may sit in different parents, where their own y values could not be compared;
    // mapTo brings them all to the coordinates of the window.
    const auto top = [w](const QString &name) {
        QWidget *part = w->findChild<QWidget *>(name);
        return part->mapTo(w, QPoint(0, 0)).y();
    };
    QVERIFY(top(QStringLiteral("cmdResetZoom")) < top(QStringLiteral("chartCurves")));
    QVERIFY(top(QStringLiteral("txtHumidityUpper")) < top(QStringLiteral("chartCurves")));
    QVERIFY(top(QStringLiteral("chartCurves")) < top(QStringLiteral("lblHover")));
    QVERIFY(top(QStringLiteral("lblHover")) < top(QStringLiteral("tblStatistics")));
}

// Every point is a value of a line "处理数据" writes, at that line's time;
// every value of those lines but "--" (no reading) is a point.
void TstCurveWindow::curvesAreTheProcessedRecords_data()
{
    // The rows give only input. What the curves should hold is worked out in the test from the
    // lines that Command3 writes for the same input.
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("V");
    QTest::addColumn<QString>("limit");
    QTest::newRow("V 10, missing readings")
        << recordsText(12, {{0, 3}, {5, 0}, {9, 11}}) << 10 << QStringLiteral("0");
    QTest::newRow("record limit 5") << recordsText(12, {{0, 3}}) << 10 << QStringLiteral("5");
    QTest::newRow("V 4: four curves") << recordsText(4) << 4 << QStringLiteral("0");
    // Six good records with one of hour 25 between the third and the fourth, and a gap mark after
    // the last. Neither may become a point, nor move the points around it.
    QTest::newRow("a record left out")
        << recordsText(6, {}, 3) + QStringLiteral(" [GAP:200+200]") << 10 << QStringLiteral("0");
}

// Clicks Command3 first and reads its lines from txtHaveDone, then opens the curves from the same
// text, value count and record limit. The lines are turned into one list of points per curve and
// compared point by point, so the curves cannot drift from what the table of lines shows.
void TstCurveWindow::curvesAreTheProcessedRecords()
{
    QFETCH(QString, raw);
    QFETCH(int, V);
    QFETCH(QString, limit);
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    rig.ctx().state.valuesPerRecord = qint16(V);
    ui->txtReceive->setPlainText(raw);
    ui->txtRecord->setText(limit);
    click(ui->Command3);
    const QStringList lines = ui->txtHaveDone->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    rig.messages.shown.clear();
    click(ui->cmdShowCurves);
    CurveWindow *w = rig.window->curves().window();
    QVERIFY(w);

    QList<QList<QPointF>> expected(V);
    for (const QString &line : lines) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        // The C locale keeps the parsing independent of the machine's language; the Chinese
        // characters in the format stand for themselves. The result is local time, as are the
        // times of the points.
        const QDateTime time =
            QLocale::c().toDateTime(fields.at(0), QStringLiteral("yyyy年MM月dd日HH时mm分ss秒"));
        QVERIFY(time.isValid());
        // Field 0 is the time and the last field is no reading, so value i is field i + 1 and must
        // lie before the last. With V = 4 a full line has six fields, and i runs from 0 to 3,
        // using fields 1 to 4. A shorter line ends the loop early.
        for (int i = 0; i < V && i + 1 < fields.size() - 1; ++i) {
            if (fields.at(i + 1) != QStringLiteral("--"))
                expected[i].append(
                    QPointF(double(time.toMSecsSinceEpoch()), fields.at(i + 1).toDouble()));
        }
    }
    QCOMPARE(w->curves().series.size(), V);
    for (int i = 0; i < V; ++i) {
        QCOMPARE(w->curves().series.at(i).heading, RecordProcessor::heading(i));
        QCOMPARE(w->pieces(i).constFirst()->name(), RecordProcessor::heading(i));
        const QList<QPointF> got = pointsOf(*w, i);
        // The sizes are compared first: a failed QCOMPARE leaves the test, so the loop below
        // cannot read past the end of the shorter list.
        QCOMPARE(got.size(), expected.at(i).size());
        for (int k = 0; k < got.size(); ++k) {
            QCOMPARE(localTime(got.at(k).x()), localTime(expected.at(i).at(k).x()));
            // QCOMPARE allows doubles a tiny relative difference, so a value parsed from text need
            // not match the plotted one to the last bit.
            QCOMPARE(got.at(k).y(), expected.at(i).at(k).y());
        }
    }
}

// Piece sizes of curve 0 over five records: a missing reading and a record
// left out break it; a reading alone between two breaks is a dot.
void TstCurveWindow::gapsWhereReadingsAreMissing_data()
{
    QTest::addColumn<QList<int>>("missing"); // records of curve 0 without a reading
    // The record before which an unreadable one is put in, or -1 for none.
    QTest::addColumn<int>("leftOutBefore");
    QTest::addColumn<QList<int>>("pieces");
    QTest::newRow("none missing") << QList<int>{} << -1 << QList<int>{5};
    // Without record 2 the curve consists of records 0 and 1 and then 3 and 4, two points each.
    QTest::newRow("one in the middle") << QList<int>{2} << -1 << QList<int>{2, 2};
    // Missing readings at the ends shorten the curve without leaving empty pieces: records 1 to 3
    // remain as one piece.
    QTest::newRow("first and last") << QList<int>{0, 4} << -1 << QList<int>{3};
    QTest::newRow("every other: dots") << QList<int>{1, 3} << -1 << QList<int>{1, 1, 1};
    // A curve without any reading keeps one empty piece, so it still has a name, a colour and a
    // legend entry.
    QTest::newRow("all missing: an empty curve")
        << QList<int>{0, 1, 2, 3, 4} << -1 << QList<int>{0};
    // The unreadable record stands before record 3, so records 0 to 2 form one piece and records 3
    // and 4 the next.
    QTest::newRow("a record left out") << QList<int>{} << 3 << QList<int>{3, 2};
}

void TstCurveWindow::gapsWhereReadingsAreMissing()
{
    QFETCH(QList<int>, missing);
    QFETCH(int, leftOutBefore);
    QFETCH(QList<int>, pieces);
    // The marks are all for value 0, so a missing reading concerns curve 0 alone and the other
    // curves serve as the comparison.
    Missing marks;
    for (int r : missing)
        marks.insert({0, r});
    ShownCurves shown(recordsText(5, marks, leftOutBefore));
    CurveWindow *w = shown.window;
    QVERIFY(w);

    QList<int> sizes;
    for (QLineSeries *piece : w->pieces(0)) {
        sizes << int(piece->count());
        // A line through a single point draws nothing, so such a piece must show its point; longer
        // pieces are drawn as plain lines.
        QCOMPARE(piece->pointsVisible(), piece->count() == 1);
        // Each piece is a series of its own and would get its own colour from the chart theme,
        // making one curve look like several.
        QCOMPARE(piece->color(), w->pieces(0).constFirst()->color());
    }
    QCOMPARE(sizes, pieces);
    // No point at the time of a missing reading, and the other curves are
    // whole unless a record was left out.
    for (const QPointF &p : pointsOf(*w, 0)) {
        // The numbers in missing serve as indexes into times, which works because no row has both
        // missing readings and a record left out. The date and time are put together again as
        // local time, so they are comparable with the x values.
        for (int r : missing)
            QVERIFY(localTime(p.x()) != localTime(double(QDateTime(w->curves().times.at(r).date(),
                                                                   w->curves().times.at(r).time())
                                                             .toMSecsSinceEpoch())));
    }
    // A missing reading breaks its own curve, whereas a record left out has no values for any
    // curve and so breaks this one too.
    QCOMPARE(w->pieces(1).size(), leftOutBefore < 0 ? 1 : 2);
    // One legend entry per curve.
    int entries = 0;
    // Qt Charts makes one marker per series, so a curve in three pieces has three. All but one per
    // curve must be hidden for the count to stay at ten.
    for (QLegendMarker *m : w->chart()->legend()->markers())
        entries += m->isVisible();
    QCOMPARE(entries, 10);
}

void TstCurveWindow::nothingToDraw_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("V");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("empty source") << QString() << 10 << QStringLiteral("0")
                                  << QStringLiteral("数据源为空，请先读取记录仪数据!")
                                  << QStringLiteral("系统提示");
    // Here the source is not empty, but its text breaks off within the time, so there is no record
    // to draw. The message differs from that for an empty source.
    QTest::newRow("no record") << QStringLiteral(" 15 07 30 FF FF") << 10 << QStringLiteral("0")
                               << QStringLiteral("数据源中没有可以画成曲线的记录。")
                               << QStringLiteral("系统提示");
    QTest::newRow("V 0: no curve")
        << recordsText(3) << 0 << QStringLiteral("0")
        << QStringLiteral("数据源中没有可以画成曲线的记录。") << QStringLiteral("系统提示");
    // The limit is text that cannot be read as a number. This counts as an error and not as a
    // hint, hence the other title and a message that names the field at fault.
    QTest::newRow("record limit no number")
        << recordsText(3) << 10 << QStringLiteral("abc")
        << QStringLiteral("曲线未能显示：“条数”的内容无效：请输入记录条数。")
        << QStringLiteral("系统出错提示");
}

// Each row must end in exactly one message and no window; an empty window beside the message would
// be wrong too.
void TstCurveWindow::nothingToDraw()
{
    QFETCH(QString, raw);
    QFETCH(int, V);
    QFETCH(QString, limit);
    QFETCH(QString, message);
    QFETCH(QString, title);
    TestRig rig;
    rig.ctx().state.valuesPerRecord = qint16(V);
    rig.form().ui->txtReceive->setPlainText(raw);
    rig.form().ui->txtRecord->setText(limit);
    click(rig.form().ui->cmdShowCurves);
    QCOMPARE(rig.messages.shown.size(), 1);
    QCOMPARE(rig.messages.shown[0].text, message);
    QCOMPARE(rig.messages.shown[0].title, title);
    QVERIFY(!rig.window->curves().window());
}

// Time along the bottom, the temperatures on the left in ℃, the humidities
// on the right in %RH; a kind of value without a curve has no axis.
void TstCurveWindow::axesOfTheKindsDrawn_data()
{
    QTest::addColumn<int>("V");
    QTest::addColumn<bool>("humidities");
    // With one value per record there is only curve 0, a temperature.
    QTest::newRow("temperatures only") << 1 << false;
    QTest::newRow("both kinds") << 10 << true;
}

// Checks title, format and side of each axis. The humidity axis is null when no humidity is drawn,
// so its properties are read only in the row that has one.
void TstCurveWindow::axesOfTheKindsDrawn()
{
    QFETCH(int, V);
    QFETCH(bool, humidities);
    ShownCurves shown(recordsText(3), V);
    CurveWindow *w = shown.window;
    QVERIFY(w);
    QCOMPARE(w->timeAxis()->titleText(), QStringLiteral("时间"));
    QCOMPARE(w->timeAxis()->format(), QStringLiteral("MM-dd hh:mm"));
    QCOMPARE(w->timeAxis()->alignment(), Qt::AlignBottom);
    QCOMPARE(w->temperatureAxis()->titleText(), QStringLiteral("温度(℃)"));
    QCOMPARE(w->temperatureAxis()->labelFormat(), QStringLiteral("%.1f"));
    QCOMPARE(w->temperatureAxis()->alignment(), Qt::AlignLeft);
    QCOMPARE(w->humidityAxis() != nullptr, humidities);
    if (humidities) {
        QCOMPARE(w->humidityAxis()->titleText(), QStringLiteral("湿度(%RH)"));
        QCOMPARE(w->humidityAxis()->labelFormat(), QStringLiteral("%.1f"));
        QCOMPARE(w->humidityAxis()->alignment(), Qt::AlignRight);
    }
    // Time and temperature make two, humidity the third. Counting the axes on the chart shows that
    // none is attached beside those the window hands out.
    QCOMPARE(w->chart()->axes().size(), humidities ? 3 : 2);
}

// A click on a legend entry hides its curve and its row; the axes then fit
// the curves still shown. A second click brings both back.
void TstCurveWindow::legendHidesCurveAndItsRow()
{
    // Humidities 50.01 … from record to record; curve 5#湿度 climbs to 90.
    QString raw;
    for (int r = 0; r < 4; ++r) {
        QStringList words;
        // Curve 9 takes the values 80.00, 83.00, 86.00 and 89.00, while the other humidities stay
        // between 50.00 and 50.30. Curve 9 alone therefore sets the top of the humidity axis, and
        // hiding it must change the range clearly.
        for (int i = 0; i < 10; ++i)
            words << QStringLiteral("%1").arg(i == 9  ? 8000 + r * 300
                                              : i % 2 ? 5000 + r * 10
                                                      : 2000 + r,
                                              4, 16, QChar(u'0'));
        raw += fixture::record(QStringLiteral("15 07 30 08 %1 00").arg(r * 5, 2, 10, QChar(u'0')),
                               words);
    }
    ShownCurves shown(raw);
    CurveWindow *w = shown.window;
    // The legend gets its final layout when the window is on screen; positions taken earlier could
    // miss the entry.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTableWidget *table = w->statisticsTable();
    QCOMPARE(column(table, 0), (QStringList{"1#温度", "1#湿度", "2#温度", "2#湿度", "3#温度",
                                            "3#湿度", "4#温度", "4#湿度", "5#温度", "5#湿度"}));
    QVERIFY(w->humidityAxis()->max() >= 89.0);

    const QPoint entry = legendPosition(*w, 9);
    QVERIFY(!entry.isNull());
    // A graphics view receives its mouse events through the viewport, so the click is sent there
    // and not to the view.
    QTest::mouseClick(w->view()->viewport(), Qt::LeftButton, {}, entry);
    QVERIFY(!w->curveShown(9));
    for (QLineSeries *piece : w->pieces(9))
        QVERIFY(!piece->isVisible());
    // Qt Charts hides a marker together with its series. The marker has to stay visible, since it
    // is the place to click to bring the curve back.
    QVERIFY(w->legendMarker(9)->isVisible());
    QCOMPARE(table->rowCount(), 9);
    QVERIFY(!column(table, 0).contains(QStringLiteral("5#湿度")));
    // The humidities left run from 50.00 to 50.30. The three checks ask for an axis that covers
    // them and no longer reaches up to the hidden curve.
    QVERIFY(w->humidityAxis()->max() < 60.0);
    QVERIFY(w->humidityAxis()->min() <= 50.0);
    QVERIFY(w->humidityAxis()->max() >= 50.3);

    // The place is looked up again, because the legend may have been laid out anew since the first
    // click.
    QTest::mouseClick(w->view()->viewport(), Qt::LeftButton, {}, legendPosition(*w, 9));
    QVERIFY(w->curveShown(9));
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(column(table, 0).last(), QStringLiteral("5#湿度"));
    QVERIFY(w->humidityAxis()->max() >= 89.0);
}

// Notes the ranges of the axes, drags a rectangle over the middle of the plot and then resets.
// After the reset each end must be exactly what it was, not merely wide enough.
void TstCurveWindow::zoomAndReset()
{
    ShownCurves shown(recordsText(40));
    CurveWindow *w = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QDateTime from = w->timeAxis()->min(), to = w->timeAxis()->max();
    const double low = w->temperatureAxis()->min(), high = w->temperatureAxis()->max();

    const QRectF area = w->chart()->plotArea();
    // Turns fractions of the plot area into a viewport position, with 0, 0 at the top left. This
    // keeps the drag independent of the size of the window and its margins.
    const auto at = [&](double fx, double fy) {
        return w->view()->mapFromScene(w->chart()->mapToScene(
            QPointF(area.left() + area.width() * fx, area.top() + area.height() * fy)));
    };
    QWidget *viewport = w->view()->viewport();
    // The drag starts a quarter in from the left and the top and ends short of the right edge, so
    // both ends of the time axis must move inwards and the top of the temperature axis must come
    // down. The move in between is needed because the rubber band grows with mouse moves.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(0.25, 0.25));
    QTest::mouseMove(viewport, at(0.5, 0.5));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(0.75, 0.75));
    QVERIFY(w->timeAxis()->min() > from);
    QVERIFY(w->timeAxis()->max() < to);
    QVERIFY(w->temperatureAxis()->max() < high);

    click(w->findChild<QPushButton *>(QStringLiteral("cmdResetZoom")));
    QCOMPARE(w->timeAxis()->min(), from);
    QCOMPARE(w->timeAxis()->max(), to);
    QCOMPARE(w->temperatureAxis()->min(), low);
    QCOMPARE(w->temperatureAxis()->max(), high);
}

// Hides one kind of value at a time, so that the curve nearest to the pointer is certain. The
// first read-out comes from a real mouse move, the later ones from hoverAt called directly.
void TstCurveWindow::hoverShowsNearestPoint()
{
    ShownCurves shown(recordsText(10));
    CurveWindow *w = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The humidities alone: record 6 (08:30) of 3#湿度 is 50.00 + 6/5 + 0.05.
    for (int s = 0; s < 10; s += 2)
        w->setCurveShown(s, false);
    // The position is rounded to whole pixels and so lies beside the point, not on it; the
    // read-out must still give the exact time and value of the record.
    QTest::mouseMove(w->view()->viewport(), viewPosition(*w, 5, w->pieces(5).constFirst()->at(6)));
    QCOMPARE(w->hoverText(), QStringLiteral("3#湿度  2015-07-30 08:30:00  51.25%RH"));

    QVERIFY(!w->hoverAt(QPoint(1, 1))); // outside the plot
    // The temperatures alone: a hidden curve has no nearest point.
    for (int s = 0; s < 10; ++s)
        w->setCurveShown(s, s % 2 == 0);
    QVERIFY(w->hoverAt(viewPosition(*w, 0, w->pieces(0).constFirst()->at(0))));
    QCOMPARE(w->hoverText(), QStringLiteral("1#温度  2015-07-30 08:00:00  20.00℃"));
}

// The table against values worked out by hand for three records.
void TstCurveWindow::statisticsTable()
{
    // The words are hundredths in hex: 0802 is 2050, that is 20.50, and 0866 is 21.50; 1770, 1838
    // and 1900 are 60.00, 62.00 and 64.00. The second temperature is missing, and channel 2 has no
    // reading at all.
    const QString raw =
        fixture::record(QStringLiteral("15 07 30 08 00 00"), {"0802", "1770", "FFFF", "FFFF"}) +
        fixture::record(QStringLiteral("15 07 30 08 05 00"), {"FFFF", "1838", "FFFF", "FFFF"}) +
        fixture::record(QStringLiteral("15 07 30 08 10 00"), {"0866", "1900", "FFFF", "FFFF"});
    ShownCurves shown(raw, 4);
    QTableWidget *table = shown.window->statisticsTable();
    QCOMPARE(table->columnCount(), 9);
    QCOMPARE(table->horizontalHeaderItem(7)->text(), QStringLiteral("平均动力学温度"));
    QCOMPARE(table->rowCount(), 4);
    // Reads the table at the time of the call, so after a limit has been typed the same helper
    // gives the new cells.
    const auto row = [&](int r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->item(r, c)->text();
        return cells;
    };
    // 20.50 and 21.50: mean 21.00; kinetic temperature 21.0136 (ΔH/R 10000 K).
    QCOMPARE(row(0), (QStringList{"1#温度", "2", "20.50℃", "2015-07-30 08:00:00", "21.50℃",
                                  "2015-07-30 08:10:00", "21.00℃", "21.01℃", "—"}));
    // The kinetic temperature does not apply to a humidity and its cell is empty, unlike the dash,
    // which stands for a value that could not be given. The mean is (60 + 62 + 64) / 3 = 62.
    QCOMPARE(row(1), (QStringList{"1#湿度", "3", "60.00%RH", "2015-07-30 08:00:00", "64.00%RH",
                                  "2015-07-30 08:10:00", "62.00%RH", "", "—"}));
    // With a count of 0 there is no lowest, highest or mean value, so each cell after the count is
    // a dash.
    QCOMPARE(row(2), (QStringList{"2#温度", "0", "—", "—", "—", "—", "—", "—", "—"}));
    // A curve without readings spends no known time outside the limits.
    shown.window->findChild<QLineEdit *>(QStringLiteral("txtTemperatureUpper"))->setText("21");
    // Of the two readings only 21.50 is above 21. It counts for one interval between records, five
    // minutes, although it belongs to the last record.
    QCOMPARE(row(0).last(), QStringLiteral("5分00秒"));
    QCOMPARE(row(2).last(), QStringLiteral("—"));
}

// Typed limits: the time outside them, or the reason they are not used.
void TstCurveWindow::limits_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // One entry per curve, first the temperature and then the humidity. A limit for one kind
    // leaves the dash for the other.
    QTest::addColumn<QStringList>("outside"); // column 超限时间
    QTest::addColumn<QString>("error");
    // Readings 20.50, none, 21.50 at 08:00, 08:05, 08:10; humidity 60, 62, 64.
    QTest::newRow("temperature upper") << "txtTemperatureUpper"
                                       << "21" << QStringList{"5分00秒", "—"} << QString();
    QTest::newRow("temperature lower") << "txtTemperatureLower"
                                       << "21" << QStringList{"5分00秒", "—"} << QString();
    QTest::newRow("humidity lower") << "txtHumidityLower"
                                    << "61" << QStringList{"—", "5分00秒"} << QString();
    // The highest humidity is exactly 64. A reading equal to the limit is not outside it, so the
    // time is 0秒; this is no dash, because a limit is set.
    QTest::newRow("humidity upper nobody passes") << "txtHumidityUpper"
                                                  << "64" << QStringList{"—", "0秒"} << QString();
    // The second character is the letter l. A text that is no number sets no limit, so both rows
    // keep their dash and the error names the box.
    QTest::newRow("no number") << "txtTemperatureUpper"
                               << "2l" << QStringList{"—", "—"}
                               << QStringLiteral("“温度上限”的内容无效");
    QTest::newRow("lower above upper")
        << "txtHumidityLower"
        << "99" << QStringList{"—", "—"} << QStringLiteral("湿度下限高于上限");
}

// Types into one box and compares the last column of the table with the row's expectation. Rows
// with an error expect dashes there and a visible text beside the boxes.
void TstCurveWindow::limits()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QStringList, outside);
    QFETCH(QString, error);
    const QString raw = fixture::record(QStringLiteral("15 07 30 08 00 00"), {"0802", "1770"}) +
                        fixture::record(QStringLiteral("15 07 30 08 05 00"), {"FFFF", "1838"}) +
                        fixture::record(QStringLiteral("15 07 30 08 10 00"), {"0866", "1900"});
    ShownCurves shown(raw, 2);
    CurveWindow *w = shown.window;
    // The row with the lower limit above the upper is known by its message and needs an upper
    // limit first: 70 is typed here, then 99 as the lower one.
    if (error.contains(QStringLiteral("高于")))
        QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("txtHumidityUpper")), "70");
    QTest::keyClicks(w->findChild<QLineEdit *>(box), text);
    QCOMPARE(column(w->statisticsTable(), 8), outside);
    // An empty error is contained in any text, so for the good rows this line checks nothing; that
    // no error is shown follows from the label below.
    QVERIFY2(w->limitsText().contains(error), qPrintable(w->limitsText()));
    // isVisibleTo asks whether the label would show if the window did, so the answer does not
    // depend on the window being on screen.
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblLimitsError"))->isVisibleTo(w),
             !error.isEmpty());
}

// "保存图片": a PNG of the window in "data", named like the export; a
// second one in the same minute keeps the first.
void TstCurveWindow::savedPictures()
{
    ShownCurves shown(recordsText(8));
    CurveWindow *w = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *save = w->findChild<QPushButton *>(QStringLiteral("cmdSavePicture"));
    QCOMPARE(save->text(), QStringLiteral("保存图片"));
    // Both clicks are expected to give the name of the same minute, so the second file must get
    // the addition (2).
    const QString first = shown.rig.file(QStringLiteral("data/7-30-8-44.png"));
    const QString second = shown.rig.file(QStringLiteral("data/7-30-8-44 (2).png"));

    click(save);
    QCOMPARE(shown.rig.messages.shown.size(), 1);
    QCOMPARE(shown.rig.messages.shown[0].text,
             QStringLiteral("曲线图片已保存，文件所在位置为") + QDir::toNativeSeparators(first));
    QCOMPARE(shown.rig.messages.shown[0].title, QStringLiteral("系统提示"));
    const QByteArray firstBytes = shown.rig.readFile(QStringLiteral("data/7-30-8-44.png"));
    const QImage image = QImage::fromData(firstBytes, "PNG");
    // The picture is measured in device pixels: at a ratio of 2, a window of 1000 by 700 gives an
    // image of 2000 by 1400.
    QCOMPARE(image.size(), w->size() * w->devicePixelRatio());

    // Typing a limit changes what the window shows. Without it both pictures could be equal byte
    // for byte, and the comparisons below could not tell a new picture from a copy of the first.
    w->findChild<QLineEdit *>(QStringLiteral("txtTemperatureUpper"))->setText(QStringLiteral("9"));
    click(save);
    QCOMPARE(shown.rig.messages.shown.size(), 2);
    QVERIFY(shown.rig.messages.shown[1].text.endsWith(QDir::toNativeSeparators(second)));
    QCOMPARE(shown.rig.readFile(QStringLiteral("data/7-30-8-44.png")), firstBytes);
    QVERIFY(shown.rig.readFile(QStringLiteral("data/7-30-8-44 (2).png")) != firstBytes);
    // The listing includes hidden files, so a temporary file left over from saving would fail the
    // test.
    QCOMPARE(QDir(shown.rig.file(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"7-30-8-44 (2).png", "7-30-8-44.png"}));
}

void TstCurveWindow::pictureFolderCannotBeMade()
{
    ShownCurves shown(recordsText(3));
    // A plain file takes the name of the folder, so the folder cannot be made. The test ends by
    // checking that this file still has its content.
    shown.rig.writeFile(QStringLiteral("data"), "a file");
    QVERIFY(!shown.window->savePicture());
    QCOMPARE(shown.rig.messages.shown.size(), 1);
    const auto &m = shown.rig.messages.shown[0];
    QCOMPARE(m.title, QStringLiteral("系统出错提示"));
    QCOMPARE(m.icon, MessageIcon::Critical);
    QCOMPARE(m.text, QStringLiteral("曲线图片未能保存：文件夹“%1”无法创建（已有同名的文件）。")
                         .arg(QDir::toNativeSeparators(shown.rig.file(QStringLiteral("data")))));
    QCOMPARE(shown.rig.readFile(QStringLiteral("data")), QByteArray("a file"));
}

// "生成报告": a PDF in "data" named like the export, with the limits of
// alarm.set and the logged-in user; a second one in the same minute keeps
// the first, and with "含记录表" holds every record.
void TstCurveWindow::reportsIntoData()
{
    ShownCurves shown(recordsText(8), 2);
    shown.rig.ctx().state.loggedInName = QStringLiteral("质检员甲");
    // Port 3 and station 5 appear in the report in two forms, 5/COM3 and COM3-5, both checked
    // below.
    shown.rig.ctx().state.portNumber = 3;
    shown.rig.form().ui->txtStationID->setText(QStringLiteral("5"));
    // The file is written when the window is already open, so its limit can reach the report only
    // if it is read when the report is made.
    shown.rig.writeFile(QStringLiteral("alarm.set"), "1#温度 high=20.45\n");
    CurveWindow *w = shown.window;
    auto *report = w->findChild<QPushButton *>(QStringLiteral("cmdReport"));
    auto *records = w->findChild<QCheckBox *>(QStringLiteral("chkReportRecords"));
    QCOMPARE(report->text(), QStringLiteral("生成报告"));
    QCOMPARE(records->text(), QStringLiteral("含记录表"));
    QVERIFY(!records->isChecked());
    const QString first = shown.rig.file(QStringLiteral("data/7-30-8-44.pdf"));
    const QString second = shown.rig.file(QStringLiteral("data/7-30-8-44 (2).pdf"));

    click(report);
    QCOMPARE(shown.rig.messages.shown.size(), 1);
    // The page count is taken from the finished PDF and compared with the number in the message.
    const int pages = pdftext::pdfPages(first);
    QCOMPARE(shown.rig.messages.shown[0].text,
             QStringLiteral("报告已生成（%1 页），文件所在位置为").arg(pages) +
                 QDir::toNativeSeparators(first));
    QCOMPARE(shown.rig.messages.shown[0].title, QStringLiteral("系统提示"));
    const QByteArray firstBytes = shown.rig.readFile(QStringLiteral("data/7-30-8-44.pdf"));
    // Squeezing takes out the white space, because the breaks in text drawn into a PDF depend on
    // its layout. The strings looked for are therefore written without spaces, such as
    // 2015-07-3008:25:00.
    const QString text = pdftext::squeezed(pdftext::pageTexts(first).join(u'\n'));
    // 20.00 … 20.70: above 20.45 from the fifth record, 08:25.
    QVERIFY2(text.contains(QStringLiteral("结论：超限（1#温度）")), qPrintable(text));
    // The reading at 08:20 is 20.40 and still within 20.45; the one at 08:25 is 20.50 and the
    // first above it.
    QVERIFY(text.contains(QStringLiteral("2015-07-3008:25:00")));
    QVERIFY(text.contains(QStringLiteral("质检员甲")));
    QVERIFY(text.contains(QStringLiteral("5/COM3")) && text.contains(QStringLiteral("COM3-5")));
    // The record of 08:15 reads 20.30, neither the first, the last nor an extreme nor outside the
    // limit, so its time should appear only in the table of all records.
    QVERIFY(!text.contains(QStringLiteral("08:15:00"))); // no records table

    records->setChecked(true);
    click(report);
    QCOMPARE(shown.rig.messages.shown.size(), 2);
    QVERIFY(shown.rig.messages.shown[1].text.endsWith(QDir::toNativeSeparators(second)));
    QCOMPARE(shown.rig.readFile(QStringLiteral("data/7-30-8-44.pdf")), firstBytes);
    QVERIFY(pdftext::squeezed(pdftext::drawnText(second)).contains(QStringLiteral("08:15:00")));
    QCOMPARE(QDir(shown.rig.file(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"7-30-8-44 (2).pdf", "7-30-8-44.pdf"}));
}

void TstCurveWindow::reportRefused_data()
{
    // A name beginning with txt is a box in the window; anything else is a file to be written into
    // the rig's folder.
    QTest::addColumn<QString>("box"); // a limit box and its text, or an alarm.set
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // after "报告未能生成："
    QTest::newRow("a limit that is no number") << "txtTemperatureUpper"
                                               << "2l" << QStringLiteral("“温度上限”的内容无效");
    QTest::newRow("a bad alarm.set") << "alarm.set"
                                     << "1#温度 low=cold\n"
                                     << QStringLiteral("alarm.set");
    QTest::newRow("data is a file") << "data"
                                    << "a file" << QStringLiteral("已有同名的文件");
}

// An error names its cause, and no report is left anywhere.
void TstCurveWindow::reportRefused()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ShownCurves shown(recordsText(3), 2);
    // The cause is put in place after the window has opened without trouble, so the failure
    // belongs to the report and not to the curves.
    if (box.startsWith(QLatin1String("txt")))
        shown.window->findChild<QLineEdit *>(box)->setText(text);
    else
        shown.rig.writeFile(box, text.toUtf8());
    QVERIFY(!shown.window->makeReport());
    QCOMPARE(shown.rig.messages.shown.size(), 1);
    const auto &m = shown.rig.messages.shown[0];
    QCOMPARE(m.title, QStringLiteral("系统出错提示"));
    QCOMPARE(m.icon, MessageIcon::Critical);
    QVERIFY2(m.text.startsWith(QStringLiteral("报告未能生成：")) && m.text.contains(message),
             qPrintable(m.text));
    // Either there is no folder or it is empty, hidden files included. In the row where data is a
    // plain file, exists() is false, because QDir asks for a directory.
    QDir data(shown.rig.file(QStringLiteral("data")));
    QVERIFY(!data.exists() || data.entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TstCurveWindow)
#include "tst_curvewindow.moc"
