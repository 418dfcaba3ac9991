/*
 * Draws a logger's live readings over a sliding span of time, with their limits as lines and their
 * alarms as shaded bands. reload rebuilds everything from the history when the window opens or the
 * span changes; after that addReading appends each reading, moves the view and reads the alarms
 * again. While paused, readings wait in m_held until setPaused draws them or reloads. Times are
 * kept as wall clock in ms read as UTC, and axisX turns them into positions on the time axis. Each
 * curve is a list of pieces, broken wherever a value is missing.
 */
#include "gui/charts/LiveCurveWindow.h"

#include "core/alarms/AlarmHistory.h"
#include "core/history/CurveThinning.h"
#include "core/settings/ProgramFolder.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>
#include <limits>
#include <utility>

namespace tq {

namespace {

// The constructor and setSpan use a Span's number as the row in the box, so the order here must be
// that of the enum's values.
constexpr LiveCurveWindow::Span kSpans[] = {LiveCurveWindow::Span::TenMinutes,
                                            LiveCurveWindow::Span::Hour, LiveCurveWindow::Span::Day,
                                            LiveCurveWindow::Span::Week};

// Values alternate between temperature and humidity, and i / 2 is the channel: value 5 is the
// humidity of channel 2, counted from 0.
bool isTemperature(int i)
{
    return i % 2 == 0;
}

QDateTime wallTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Works only after the series was added to the chart, as the legend has no marker for it before.
void hideLegend(QChart *chart, QAbstractSeries *series)
{
    for (QLegendMarker *marker : chart->legend()->markers(series))
        marker->setVisible(false);
}

} // namespace

// Strict comparisons keep the time of the first reading among equals, so a column of equal values
// has minMs == maxMs and is drawn as one point. Readings of 20 at 0 s, 22 at 5 s and 19 at 9 s
// leave the minimum at 9 s and the maximum at 5 s.
void LiveCurveWindow::Extremes::take(qint64 ms, double v)
{
    if (!any || v < min) {
        min = v;
        minMs = ms;
    }
    if (!any || v > max) {
        max = v;
        maxMs = ms;
    }
    any = true;
}

qint64 LiveCurveWindow::spanSeconds(Span span)
{
    switch (span) {
    case Span::TenMinutes:
        return 10 * 60;
    case Span::Hour:
        return 60 * 60;
    case Span::Day:
        return 24 * 60 * 60;
    case Span::Week:
        return 7 * 24 * 60 * 60;
    }
    // A number outside the enum counts as ten minutes.
    return 10 * 60;
}

QString LiveCurveWindow::spanText(Span span)
{
    switch (span) {
    case Span::TenMinutes:
        return QStringLiteral("10 分钟");
    case Span::Hour:
        return QStringLiteral("1 小时");
    case Span::Day:
        return QStringLiteral("24 小时");
    case Span::Week:
        return QStringLiteral("7 天");
    }
    return {};
}

// A live reading's time as the history gives it back: its wall clock
// (the instant plus the offset kept), in ms read as UTC.
qint64 LiveCurveWindow::wallMs(const QDateTime &t)
{
    // 08:00 at UTC+8 is the instant 00:00 UTC; adding 28800 s gives 08:00 read as UTC.
    return t.toMSecsSinceEpoch() + qint64(t.offsetFromUtc()) * 1000;
}

LiveCurveWindow::LiveCurveWindow(AppContext &ctx, history::HistoryStore &store,
                                 const history::Logger &logger, Span span, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_store(store), m_logger(logger), m_span(span)
{
    setObjectName(QStringLiteral("frmLiveCurves"));
    setWindowTitle(QStringLiteral("实时曲线"));
    resize(1000, 640);

    auto *top = new QHBoxLayout;
    auto *name = new QLabel(QStringLiteral("记录仪：%1").arg(m_logger.name), this);
    name->setObjectName(QStringLiteral("lblLiveLogger"));
    auto *spanLabel = new QLabel(QStringLiteral("时间跨度"), this);
    m_spanBox = new QComboBox(this);
    m_spanBox->setObjectName(QStringLiteral("cboSpan"));
    for (Span s : kSpans)
        m_spanBox->addItem(spanText(s), int(s));
    // Set before the signals are connected below, so filling the box does not start a reload of
    // its own; the one at the end of the constructor draws the first time.
    m_spanBox->setCurrentIndex(int(m_span));
    spanLabel->setBuddy(m_spanBox);
    m_pause = new QPushButton(QStringLiteral("暂停"), this);
    m_pause->setObjectName(QStringLiteral("cmdPause"));
    m_pause->setCheckable(true);
    m_pause->setToolTip(QStringLiteral("暂停时曲线不再移动，新的读数照常保存，继续后补画"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblLiveState"));
    top->addWidget(name);
    top->addSpacing(12);
    top->addWidget(spanLabel);
    top->addWidget(m_spanBox);
    top->addWidget(m_pause);
    top->addWidget(m_state, 1);

    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("lblLiveProblems"));
    m_problems->setWordWrap(true);
    m_problems->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    m_problems->hide();

    buildChart();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_problems);
    layout->addWidget(m_view, 1);

    connect(m_spanBox, &QComboBox::currentIndexChanged, this,
            [this](int k) { setSpan(Span(m_spanBox->itemData(k).toInt())); });
    connect(m_pause, &QPushButton::toggled, this, &LiveCurveWindow::setPaused);

    reload();
}

LiveCurveWindow::~LiveCurveWindow() = default;

void LiveCurveWindow::buildChart()
{
    m_chart = newCurveChart();
    const CurveAxes axes = addCurveAxes(m_chart, {.timeFormat = QStringLiteral("MM-dd hh:mm:ss")});
    m_timeAxis = axes.time;
    m_temperatureAxis = axes.temperature;
    m_humidityAxis = axes.humidity;
    // Alarm bands run from 0 to 1 on this hidden axis, so they fill the height of the chart
    // whatever range the value axes have.
    m_shadeAxis = new QValueAxis(m_chart);
    m_shadeAxis->setRange(0, 1);
    m_shadeAxis->setVisible(false);
    m_chart->addAxis(m_shadeAxis, Qt::AlignRight);

    for (int i = 0; i < history::kWords; ++i) {
        Curve &c = m_curves[i];
        // An empty series that stays for the window's life: it holds the name, the pen and the one
        // visible legend entry of the value, while the pieces with the points come and go.
        c.legend = new QLineSeries;
        c.legend->setName(alarms::valueName(i));
        m_chart->addSeries(c.legend);
        c.legend->attachAxis(m_timeAxis);
        c.legend->attachAxis(isTemperature(i) ? m_temperatureAxis : m_humidityAxis);
        for (QLegendMarker *marker : m_chart->legend()->markers(c.legend))
            connect(marker, &QLegendMarker::clicked, this,
                    [this, i] { setCurveShown(i, !curveShown(i)); });
    }

    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chartLiveCurves"));
    m_view->setRubberBand(QChartView::RectangleRubberBand);
    m_view->setRenderHint(QPainter::Antialiasing);
}

void LiveCurveWindow::setSpan(Span span)
{
    // The change of row calls setSpan again before returning. That inner call sets m_span and
    // reloads, so the outer one finds span == m_span and stops, and the history is read once.
    if (m_spanBox->currentIndex() != int(span))
        m_spanBox->setCurrentIndex(int(span)); // comes back here
    if (span == m_span)
        return;
    m_span = span;
    reload();
}

bool LiveCurveWindow::paused() const
{
    return m_pause->isChecked();
}

void LiveCurveWindow::setPaused(bool paused)
{
    // The toggled signal has run this method to its end with the new state by the time setChecked
    // returns, so nothing is left to do here.
    if (m_pause->isChecked() != paused) {
        m_pause->setChecked(paused); // comes back here
        return;
    }
    m_pause->setText(paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
    if (paused) {
        m_state->setText(QStringLiteral("已暂停：新的读数照常保存，继续后补画。"));
        return;
    }
    m_state->clear();
    // Zooming done during the pause is undone before drawing, as drawPending compares new values
    // with the axes' ranges.
    m_chart->zoomReset();
    // Some readings were not held, so drawing m_held would leave a hole. The reload empties the
    // list and takes them from the history.
    if (m_reloadOnResume) {
        reload();
        return;
    }
    // The list is emptied and its readings drawn in the order they came. The view is moved and the
    // alarms are read once for all of them, not for each.
    const QList<history::LiveReading> held = std::exchange(m_held, {});
    for (const history::LiveReading &r : held)
        drawPending(r);
    moveView(m_endMs);
    readAlarms();
}

void LiveCurveWindow::addReading(const history::LiveReading &reading)
{
    if (paused()) {
        if (m_held.size() < kMaxHeld)
            m_held.append(reading);
        else
            m_reloadOnResume = true; // the history has them all
        m_state->setText(QStringLiteral("已暂停：新的读数照常保存（%1 个），继续后补画。")
                             .arg(m_held.size() + (m_reloadOnResume ? 1 : 0)));
        return;
    }
    drawPending(reading);
    moveView(m_endMs);
    readAlarms();
}

// Adds the points without moving the view, so that a batch can be drawn in one go; callers must
// follow with moveView and readAlarms.
void LiveCurveWindow::drawPending(const history::LiveReading &reading)
{
    // Wrapped as a history reading so that value(i) reads live and stored words alike.
    const history::Reading r{reading.time, history::Source::Live, 0, reading.replied,
                             reading.words};
    const qint64 ms = wallMs(reading.time);
    bool refit = false;
    for (int i = 0; i < history::kWords; ++i) {
        const auto v = r.value(i);
        addPoint(i, ms, v);
        const QValueAxis *axis = isTemperature(i) ? m_temperatureAxis : m_humidityAxis;
        // The axes are fitted again only when a curve shown leaves their range, and after all
        // values are in. Hidden curves do not stretch an axis.
        if (v && m_curves[i].shown && (*v < axis->min() || *v > axis->max()))
            refit = true;
    }
    // The end does not go back when a reading comes with an earlier time.
    m_endMs = qMax(m_endMs, ms);
    if (refit)
        fitValueAxes();
}

QLineSeries *LiveCurveWindow::newPiece(int i)
{
    Curve &c = m_curves[i];
    auto *piece = new QLineSeries;
    piece->setName(c.legend->name());
    // The pen is copied from the legend series, so reload must set that one before it makes any
    // piece.
    piece->setPen(c.legend->pen());
    piece->setMarkerSize(6);
    piece->setVisible(c.shown);
    // The series has to be in the chart before axes can be attached to it.
    m_chart->addSeries(piece);
    piece->attachAxis(m_timeAxis);
    piece->attachAxis(isTemperature(i) ? m_temperatureAxis : m_humidityAxis);
    hideLegend(m_chart, piece);
    c.pieces.append(piece);
    return piece;
}

// The point of a reading at the end of value i's curve: its own, or, when
// thinned, its column's extremes in place of those drawn before.
void LiveCurveWindow::addPoint(int i, qint64 ms, std::optional<double> value)
{
    Curve &c = m_curves[i];
    // Unthinned, m_width is 1 and each millisecond is a column of its own. With a width of 60000,
    // a reading 125000 ms after m_firstMs falls into column 2.
    const qint64 bucket = (ms - m_firstMs) / m_width;
    if (bucket != c.bucket) {
        c.bucket = bucket;
        c.tail = {};
        c.tailPoints = 0;
    }
    if (!value) {
        // Nothing is drawn for a missing value. The next one opens a new piece, and the extremes
        // are forgotten so that they do not reach across the gap.
        c.broken = true;
        c.tail = {};
        c.tailPoints = 0;
        return;
    }
    if (c.broken) {
        newPiece(i);
        c.broken = false;
    }
    QLineSeries *piece = c.pieces.constLast();
    c.tail.take(ms, *value);
    QList<QPointF> points;
    const Extremes &e = c.tail;
    const auto at = [this](qint64 t, double v) { return QPointF(double(axisX(t)), v); };
    // The two extremes go in by time, so the line does not run backwards. Take 20 at 1 s, 21.5 at
    // 4 s and 19.5 at 9 s in one column: first one point, then 20 and 21.5, and at last 21.5 at 4
    // s followed by 19.5 at 9 s.
    if (e.minMs == e.maxMs)
        points = {at(e.minMs, e.min)};
    else if (e.minMs < e.maxMs)
        points = {at(e.minMs, e.min), at(e.maxMs, e.max)};
    else
        points = {at(e.maxMs, e.max), at(e.minMs, e.min)};
    const int count = piece->count();
    // With the number of points unchanged they are replaced in place, and only those that differ,
    // which spares the chart needless updates.
    if (c.tailPoints == points.size()) {
        for (int k = 0; k < points.size(); ++k)
            if (piece->at(count - c.tailPoints + k) != points.at(k))
                piece->replace(count - c.tailPoints + k, points.at(k));
    } else {
        // The column's earlier points must go first, or it would be drawn twice. tailPoints says
        // how many at the end of the piece belong to it.
        if (c.tailPoints > 0)
            piece->removePoints(count - c.tailPoints, c.tailPoints);
        piece->append(points);
    }
    c.tailPoints = int(points.size());
    // A reading alone between two gaps has no line: it shows as a dot.
    const bool alone = piece->count() == 1;
    if (piece->pointsVisible() != alone)
        piece->setPointsVisible(alone);
}

void LiveCurveWindow::clearCurves()
{
    for (Curve &c : m_curves) {
        for (QLineSeries *piece : std::as_const(c.pieces)) {
            // removeSeries hands the series back to the caller, so it has to be deleted here.
            m_chart->removeSeries(piece);
            delete piece;
        }
        c.pieces.clear();
        c.broken = true;
        // No column has this number when counting from m_firstMs, so the first point after a
        // reload opens a column of its own and leaves the points loaded in bulk alone.
        c.bucket = -1;
        c.tail = {};
        c.tailPoints = 0;
    }
}

// The order matters: old curves go first, then width and pens are set because the new pieces
// depend on them, and the view is fitted last. A failure in reading is shown in the window and
// does not stop the rest.
void LiveCurveWindow::reload()
{
    m_held.clear();
    m_reloadOnResume = false;
    clearCurves();
    readLimits();
    const qint64 spanMs = spanSeconds(m_span) * 1000;
    const bool thin = m_span == Span::Day || m_span == Span::Week;
    // Rounded up, so that the columns cover the whole span: 10 ms over 4 columns would make 3 ms
    // each, where 2 would leave 2 ms over.
    m_width = thin ? (spanMs + kColumns - 1) / kColumns : 1;
    const qint64 now = wallMs(m_ctx.now());
    // Rounded down to a multiple of the width, so that column borders stay put from one reload to
    // the next. With a width of 60000, a start of 125000 becomes 120000.
    m_firstMs = (now - spanMs) / m_width * m_width;
    m_endMs = now;

    for (int i = 0; i < history::kWords; ++i) {
        // A thinned curve zigzags between the extremes of each pixel
        // column: a dash pattern there shows nothing and takes seconds to
        // paint, so its humidity is drawn solid in a paler shade instead.
        QPen pen(channelColour(i / 2));
        pen.setWidthF(1.5);
        if (!isTemperature(i) && !thin)
            pen.setStyle(Qt::DashLine);
        else if (!isTemperature(i))
            pen.setColor(pen.color().lighter(150));
        m_curves[i].legend->setPen(pen);
    }

    m_historyProblem.clear();
    QString error;
    // Flushed before the query, so that readings the store still holds back are found. If that
    // fails, the problem is noted and what can be read is drawn all the same.
    if (!m_store.flushLive(&error))
        m_historyProblem = error;
    const auto readings = m_store.query(m_logger.id, wallTime(now - spanMs), wallTime(now),
                                        history::Source::Live, &error);
    if (!readings) {
        m_historyProblem = error;
    } else {
        // Thinned, the column of the moment goes on growing: its readings
        // are added as the new ones will be.
        const qint64 tailFrom = thin ? m_firstMs + (now - m_firstMs) / m_width * m_width
                                     : std::numeric_limits<qint64>::max();
        std::array<QList<QPointF>, history::kWords> points;
        std::array<bool, history::kWords> missing{};
        // Marks a missing value among the points, where the curve is cut below.
        constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();
        qsizetype k = 0;
        if (thin) {
            const qint64 columns = qMax<qint64>(1, (tailFrom - m_firstMs) / m_width);
            // Covers the full columns before tailFrom, the last one ending a millisecond before
            // it. At least one column is asked for.
            history::CurveThinning thinning(
                wallTime(m_firstMs), wallTime(m_firstMs + columns * m_width - 1), int(columns));
            for (; k < readings->size(); ++k) {
                const history::Reading &r = readings->at(k);
                // Stored times already are wall clock read as UTC, so wallMs is not applied to
                // them as it is to live ones.
                const qint64 ms = r.time.toMSecsSinceEpoch();
                // Relies on the readings coming in order of time; k stays at the first one left
                // for addPoint.
                if (ms >= tailFrom)
                    break;
                thinning.add(ms, r.source, r.replied, r.words);
                // Overwritten by each reading, so in the end it tells whether the last one taken
                // lacked the value.
                for (int i = 0; i < history::kWords; ++i)
                    missing[i] = !r.value(i);
            }
            for (const history::ThinnedSeries &s : thinning.result().series) {
                QList<QPointF> &p = points[s.index];
                p.reserve(s.times.size());
                for (qsizetype n = 0; n < s.times.size(); ++n)
                    p.append(
                        QPointF(double(axisX(s.times.at(n).toMSecsSinceEpoch())), s.values.at(n)));
            }
        } else {
            for (QList<QPointF> &p : points)
                p.reserve(readings->size());
            for (; k < readings->size(); ++k) {
                const history::Reading &r = readings->at(k);
                const double x = double(axisX(r.time.toMSecsSinceEpoch()));
                for (int i = 0; i < history::kWords; ++i) {
                    const auto v = r.value(i);
                    points[i].append(QPointF(x, v ? *v : kBreak));
                    missing[i] = !v;
                }
            }
        }
        // Cuts each curve into pieces at the marked gaps: 20, 21, missing, 22 becomes a line of
        // two points and a single dot. Gaps in a row make no empty pieces. Each piece gets its
        // points in one replace, not one by one.
        for (int i = 0; i < history::kWords; ++i) {
            Curve &c = m_curves[i];
            QList<QPointF> piece;
            const auto addPiece = [&] {
                newPiece(i)->replace(piece);
                c.pieces.constLast()->setPointsVisible(piece.size() == 1);
                piece.clear();
            };
            for (const QPointF &p : std::as_const(points[i])) {
                if (!std::isnan(p.y()))
                    piece.append(p);
                else if (!piece.isEmpty())
                    addPiece();
            }
            if (!piece.isEmpty())
                addPiece();
            // Tells addPoint whether it may go on with the last piece: not when there is none, nor
            // when the last reading had no value.
            c.broken = c.pieces.isEmpty() || missing[i];
        }
        // The readings of the growing column go in the way new ones do, which leaves its extremes
        // ready for the next reading.
        for (; k < readings->size(); ++k) {
            const history::Reading &r = readings->at(k);
            for (int i = 0; i < history::kWords; ++i)
                addPoint(i, r.time.toMSecsSinceEpoch(), r.value(i));
        }
        if (!readings->isEmpty())
            m_endMs = qMax(m_endMs, readings->constLast().time.toMSecsSinceEpoch());
    }
    // Comes before the ranges are set, as it would otherwise put back those from before a zoom.
    m_chart->zoomReset();
    moveView(m_endMs);
    fitValueAxes();
    readAlarms();
}

void LiveCurveWindow::moveView(qint64 endMs)
{
    // Taken off in wall time, and each end is then turned into axis time by itself, since the
    // zone's offset may differ between them.
    const qint64 spanMs = spanSeconds(m_span) * 1000;
    const qint64 x0 = axisX(endMs - spanMs);
    const qint64 x1 = axisX(endMs);
    m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(x0), QDateTime::fromMSecsSinceEpoch(x1));
    for (Curve &c : m_curves) {
        // Limit lines reach just from edge to edge of the view, so they are stretched anew at each
        // move; their height is read back from their own first point.
        for (QLineSeries *line : {c.low, c.high}) {
            if (!line)
                continue;
            const double y = line->at(0).y();
            line->replace({QPointF(double(x0), y), QPointF(double(x1), y)});
        }
    }
    // What went out on the left is let go once it adds up to a tenth of
    // the span, not at every reading.
    const double limit = double(x0 - spanMs / 10);
    for (const Curve &c : m_curves) {
        if (!c.pieces.isEmpty() && c.pieces.constFirst()->count() > 0 &&
            c.pieces.constFirst()->at(0).x() < limit) {
            trimBefore(x0);
            // The points dropped may have held the extremes that the axes were fitted to.
            fitValueAxes();
            break;
        }
    }
}

void LiveCurveWindow::trimBefore(qint64 x)
{
    for (Curve &c : m_curves) {
        while (!c.pieces.isEmpty()) {
            QLineSeries *piece = c.pieces.constFirst();
            const int count = piece->count();
            // The first piece that still reaches the edge ends the search, as those after it are
            // later. Earlier pieces are dropped whole.
            if (count > 0 && piece->at(count - 1).x() >= double(x)) {
                // One point before the edge keeps the line running into it.
                int out = 0;
                // With points at 10, 20, 30 and 40 and the edge at 35, out becomes 2, and 30 and
                // 40 remain.
                while (out + 1 < count && piece->at(out + 1).x() < double(x))
                    ++out;
                if (out > 0)
                    piece->removePoints(0, out);
                break;
            }
            // With the last piece gone, addPoint must open a new one and has no points of the
            // column to replace; without this it would ask an empty list for its last piece.
            if (c.pieces.size() == 1) {
                c.broken = true;
                c.tailPoints = 0;
            }
            m_chart->removeSeries(piece);
            delete piece;
            c.pieces.removeFirst();
        }
    }
}

// Each value axis spans the readings of its curves shown and their limits.
void LiveCurveWindow::fitValueAxes()
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Starting from the infinities, low stays above high when an axis has nothing to show; the
    // fixed ranges below are then used.
    double low[2] = {kInf, kInf}, high[2] = {-kInf, -kInf}; // temperature, humidity
    for (int i = 0; i < history::kWords; ++i) {
        const Curve &c = m_curves[i];
        if (!c.shown)
            continue;
        const int a = isTemperature(i) ? 0 : 1;
        for (const QLineSeries *piece : c.pieces) {
            for (const QPointF &p : piece->points()) {
                low[a] = qMin(low[a], p.y());
                high[a] = qMax(high[a], p.y());
            }
        }
        for (const QLineSeries *line : {c.low, c.high}) {
            if (line) {
                low[a] = qMin(low[a], line->at(0).y());
                high[a] = qMax(high[a], line->at(0).y());
            }
        }
    }
    QValueAxis *axes[2] = {m_temperatureAxis, m_humidityAxis};
    const double empty[2][2] = {{0, 40}, {0, 100}};
    for (int a = 0; a < 2; ++a) {
        if (low[a] > high[a]) {
            axes[a]->setRange(empty[a][0], empty[a][1]);
            continue;
        }
        // Values from 20 to 30 get 0.5 on each side, so 19.5 to 30.5 before rounding to nice
        // numbers. A flat curve at 21 gets 20 to 22, as a range without width could not be drawn.
        const double pad = high[a] > low[a] ? (high[a] - low[a]) * 0.05 : 1.0;
        axes[a]->setRange(low[a] - pad, high[a] + pad);
        axes[a]->applyNiceNumbers();
    }
}

void LiveCurveWindow::readLimits()
{
    QString cause;
    const auto settings =
        alarms::AlarmSettings::readFile(m_ctx.folder.file(alarms::kAlarmFile), &cause);
    m_limitsProblem.clear();
    if (!settings)
        m_limitsProblem = QStringLiteral("上下限没有画出：") + cause;
    // When the file cannot be read, default settings stand in and the reason is shown, so no
    // limits from an earlier reading linger.
    m_limits = settings.value_or(alarms::AlarmSettings{});
    for (int i = 0; i < history::kWords; ++i) {
        Curve &c = m_curves[i];
        // The old lines must leave the chart before their pointers are overwritten below.
        for (QLineSeries *line : {c.low, c.high}) {
            if (line) {
                m_chart->removeSeries(line);
                delete line;
            }
        }
        const alarms::ValueLimits &l = m_limits.limits(i);
        const auto line = [&](const std::optional<double> &y, const QString &caption) {
            if (!y)
                return static_cast<QLineSeries *>(nullptr);
            auto *s = new QLineSeries;
            s->setName(alarms::valueName(i) + caption);
            QPen pen(channelColour(i / 2));
            pen.setWidthF(1);
            pen.setStyle(Qt::DashDotLine);
            s->setPen(pen);
            // The times 0 and 1 just hold the places until moveView stretches the line, so that
            // has to follow. Two points must be there from the start, since moveView and
            // fitValueAxes read the first.
            s->append({QPointF(0, *y), QPointF(1, *y)});
            s->setVisible(c.shown);
            m_chart->addSeries(s);
            s->attachAxis(m_timeAxis);
            s->attachAxis(isTemperature(i) ? m_temperatureAxis : m_humidityAxis);
            hideLegend(m_chart, s);
            return s;
        };
        c.low = line(l.low, QStringLiteral("下限"));
        c.high = line(l.high, QStringLiteral("上限"));
    }
    showProblems();
}

// The alarms of the logger that lie in the view, shaded from start to end
// (to the view's end while one runs): a value's in red, the
// communication alarm's in grey.
void LiveCurveWindow::readAlarms()
{
    QString error;
    // Asks for events of all times, not just those in view: an alarm that began before the left
    // edge and still runs would otherwise lack its start.
    const auto events =
        m_store.events(m_logger.id, {history::kEventAlarmStart, history::kEventAlarmEnd},
                       QDateTime::fromMSecsSinceEpoch(0, Qt::UTC),
                       QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC), &error);
    m_alarmsProblem.clear();
    struct Shade {
        qint64 x0, x1;
        bool comm;
    };
    QList<Shade> shades;
    // On failure the list of shades stays empty, so bands drawn earlier are taken away below and
    // the reason is shown.
    if (!events) {
        m_alarmsProblem = QStringLiteral("报警时段没有画出：") + error;
    } else {
        // Depends on m_endMs, so new readings must be drawn before the alarms are read.
        const qint64 viewFrom = m_endMs - spanSeconds(m_span) * 1000;
        for (const alarms::StoredAlarm &s : alarms::alarmsFromEvents(*events)) {
            const qint64 start = wallMs(s.alarm.start);
            // A running alarm ends at the view's end, but not before its own start.
            const qint64 end = s.alarm.end ? wallMs(*s.alarm.end) : qMax(start, m_endMs);
            if (end < viewFrom || start > m_endMs)
                continue;
            shades.append({axisX(start), axisX(end), s.alarm.kind == alarms::Kind::CommLost});
        }
    }
    const auto place = [](QAreaSeries *area, const Shade &s) {
        area->upperSeries()->replace({QPointF(double(s.x0), 1), QPointF(double(s.x1), 1)});
        area->lowerSeries()->replace({QPointF(double(s.x0), 0), QPointF(double(s.x1), 0)});
        area->setColor(s.comm ? QColor(128, 128, 128, 50) : QColor(255, 0, 0, 40));
    };
    // Bands are reused: with three drawn and two wanted, one is removed and the other two are only
    // moved and coloured again.
    while (m_shades.size() > shades.size()) {
        QAreaSeries *area = m_shades.takeLast();
        m_chart->removeSeries(area);
        delete area;
    }
    for (qsizetype k = 0; k < shades.size(); ++k) {
        if (k == m_shades.size()) {
            auto *upper = new QLineSeries;
            auto *lower = new QLineSeries;
            auto *area = new QAreaSeries(upper, lower);
            // An area series does not own its two edges; as its children they are deleted with it.
            upper->setParent(area);
            lower->setParent(area);
            area->setName(QStringLiteral("报警"));
            area->setPen(Qt::NoPen);
            place(area, shades.at(k));
            m_chart->addSeries(area);
            area->attachAxis(m_timeAxis);
            area->attachAxis(m_shadeAxis);
            hideLegend(m_chart, area);
            m_shades.append(area);
        } else {
            place(m_shades.at(k), shades.at(k));
        }
    }
    showProblems();
}

void LiveCurveWindow::showProblems()
{
    m_problems->setText(problemText());
    // The line takes up no room in the window while there is nothing to report.
    m_problems->setVisible(!m_problems->text().isEmpty());
}

QString LiveCurveWindow::problemText() const
{
    QStringList parts;
    // Each of the three is set and cleared by its own step, so a new reading of the alarms does
    // not wipe out a problem with the history or the limits.
    for (const QString &p : {m_historyProblem, m_limitsProblem, m_alarmsProblem})
        if (!p.isEmpty())
            parts.append(p);
    return parts.join(u'\n');
}

int LiveCurveWindow::pointCount(int i) const
{
    int n = 0;
    // Counts the points drawn, which thinning makes fewer than the readings.
    for (const QLineSeries *piece : m_curves.at(i).pieces)
        n += piece->count();
    return n;
}

// Hides the pieces and the limit lines but not the legend series, so its marker stays, dimmed, and
// a click on it brings the curve back. Pieces made later take their visibility from c.shown.
void LiveCurveWindow::setCurveShown(int i, bool shown)
{
    Curve &c = m_curves[i];
    if (c.shown == shown)
        return;
    c.shown = shown;
    for (QLineSeries *piece : std::as_const(c.pieces))
        piece->setVisible(shown);
    for (QLineSeries *line : {c.low, c.high})
        if (line)
            line->setVisible(shown);
    for (QLegendMarker *marker : m_chart->legend()->markers(c.legend)) {
        QColor label = m_chart->legend()->labelColor();
        label.setAlphaF(shown ? 1.0 : 0.4);
        marker->setLabelBrush(label);
    }
    // The axes then fit what is left, or widen for the curve that came back.
    fitValueAxes();
}

QList<QLineSeries *> LiveCurveWindow::limitLines(int i) const
{
    QList<QLineSeries *> out;
    // The lower limit comes first; a limit that is not set has no line, so the list may hold none,
    // one or two.
    for (QLineSeries *line : {m_curves.at(i).low, m_curves.at(i).high})
        if (line)
            out.append(line);
    return out;
}

} // namespace tq
