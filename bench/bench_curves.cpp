// What "显示曲线" costs for a full memory: the text of 327 pages (1638
// records of ten values, channel 5 without a sensor), read into curves,
// the window "温湿度曲线" built and painted; then a hidden curve, a zoom and
// the reset, each with its repaint, and one hover.
#include "BenchData.h"
#include "FakeLogger.h"
#include "RecordedMessages.h"
#include "VirtualWaiter.h"

#include "core/analysis/RecordCurves.h"
#include "core/analysis/RecordStatistics.h"
#include "gui/charts/CurveDisplay.h"
#include "gui/charts/CurveWindow.h"
#include "gui/window/MainWindow.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using bench::bcd;
using bench::kPages;
using bench::kRecords;
using bench::median;

// An odd count gives the median a true middle: after sorting, index 7 / 2 = 3 is the fourth of
// seven times.
constexpr int kRuns = 7;

// The data text "读取所有记录" leaves in txtReceive: records five minutes
// apart on slow waves, channel 5 without a sensor, unwritten memory after.
QString downloadText()
{
    return bench::fullMemoryText([](int n) {
        const int minutes = n * 5;
        QByteArray time;
        // Year, month, day, hour, minute and second, one BCD byte each. The last record, n = 1638,
        // is 8190 minutes in: day 6, 16:30, so the day never runs past the month.
        for (int f : {15, 7, 1 + minutes / 1440, minutes / 60 % 24, minutes % 60, 0})
            time.append(char(bcd(f)));
        QList<quint16> values;
        for (int i = 0; i < 8; ++i) {
            const double wave = std::sin(n / 40.0 + i);
            // Even words go below zero: for i = 0 they swing around -300, which is stored as
            // 0xFED4. The step through qint16 keeps the sign bits, since converting a negative
            // double straight to quint16 is undefined.
            values.append(
                quint16(qint16(i % 2 == 0 ? 400 * i - 300 + 150 * wave : 5500 + 1500 * wave)));
        }
        values << 0xFFFF << 0xFFFF;
        return FakeLogger::makeRecord(time, values);
    });
}

// The list must not be empty, as the smallest element is dereferenced unchecked.
double best(const QList<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The clock, the line and the messages are declared before the window, which gets pointers to
    // them through services, so they are destroyed after it.
    VirtualWaiter lineClock;
    FakeLogger line(lineClock);
    RecordedMessages messages;
    tq::MainWindowServices services;
    services.folder = dir.path();
    services.line = &line;
    services.messages = &messages;
    tq::MainWindow window(services);
    window.state().valuesPerRecord = 10; // ModSet.set as installed
    window.resize(1080, 690);
    window.show();
    // The main window's first layout and painting happen here, outside the timed steps.
    QApplication::processEvents();

    Ui::frmMain *ui = window.ui;
    const QString raw = downloadText();
    ui->txtReceive->setPlainText(raw);
    ui->txtRecord->setText(QString::number(kRecords));

    QList<double> reading, statistics, opening, hiding, zooming, resetting, hovering;
    QElapsedTimer t;
    int points = 0;
    for (int run = 0; run < kRuns; ++run) {
        t.start();
        const tq::RecordCurves curves = tq::readCurves(raw, 10, kRecords);
        reading.append(t.nsecsElapsed() / 1e6);
        t.start();
        for (int s = 0; s < curves.series.size(); ++s)
            tq::seriesStatistics(curves, s, {0.0, 25.0});
        statistics.append(t.nsecsElapsed() / 1e6);

        // From the click until the window has been painted once.
        t.start();
        // click() runs the connected slots before it returns, so the curve window can be asked for
        // right after it. repaint() then paints at once, where update() would leave the painting
        // outside the measured time.
        ui->cmdShowCurves->click();
        tq::CurveWindow *w = window.curves().window();
        QApplication::processEvents();
        w->repaint();
        opening.append(t.nsecsElapsed() / 1e6);

        // Reset in each run, so the figure printed is one window's points and not the sum of
        // seven. A curve may consist of several pieces.
        points = 0;
        for (int s = 0; s < w->curves().series.size(); ++s)
            for (QLineSeries *piece : w->pieces(s))
                points += int(piece->count());

        t.start();
        w->setCurveShown(1, false);
        w->repaint();
        hiding.append(t.nsecsElapsed() / 1e6);

        const QRectF area = w->chart()->plotArea();
        t.start();
        // A quarter is cut from each side, leaving the middle half: an area 800 by 400 becomes 400
        // by 200.
        w->chart()->zoomIn(area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4,
                                         -area.height() / 4));
        w->repaint();
        zooming.append(t.nsecsElapsed() / 1e6);

        t.start();
        w->resetZoom();
        w->repaint();
        resetting.append(t.nsecsElapsed() / 1e6);

        // From chart to scene to view coordinates, worked out before the clock starts so that only
        // the search is timed.
        const QPoint middle = w->view()->mapFromScene(w->chart()->mapToScene(area.center()));
        t.start();
        w->hoverAt(middle);
        hovering.append(t.nsecsElapsed() / 1e6);
    }

    std::printf("curves benchmark: %d pages, %d records, V = 10, %d points drawn\n", kPages,
                kRecords, points);
    const auto row = [](const char *what, const QList<double> &v) {
        std::printf("  %-44s median %7.1f ms, best %7.1f ms\n", what, median(v), best(v));
    };
    row("records read into curves", reading);
    row("statistics of the ten curves", statistics);
    row("window opened and painted (显示曲线)", opening);
    row("a curve hidden, axes fitted, repainted", hiding);
    row("zoomed in, repainted", zooming);
    row("zoom reset (复位), repainted", resetting);
    row("nearest point to the mouse", hovering);
    // Judged by the median, so up to three slow runs of seven cannot spoil it. A missed goal is
    // only printed; the exit code stays 0.
    std::printf("  opening goal 300 ms: %s\n", median(opening) < 300 ? "met" : "NOT met");
    return 0;
}
