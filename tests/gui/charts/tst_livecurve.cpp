// The window "实时曲线" on the real window, its history filled beforehand:
// the past drawn at once over each span, new readings added at the end of
// the curves, a reading without a value breaking them, the view held still
// by "暂停", and the limits of alarm.set and the stored alarms shown.
#include "Clicks.h"
#include "TestRig.h"

#include "core/alarms/AlarmEvent.h"
#include "core/alarms/AlarmHistory.h"
#include "core/history/HistoryStore.h"
#include "gui/charts/LiveCurveDisplay.h"
#include "gui/charts/LiveCurveWindow.h"
#include "gui/history/HistoryKeeper.h"
#include "ui_frmMain.h"

#include <QAreaSeries>
#include <QDateTimeAxis>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>

#include <functional>

using namespace tq;
using namespace tq::history;
using Span = LiveCurveWindow::Span;

Q_DECLARE_METATYPE(LiveCurveWindow::Span)

namespace {

// A reading of 1#温度 t ℃ and 1#湿度 h %RH, the other channels without a sensor.
Words words(double t, double h = 60.20)
{
    Words w = noReadings();
    w[0] = quint16(qRound(t * 100));
    w[1] = quint16(qRound(h * 100));
    return w;
}

struct Rig : TestRig {
    HistoryKeeper &keeper() { return window->history(); }
    HistoryStore &store()
    {
        QString why;
        HistoryStore *s = keeper().store(&why);
        if (!s)
            qFatal("%s", qPrintable(why));
        return *s;
    }
    Logger current()
    {
        QString why;
        const auto l = keeper().currentLogger(true, &why);
        if (!l)
            qFatal("%s", qPrintable(why));
        return *l;
    }
    // Readings every step seconds over the last `seconds`, the newest one
    // step before now; 1#温度 as value gives it for the reading's age.
    void fill(qint64 seconds, int step, const std::function<double(qint64)> &value)
    {
        const qint64 id = current().id;
        for (qint64 age = seconds; age >= step; age -= step)
            store().addLive(id, {now.addSecs(-age), true, words(value(age))});
        QString why;
        QVERIFY2(store().flushLive(&why), qPrintable(why));
    }
    LiveCurveWindow *open(Span span)
    {
        click(window->ui->cmdLiveCurve);
        LiveCurveWindow *w = window->liveCurves().window();
        if (w)
            w->setSpan(span);
        return w;
    }
    // A reading a second after the last, as the live cycle keeps it.
    void read(const Words &w, bool replied = true)
    {
        now = now.addSecs(1);
        keeper().keepLive({now, replied, w});
    }
    int stored()
    {
        QString why;
        store().flushLive(&why);
        return int(store()
                       .query(current().id, QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC),
                              QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC), Source::Live,
                              &why)
                       .value_or(QList<Reading>{})
                       .size());
    }
};

QList<QPointF> pointsOf(const LiveCurveWindow *w, int value)
{
    QList<QPointF> out;
    for (const QLineSeries *piece : w->pieces(value))
        out += piece->points();
    return out;
}

QPointF lastPoint(const LiveCurveWindow *w, int value)
{
    return w->pieces(value).constLast()->points().constLast();
}

double x(const QDateTime &t)
{
    return double(t.toMSecsSinceEpoch());
}

} // namespace

class TstLiveCurve : public QObject
{
    Q_OBJECT
private slots:
    void opensWithThePast_data();
    void opensWithThePast();
    void newReadingAddsAPoint_data();
    void newReadingAddsAPoint();
    void readingWithoutValueBreaks_data();
    void readingWithoutValueBreaks();
    void pauseHoldsTheView();
    void limitsAndAlarmPeriods();
    void badAlarmFileNamed();
    void closesWithTheMainWindow();
};

void TstLiveCurve::opensWithThePast_data()
{
    QTest::addColumn<Span>("span");
    QTest::addColumn<qint64>("filled"); // seconds of readings before now
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("thinned");
    QTest::addColumn<int>("points"); // of 1#温度; thinned: at most
    // Twice the span filled: only the span is drawn.
    QTest::newRow("10 分钟") << Span::TenMinutes << qint64(1200) << 1 << false << 600;
    QTest::newRow("1 小时") << Span::Hour << qint64(7200) << 10 << false << 360;
    QTest::newRow("24 小时") << Span::Day << qint64(2 * 86400) << 10 << true
                             << 2 * (LiveCurveWindow::kColumns + 1);
    QTest::newRow("7 天") << Span::Week << qint64(8 * 86400) << 60 << true
                          << 2 * (LiveCurveWindow::kColumns + 1);
}

void TstLiveCurve::opensWithThePast()
{
    QFETCH(Span, span);
    QFETCH(qint64, filled);
    QFETCH(int, step);
    QFETCH(bool, thinned);
    QFETCH(int, points);
    Rig rig;
    const qint64 spanS = LiveCurveWindow::spanSeconds(span);
    // A wave, with one peak and one trough inside the span that thinning
    // must keep.
    const qint64 peak = spanS / 2 / step * step, trough = spanS / 3 / step * step;
    rig.fill(filled, step, [&](qint64 age) {
        return age == peak ? 39.99 : age == trough ? -5.55 : 20 + (age / step % 7) * 0.5;
    });

    LiveCurveWindow *w = rig.open(span);
    QVERIFY(w);
    QCOMPARE(w->thinned(), thinned);
    // The curve windows' axes, with the seconds of the time.
    QCOMPARE(w->timeAxis()->format(), QStringLiteral("MM-dd hh:mm:ss"));
    QCOMPARE(w->timeAxis()->alignment(), Qt::AlignBottom);
    QCOMPARE(w->temperatureAxis()->titleText(), QStringLiteral("温度(℃)"));
    QCOMPARE(w->temperatureAxis()->alignment(), Qt::AlignLeft);
    QCOMPARE(w->humidityAxis()->titleText(), QStringLiteral("湿度(%RH)"));
    QCOMPARE(w->humidityAxis()->alignment(), Qt::AlignRight);
    QCOMPARE(w->timeAxis()->max(), rig.now);
    QCOMPARE(w->timeAxis()->min(), rig.now.addSecs(-spanS));
    const QList<QPointF> p = pointsOf(w, 0);
    if (thinned)
        QVERIFY2(p.size() <= points && p.size() > points / 4,
                 qPrintable(QString::number(p.size())));
    else
        QCOMPARE(p.size(), points);
    QCOMPARE(w->pieces(0).size(), 1);
    double low = 1e9, high = -1e9;
    for (const QPointF &pt : p) {
        QVERIFY(pt.x() >= x(rig.now.addSecs(-spanS)) && pt.x() < x(rig.now));
        low = qMin(low, pt.y());
        high = qMax(high, pt.y());
    }
    QCOMPARE(high, 39.99);
    QCOMPARE(low, -5.55);
    QVERIFY(w->temperatureAxis()->min() <= -5.55 && w->temperatureAxis()->max() >= 39.99);
    // 1#湿度 stays the same: thinned, one point per column.
    const qsizetype humidity = pointsOf(w, 1).size();
    if (thinned)
        QVERIFY(humidity <= LiveCurveWindow::kColumns + 1 && humidity > points / 4);
    else
        QCOMPARE(humidity, p.size());
    QVERIFY(w->pieces(2).isEmpty()); // no sensor: no line, no zeros
    QVERIFY(w->problemText().isEmpty());
}

void TstLiveCurve::newReadingAddsAPoint_data()
{
    QTest::addColumn<Span>("span");
    QTest::addColumn<int>("added"); // points more for 1#温度
    QTest::newRow("10 分钟") << Span::TenMinutes << 1;
    QTest::newRow("1 小时") << Span::Hour << 1;
    // The reading joins its pixel column: its earlier low and this high.
    QTest::newRow("24 小时") << Span::Day << 1;
    QTest::newRow("7 天") << Span::Week << 1;
}

void TstLiveCurve::newReadingAddsAPoint()
{
    QFETCH(Span, span);
    QFETCH(int, added);
    Rig rig;
    rig.fill(1200, 1, [](qint64) { return 23.45; });
    LiveCurveWindow *w = rig.open(span);
    QVERIFY(w);
    const int before = w->pieces(0).constFirst()->count();
    QLineSeries *piece = w->pieces(0).constFirst();

    // One read of the logger, through "单次".
    rig.logger.holding[0] = 3000;
    rig.logger.holding[1] = 6020;
    rig.window->ui->txtDataLength->setText(QStringLiteral("2"));
    rig.ctx().state.portReady = true;
    rig.now = rig.now.addSecs(1);
    click(rig.window->ui->comDoOnce);

    // Drawn at the end of the same line, not drawn again.
    QCOMPARE(w->pieces(0).size(), 1);
    QCOMPARE(w->pieces(0).constFirst(), piece);
    QCOMPARE(piece->count(), before + added);
    QCOMPARE(lastPoint(w, 0), QPointF(x(rig.now), 30.00));
    QCOMPARE(w->timeAxis()->max(), rig.now);
    QVERIFY(w->temperatureAxis()->max() >= 30.00);

    // Another in the same column (thinned) replaces its high.
    rig.logger.holding[0] = 3100;
    rig.now = rig.now.addSecs(1);
    click(rig.window->ui->comDoOnce);
    QCOMPARE(lastPoint(w, 0), QPointF(x(rig.now), 31.00));
    QCOMPARE(piece->count(), before + (w->thinned() ? added : added + 1));
    QCOMPARE(rig.stored(), 1200 + 2);
}

void TstLiveCurve::readingWithoutValueBreaks_data()
{
    QTest::addColumn<Span>("span");
    QTest::addColumn<bool>("replied");
    QTest::addColumn<bool>("humidityBreaks");
    QTest::newRow("no reply") << Span::TenMinutes << false << true;
    QTest::newRow("FFFF") << Span::TenMinutes << true << false;
    QTest::newRow("no reply, thinned") << Span::Day << false << true;
    QTest::newRow("FFFF, thinned") << Span::Week << true << false;
}

void TstLiveCurve::readingWithoutValueBreaks()
{
    QFETCH(Span, span);
    QFETCH(bool, replied);
    QFETCH(bool, humidityBreaks);
    Rig rig;
    rig.fill(60, 1, [](qint64) { return 23.45; });
    LiveCurveWindow *w = rig.open(span);
    QVERIFY(w);
    const int humidityPieces = int(w->pieces(1).size());

    rig.read(words(23.50));
    Words none = words(0, 61.00);
    none[0] = kNoReading;
    rig.read(replied ? none : noReadings(), replied);
    rig.read(words(23.60));
    // Yet another gap at the end: nothing drawn for it.
    rig.read(noReadings(), false);

    QCOMPARE(w->pieces(0).size(), 2);
    QCOMPARE(w->pieces(0).constLast()->points(),
             QList<QPointF>{QPointF(x(rig.now.addSecs(-1)), 23.60)});
    QVERIFY(w->pieces(0).constLast()->pointsVisible()); // alone: a dot
    QCOMPARE(w->pieces(1).size(), humidityPieces + (humidityBreaks ? 1 : 0));
    for (int i = 0; i < 2; ++i)
        for (const QPointF &p : pointsOf(w, i))
            QVERIFY(p.y() > 20);

    rig.read(words(23.70));
    QCOMPARE(w->pieces(0).size(), 3);
}

void TstLiveCurve::pauseHoldsTheView()
{
    Rig rig;
    rig.fill(600, 1, [](qint64) { return 23.45; });
    LiveCurveWindow *w = rig.open(Span::TenMinutes);
    QVERIFY(w);
    auto *pause = w->findChild<QPushButton *>(QStringLiteral("cmdPause"));
    QVERIFY(pause);
    click(pause);
    QVERIFY(w->paused());
    QCOMPARE(pause->text(), QStringLiteral("继续"));
    const QDateTime from = w->timeAxis()->min(), to = w->timeAxis()->max();
    const int before = w->pointCount(0);

    for (int k = 0; k < 3; ++k)
        rig.read(words(24 + k));
    QCOMPARE(w->timeAxis()->min(), from);
    QCOMPARE(w->timeAxis()->max(), to);
    QCOMPARE(w->pointCount(0), before);
    QCOMPARE(w->heldReadings(), 3);
    QCOMPARE(rig.stored(), 600 + 3); // kept all the same

    click(pause);
    QVERIFY(!w->paused());
    QCOMPARE(pause->text(), QStringLiteral("暂停"));
    QCOMPARE(w->timeAxis()->max(), rig.now);
    QCOMPARE(lastPoint(w, 0), QPointF(x(rig.now), 26.00));
    QCOMPARE(w->pointCount(0), before + 3);
    QCOMPARE(w->heldReadings(), 0);
}

void TstLiveCurve::limitsAndAlarmPeriods()
{
    Rig rig;
    rig.writeFile(QStringLiteral("alarm.set"), "1#温度 low=2 high=23.5 delay=1\n");
    rig.fill(600, 1, [](qint64) { return 23.45; });
    const qint64 id = rig.current().id;
    const auto store = [&](alarms::EventType type, const alarms::Alarm &a, const QDateTime &t) {
        QString why;
        QVERIFY2(rig.store().addEvent(
                     alarms::historyEvent({type, t, 24.0, a}, id, QStringLiteral("op")), &why),
                 qPrintable(why));
    };
    // Long past, outside the view; a high alarm that ended; the logger
    // silent since a minute ago.
    alarms::Alarm old{1, 0, alarms::Kind::High, rig.now.addSecs(-7200), {}, 23.5, 24.0, {}};
    store(alarms::EventType::Start, old, old.start);
    old.end = rig.now.addSecs(-7000);
    store(alarms::EventType::End, old, *old.end);
    alarms::Alarm high{2, 0, alarms::Kind::High, rig.now.addSecs(-300), {}, 23.5, 24.0, {}};
    store(alarms::EventType::Start, high, high.start);
    high.end = rig.now.addSecs(-180);
    store(alarms::EventType::End, high, *high.end);
    alarms::Alarm comm{3, -1, alarms::Kind::CommLost, rig.now.addSecs(-60), {}, {}, {}, {}};
    store(alarms::EventType::CommLost, comm, comm.start);

    LiveCurveWindow *w = rig.open(Span::TenMinutes);
    QVERIFY(w);
    QVERIFY2(w->problemText().isEmpty(), qPrintable(w->problemText()));
    const QList<QLineSeries *> lines = w->limitLines(0);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0)->points(), (QList<QPointF>{QPointF(x(w->timeAxis()->min()), 2),
                                                    QPointF(x(w->timeAxis()->max()), 2)}));
    QCOMPARE(lines.at(1)->at(0).y(), 23.5);
    QVERIFY(w->limitLines(1).isEmpty());
    QVERIFY(w->temperatureAxis()->min() <= 2 && w->temperatureAxis()->max() >= 23.5);

    QCOMPARE(w->alarmShades().size(), 2);
    const QAreaSeries *ended = w->alarmShades().at(0);
    QCOMPARE(ended->upperSeries()->points(),
             (QList<QPointF>{QPointF(x(high.start), 1), QPointF(x(*high.end), 1)}));
    const QAreaSeries *running = w->alarmShades().at(1);
    QCOMPARE(running->upperSeries()->at(0).x(), x(comm.start));
    QCOMPARE(running->upperSeries()->at(1).x(), x(rig.now));

    // A running alarm's shade follows the view; the limit lines too.
    rig.read(noReadings(), false);
    QCOMPARE(w->alarmShades().at(1)->upperSeries()->at(1).x(), x(rig.now));
    QCOMPARE(lines.at(1)->at(1).x(), x(rig.now));

    // A value left out takes its limit lines with it.
    w->setCurveShown(0, false);
    QVERIFY(!lines.at(0)->isVisible() && !lines.at(1)->isVisible());
    QVERIFY(!w->pieces(0).constFirst()->isVisible());
    QVERIFY(w->pieces(1).constFirst()->isVisible());
    w->setCurveShown(0, true);

    // Limits changed meanwhile show from the next span chosen.
    rig.writeFile(QStringLiteral("alarm.set"), "1#湿度 high=75\n");
    w->setSpan(Span::Hour);
    QVERIFY(w->limitLines(0).isEmpty());
    QCOMPARE(w->limitLines(1).size(), 1);
    QCOMPARE(w->limitLines(1).at(0)->at(0).y(), 75.0);
}

void TstLiveCurve::badAlarmFileNamed()
{
    Rig rig;
    rig.writeFile(QStringLiteral("alarm.set"), "1#温度 low=abc\n");
    rig.fill(60, 1, [](qint64) { return 23.45; });
    LiveCurveWindow *w = rig.open(Span::TenMinutes);
    QVERIFY(w);
    QVERIFY2(w->problemText().contains(QStringLiteral("alarm.set")), qPrintable(w->problemText()));
    QVERIFY(w->limitLines(0).isEmpty());
    QCOMPARE(w->pointCount(0), 60);
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstLiveCurve::closesWithTheMainWindow()
{
    Rig rig;
    rig.fill(60, 1, [](qint64) { return 23.45; });
    QPointer<LiveCurveWindow> w = rig.open(Span::Week);
    QVERIFY(w);
    click(w->findChild<QPushButton *>(QStringLiteral("cmdPause")));
    rig.read(words(24));
    rig.window->close();
    rig.window.reset();
    QVERIFY(w.isNull());
}

QTEST_MAIN(TstLiveCurve)
#include "tst_livecurve.moc"
