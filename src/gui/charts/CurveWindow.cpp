#include "gui/charts/CurveWindow.h"

#include "core/export/RecordExport.h"
#include "core/files/FileWriting.h"
#include "core/files/NewFile.h"
#include "core/history/HistoryTypes.h"
#include "core/link/NumberText.h"
#include "core/records/RecordMessages.h"
#include "core/settings/ProgramFolder.h"
#include "gui/charts/CurvePieces.h"
#include "gui/charts/ReportMaking.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "report/ReportRecords.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>
#include <limits>
#include <thread>
#include <tuple>

namespace tq {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kNoValue = QStringLiteral("—");

// The export's name for the moment, with another ending: ".png", ".pdf".
QString exportName(const QDateTime &at, const QString &ending)
{
    QString name = workbookName(at);
    name.chop(QStringLiteral(".xls").size());
    return name + ending;
}

// A limit box: nothing when empty; the number; or no value, with the
// reason, when the text is no number.
bool readLimit(QLineEdit *box, const QString &caption, std::optional<double> *limit,
               QStringList *errors)
{
    if (box->text().trimmed().isEmpty()) {
        limit->reset();
        return true;
    }
    const auto v = number::parse(box->text());
    if (!v) {
        errors->append(badBoxText(caption, QStringLiteral("数字，或留空表示不设限")));
        return false;
    }
    *limit = *v;
    return true;
}

} // namespace

// The chart's view: a drag zooms into the rectangle dragged; the mouse
// position goes to the window for the nearest point.
class CurveView : public QChartView
{
public:
    CurveView(QChart *chart, CurveWindow *window) : QChartView(chart), m_window(window)
    {
        setRubberBand(QChartView::RectangleRubberBand);
        setRenderHint(QPainter::Antialiasing);
        setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        QChartView::mouseMoveEvent(event);
        if (!(event->buttons() & Qt::LeftButton))
            m_window->hoverAt(event->position().toPoint());
    }

private:
    CurveWindow *m_window;
};

void CurveWindow::DrawnCurve::append(const QDateTime &wall, AxisTime &axis, double value)
{
    const qint64 ms = QDateTime(wall.date(), wall.time(), Qt::UTC).toMSecsSinceEpoch();
    append(ms, axis(ms), value);
}

void CurveWindow::DrawnCurve::append(qint64 wall, qint64 at, double value)
{
    wallMs.append(wall);
    x.append(at);
    values.append(value);
}

CurveWindow::CurveWindow(AppContext &ctx, RecordCurves curves, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_curves(std::move(curves))
{
    // Every record is drawn; a curve breaks where something lies between
    // two records that was not drawn.
    constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();
    AxisTime axis;
    QList<qint64> wall, at;
    wall.reserve(m_curves.records());
    at.reserve(m_curves.records());
    for (const QDateTime &t : std::as_const(m_curves.times)) {
        wall.append(QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch());
        at.append(axis(wall.constLast()));
    }
    m_drawn.resize(m_curves.series.size());
    for (int s = 0; s < m_curves.series.size(); ++s) {
        DrawnCurve &d = m_drawn[s];
        const QList<double> &values = m_curves.series.at(s).values;
        for (int r = 0; r < m_curves.records(); ++r) {
            if (m_curves.breakBefore.at(r))
                d.append(wall.at(r), at.at(r), kBreak);
            d.append(wall.at(r), at.at(r), values.at(r));
        }
    }
    build();
}

CurveWindow::CurveWindow(AppContext &ctx, RecordCurves curves,
                         const history::ThinnedCurves &thinned, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_curves(std::move(curves)), m_thinned(true)
{
    AxisTime axis;
    m_drawn.resize(m_curves.series.size());
    for (const history::ThinnedSeries &t : thinned.series) {
        for (int s = 0; s < m_curves.series.size(); ++s) {
            if (m_curves.series.at(s).index != t.index)
                continue;
            for (qsizetype k = 0; k < t.times.size(); ++k)
                m_drawn[s].append(t.times.at(k), axis, t.values.at(k));
        }
    }
    build();
}

void CurveWindow::build()
{
    m_interval = usualInterval(m_curves);
    setObjectName(QStringLiteral("frmCurves"));
    setWindowTitle(QStringLiteral("温湿度曲线"));
    resize(1000, 720);

    auto *top = new QHBoxLayout;
    m_reset = new QPushButton(QStringLiteral("复位"), this);
    m_reset->setObjectName(QStringLiteral("cmdResetZoom"));
    m_reset->setToolTip(QStringLiteral("在曲线上拖动鼠标可放大所框的区域"));
    m_save = new QPushButton(QStringLiteral("保存图片"), this);
    m_save->setObjectName(QStringLiteral("cmdSavePicture"));
    m_report = new QPushButton(QStringLiteral("生成报告"), this);
    m_report->setObjectName(QStringLiteral("cmdReport"));
    m_report->setToolTip(QStringLiteral("把这些记录生成 PDF 报告，存入文件夹 data"));
    m_reportRecords = new QCheckBox(QStringLiteral("含记录表"), this);
    m_reportRecords->setObjectName(QStringLiteral("chkReportRecords"));
    m_reportRecords->setToolTip(QStringLiteral("报告后附上每一条记录"));
    top->addWidget(m_reset);
    top->addWidget(m_save);
    top->addWidget(m_report);
    top->addWidget(m_reportRecords);
    top->addStretch(1);
    const auto limitBoxes = [&](const QString &unit, const QString &name, QLineEdit **lower,
                                QLineEdit **upper) {
        auto *title = new QLabel(unit, this);
        top->addWidget(title);
        for (auto [box, caption, suffix] : {std::tuple{lower, QStringLiteral("下限"), "Lower"},
                                            std::tuple{upper, QStringLiteral("上限"), "Upper"}}) {
            auto *label = new QLabel(caption, this);
            *box = new QLineEdit(this);
            (*box)->setObjectName(QStringLiteral("txt%1%2").arg(name, QLatin1String(suffix)));
            (*box)->setAccessibleName(unit.left(2) + caption);
            (*box)->setMaximumWidth(70);
            (*box)->setAlignment(Qt::AlignCenter);
            label->setBuddy(*box);
            top->addWidget(label);
            top->addWidget(*box);
            connect(*box, &QLineEdit::textChanged, this, [this] {
                readLimits();
                updateStatistics();
            });
        }
        top->addSpacing(12);
    };
    limitBoxes(QStringLiteral("温度(℃)"), QStringLiteral("Temperature"), &m_temperatureLower,
               &m_temperatureUpper);
    limitBoxes(QStringLiteral("湿度(%RH)"), QStringLiteral("Humidity"), &m_humidityLower,
               &m_humidityUpper);

    m_limitsError = new QLabel(this);
    m_limitsError->setObjectName(QStringLiteral("lblLimitsError"));
    m_limitsError->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    m_limitsError->hide();

    buildChart();

    m_hover = new QLabel(this);
    m_hover->setObjectName(QStringLiteral("lblHover"));
    m_hover->setText(QStringLiteral("鼠标移到曲线上显示最近一点的时间和数值"));
    m_notDrawn = new QLabel(this);
    m_notDrawn->setObjectName(QStringLiteral("lblNotDrawn"));
    m_notDrawn->setWordWrap(true);
    m_notDrawn->setText(notDrawnText());
    m_notDrawn->setVisible(!m_notDrawn->text().isEmpty());

    m_table = new QTableWidget(0, int(statisticsHeadings().size()), this);
    m_table->setObjectName(QStringLiteral("tblStatistics"));
    m_table->setHorizontalHeaderLabels(statisticsHeadings());
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_limitsError);
    layout->addWidget(m_view, 2);
    layout->addWidget(m_hover);
    layout->addWidget(m_notDrawn);
    layout->addWidget(m_table, 1);

    connect(m_reset, &QPushButton::clicked, this, &CurveWindow::resetZoom);
    connect(m_save, &QPushButton::clicked, this, [this] { savePicture(); });
    connect(m_report, &QPushButton::clicked, this, [this] { makeReport(); });

    readLimits();
    fitAxes();
    updateStatistics();
}

CurveWindow::~CurveWindow() = default;

QChartView *CurveWindow::view() const
{
    return m_view;
}

QStringList CurveWindow::statisticsHeadings()
{
    return {QStringLiteral("曲线"),    QStringLiteral("读数个数"),
            QStringLiteral("最小值"),  QStringLiteral("最小值时间"),
            QStringLiteral("最大值"),  QStringLiteral("最大值时间"),
            QStringLiteral("平均值"),  QStringLiteral("平均动力学温度"),
            QStringLiteral("超限时间")};
}

QString CurveWindow::durationText(qint64 seconds)
{
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1小时%2分%3秒")
            .arg(h)
            .arg(m, 2, 10, QChar(u'0'))
            .arg(s, 2, 10, QChar(u'0'));
    if (m > 0)
        return QStringLiteral("%1分%2秒").arg(m).arg(s, 2, 10, QChar(u'0'));
    return QStringLiteral("%1秒").arg(s);
}

QString CurveWindow::notDrawnText() const
{
    QString text;
    if (const QStringList parts = records::message::leftOut(m_curves.tally); !parts.isEmpty())
        text = QStringLiteral("未画出：") + parts.join(QStringLiteral("；")) + u'。';
    if (const QString mixed = records::message::mixed(m_curves.tally); !mixed.isEmpty())
        text += mixed + u'。';
    return text;
}

void CurveWindow::buildChart()
{
    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignTop);
    // A stretch of each line: the dashed humidities read apart from the
    // temperatures of the same colour.
    m_chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    m_chart->setMargins(QMargins(4, 4, 4, 4));

    m_timeAxis = new QDateTimeAxis(m_chart);
    m_timeAxis->setFormat(QStringLiteral("MM-dd hh:mm"));
    m_timeAxis->setTitleText(QStringLiteral("时间"));
    m_timeAxis->setTickCount(7);
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    bool temperatures = false;
    bool humidities = false;
    for (const CurveSeries &s : std::as_const(m_curves.series))
        (s.temperature ? temperatures : humidities) = true;
    if (temperatures) {
        m_temperatureAxis = new QValueAxis(m_chart);
        m_temperatureAxis->setTitleText(QStringLiteral("温度(℃)"));
        m_temperatureAxis->setLabelFormat(QStringLiteral("%.1f"));
        m_chart->addAxis(m_temperatureAxis, Qt::AlignLeft);
    }
    if (humidities) {
        m_humidityAxis = new QValueAxis(m_chart);
        m_humidityAxis->setTitleText(QStringLiteral("湿度(%RH)"));
        m_humidityAxis->setLabelFormat(QStringLiteral("%.1f"));
        m_chart->addAxis(m_humidityAxis, Qt::AlignRight);
    }

    m_pieces.resize(m_curves.series.size());
    m_shown = QList<bool>(m_curves.series.size(), true);
    for (int s = 0; s < m_curves.series.size(); ++s)
        buildPieces(s);
    for (int s = 0; s < m_curves.series.size(); ++s) {
        updateLegendMarker(s);
        if (QLegendMarker *marker = legendMarker(s))
            connect(marker, &QLegendMarker::clicked, this,
                    [this, s] { setCurveShown(s, !curveShown(s)); });
    }

    m_mark = new QGraphicsEllipseItem(m_chart);
    m_mark->setZValue(100);
    m_mark->setPen(QPen(Qt::black, 1.5));
    m_mark->hide();
    connect(m_timeAxis, &QDateTimeAxis::rangeChanged, this, [this] { m_mark->hide(); });

    m_view = new CurveView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chartCurves"));
}

void CurveWindow::buildPieces(int s)
{
    const CurveSeries &series = m_curves.series.at(s);
    QPen pen(channelColour(series.index / 2));
    pen.setWidthF(1.5);
    // A thinned curve zigzags between the extremes of each pixel column: a
    // dash pattern there shows nothing and takes seconds to paint, so its
    // humidity is drawn solid in a paler shade instead.
    if (!series.temperature && !m_thinned)
        pen.setStyle(Qt::DashLine);
    else if (!series.temperature)
        pen.setColor(pen.color().lighter(150));
    QValueAxis *axis = series.temperature ? m_temperatureAxis : m_humidityAxis;

    const DrawnCurve &drawn = m_drawn.at(s);
    QList<QPointF> points;
    const auto addPiece = [&] {
        auto *line = new QLineSeries;
        line->setName(series.heading);
        line->setPen(pen);
        line->replace(points);
        // A reading alone between two gaps has no line: it shows as a dot.
        if (points.size() == 1) {
            line->setPointsVisible(true);
            line->setMarkerSize(6);
        }
        m_chart->addSeries(line);
        line->attachAxis(m_timeAxis);
        line->attachAxis(axis);
        m_pieces[s].append(line);
        points.clear();
    };
    for (qsizetype k = 0; k < drawn.values.size(); ++k) {
        const double v = drawn.values.at(k);
        if (!std::isnan(v))
            points.append(QPointF(double(drawn.x.at(k)), v));
        else if (!points.isEmpty())
            addPiece();
    }
    // A curve without a reading keeps its legend entry and its row.
    if (!points.isEmpty() || m_pieces.at(s).isEmpty())
        addPiece();
}

QLegendMarker *CurveWindow::legendMarker(int s) const
{
    const auto markers = m_chart->legend()->markers(m_pieces.at(s).constFirst());
    return markers.isEmpty() ? nullptr : markers.constFirst();
}

bool CurveWindow::curveShown(int s) const
{
    return m_shown.at(s);
}

void CurveWindow::setCurveShown(int s, bool shown)
{
    if (s < 0 || s >= m_shown.size() || m_shown.at(s) == shown)
        return;
    m_shown[s] = shown;
    for (QLineSeries *piece : std::as_const(m_pieces.at(s)))
        piece->setVisible(shown);
    updateLegendMarker(s);
    m_mark->hide();
    resetZoom();
    updateStatistics();
}

// Hiding a series hides its legend entry too; the curve's own entry stays
// in view, pale while the curve is hidden, and its other pieces have none.
void CurveWindow::updateLegendMarker(int s)
{
    const QList<QLineSeries *> &pieces = m_pieces.at(s);
    for (int k = 0; k < pieces.size(); ++k) {
        for (QLegendMarker *marker : m_chart->legend()->markers(pieces.at(k))) {
            marker->setVisible(k == 0);
            if (k != 0)
                continue;
            QColor label = m_chart->legend()->labelColor();
            label.setAlphaF(m_shown.at(s) ? 1.0 : 0.4);
            marker->setLabelBrush(label);
            QColor colour = pieces.constFirst()->pen().color();
            colour.setAlphaF(m_shown.at(s) ? 1.0 : 0.25);
            marker->setBrush(colour);
            marker->setPen(QPen(colour));
        }
    }
}

void CurveWindow::resetZoom()
{
    m_chart->zoomReset();
    fitAxes();
}

// The axes span what is shown: the times of the readings of the curves
// shown, and each value axis the readings of its own curves.
void CurveWindow::fitAxes()
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double tLow = kInf, tHigh = -kInf;
    double low[2] = {kInf, kInf}, high[2] = {-kInf, -kInf}; // temperature, humidity
    for (int s = 0; s < m_curves.series.size(); ++s) {
        if (!m_shown.at(s))
            continue;
        const DrawnCurve &drawn = m_drawn.at(s);
        const int a = m_curves.series.at(s).temperature ? 0 : 1;
        for (qsizetype k = 0; k < drawn.values.size(); ++k) {
            const double v = drawn.values.at(k);
            if (std::isnan(v))
                continue;
            low[a] = qMin(low[a], v);
            high[a] = qMax(high[a], v);
            tLow = qMin(tLow, double(drawn.x.at(k)));
            tHigh = qMax(tHigh, double(drawn.x.at(k)));
        }
    }
    if (tLow <= tHigh) {
        if (tLow == tHigh) {
            tLow -= 30 * 60 * 1000.0;
            tHigh += 30 * 60 * 1000.0;
        }
        m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(tLow)),
                             QDateTime::fromMSecsSinceEpoch(qint64(tHigh)));
    }
    QValueAxis *axes[2] = {m_temperatureAxis, m_humidityAxis};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a] || low[a] > high[a])
            continue;
        const double pad = high[a] > low[a] ? (high[a] - low[a]) * 0.05 : 1.0;
        axes[a]->setRange(low[a] - pad, high[a] + pad);
        axes[a]->applyNiceNumbers();
    }
}

QString CurveWindow::valueText(int s, double v) const
{
    return QString::number(v, 'f', 2) +
           (m_curves.series.at(s).temperature ? QStringLiteral("℃") : QStringLiteral("%RH"));
}

bool CurveWindow::hoverAt(const QPoint &viewPosition)
{
    const QPointF at = m_chart->mapFromScene(m_view->mapToScene(viewPosition));
    const QRectF area = m_chart->plotArea();
    const auto nothing = [this] {
        m_mark->hide();
        return false;
    };
    if (!area.contains(at) || area.width() <= 0 || area.height() <= 0)
        return nothing();

    const double x0 = double(m_timeAxis->min().toMSecsSinceEpoch());
    const double x1 = double(m_timeAxis->max().toMSecsSinceEpoch());
    if (!(x1 > x0))
        return nothing();
    const double xScale = area.width() / (x1 - x0);
    double best = std::numeric_limits<double>::infinity();
    int bestS = -1;
    qsizetype bestK = -1;
    QPointF bestPos;
    for (int s = 0; s < m_curves.series.size(); ++s) {
        if (!m_shown.at(s))
            continue;
        const CurveSeries &series = m_curves.series.at(s);
        const QValueAxis *axis = series.temperature ? m_temperatureAxis : m_humidityAxis;
        const double y0 = axis->min(), y1 = axis->max();
        if (!(y1 > y0))
            continue;
        const double yScale = area.height() / (y1 - y0);
        const DrawnCurve &drawn = m_drawn.at(s);
        for (qsizetype k = 0; k < drawn.values.size(); ++k) {
            const double v = drawn.values.at(k);
            const double x = double(drawn.x.at(k));
            if (std::isnan(v) || x < x0 || x > x1 || v < y0 || v > y1)
                continue;
            const QPointF pos(area.left() + (x - x0) * xScale, area.bottom() - (v - y0) * yScale);
            const QPointF d = pos - at;
            const double dd = d.x() * d.x() + d.y() * d.y();
            if (dd < best) {
                best = dd;
                bestS = s;
                bestK = k;
                bestPos = pos;
            }
        }
    }
    if (bestS < 0)
        return nothing();

    const DrawnCurve &nearest = m_drawn.at(bestS);
    const QString text = QStringLiteral("%1  %2  %3")
                             .arg(m_curves.series.at(bestS).heading,
                                  QDateTime::fromMSecsSinceEpoch(nearest.wallMs.at(bestK), Qt::UTC)
                                      .toString(kTimeFormat),
                                  valueText(bestS, nearest.values.at(bestK)));
    m_hover->setText(text);
    m_mark->setRect(bestPos.x() - 4, bestPos.y() - 4, 8, 8);
    m_mark->show();
    QToolTip::showText(m_view->mapToGlobal(viewPosition), text, m_view);
    return true;
}

QString CurveWindow::hoverText() const
{
    return m_hover->text();
}

QString CurveWindow::limitsText() const
{
    return m_limitsError->text();
}

void CurveWindow::readLimits()
{
    QStringList errors;
    const auto read = [&](QLineEdit *lower, QLineEdit *upper, const QString &what,
                          std::optional<ValueLimits> *limits) {
        ValueLimits l;
        bool ok = readLimit(lower, what + QStringLiteral("下限"), &l.lower, &errors);
        ok = readLimit(upper, what + QStringLiteral("上限"), &l.upper, &errors) && ok;
        if (ok && l.lower && l.upper && *l.lower > *l.upper) {
            errors.append(QStringLiteral("%1下限高于上限。").arg(what));
            ok = false;
        }
        *limits = ok ? std::optional<ValueLimits>(l) : std::nullopt;
    };
    read(m_temperatureLower, m_temperatureUpper, QStringLiteral("温度"), &m_temperatureLimits);
    read(m_humidityLower, m_humidityUpper, QStringLiteral("湿度"), &m_humidityLimits);
    m_limitsError->setText(errors.join(u' '));
    m_limitsError->setVisible(!errors.isEmpty());
}

QList<SeriesStatistics> CurveWindow::shownStatistics() const
{
    QList<int> shown;
    for (int s = 0; s < m_curves.series.size(); ++s)
        if (m_shown.at(s))
            shown.append(s);
    QList<SeriesStatistics> out(m_curves.series.size());
    const auto sum = [&](qsizetype from, qsizetype step) {
        for (qsizetype k = from; k < shown.size(); k += step) {
            const int s = shown.at(k);
            const std::optional<ValueLimits> &limits =
                m_curves.series.at(s).temperature ? m_temperatureLimits : m_humidityLimits;
            out[s] = seriesStatistics(m_curves, s, limits.value_or(ValueLimits{}), m_interval);
        }
    };
    // A year of readings per curve: every other curve is summed up on a
    // second thread meanwhile. The curves are only read.
    constexpr qsizetype kWorthAThread = 100000;
    if (shown.size() < 2 || qsizetype(m_curves.records()) * shown.size() < kWorthAThread) {
        sum(0, 1);
        return out;
    }
    std::thread other(sum, 1, 2);
    sum(0, 2);
    other.join();
    return out;
}

void CurveWindow::updateStatistics()
{
    const QList<SeriesStatistics> statistics = shownStatistics();
    m_table->setRowCount(0);
    for (int s = 0; s < m_curves.series.size(); ++s) {
        if (!m_shown.at(s))
            continue;
        const CurveSeries &series = m_curves.series.at(s);
        const std::optional<ValueLimits> &limits =
            series.temperature ? m_temperatureLimits : m_humidityLimits;
        const SeriesStatistics &st = statistics.at(s);
        const bool any = st.count > 0;
        QStringList cells = {series.heading, QString::number(st.count)};
        cells << (any ? valueText(s, st.minimum) : kNoValue)
              << (any ? st.minimumAt.toString(kTimeFormat) : kNoValue)
              << (any ? valueText(s, st.maximum) : kNoValue)
              << (any ? st.maximumAt.toString(kTimeFormat) : kNoValue)
              << (any ? valueText(s, st.mean) : kNoValue);
        if (!series.temperature)
            cells << QString();
        else
            cells << (st.meanKinetic ? valueText(s, *st.meanKinetic) : kNoValue);
        const bool limited = any && limits && (limits->lower || limits->upper);
        cells << (limited ? durationText(st.secondsOutside()) : kNoValue);

        const int row = m_table->rowCount();
        m_table->insertRow(row);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            m_table->setItem(row, c, item);
        }
        if (limited)
            m_table->item(row, int(cells.size()) - 1)
                ->setToolTip(
                    QStringLiteral("低于下限 %1，高于上限 %2")
                        .arg(durationText(st.secondsBelow), durationText(st.secondsAbove)));
    }
}

void CurveWindow::showFailure(const QString &failure, const QString &why)
{
    m_ctx.messages.show(failure + why, title::kSystemError, MessageIcon::Critical);
}

std::optional<QString> CurveWindow::dataFolder(const QString &failure)
{
    return dataFolderFor(m_ctx, failure);
}

std::optional<QString> CurveWindow::savePicture()
{
    const QString failure = QStringLiteral("曲线图片未能保存：");
    const auto folder = dataFolder(failure);
    if (!folder)
        return std::nullopt;
    const QString path = QDir(*folder).filePath(exportName(m_ctx.now(), QStringLiteral(".png")));

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!grab().toImage().save(&buffer, "PNG")) {
        showFailure(failure, QStringLiteral("窗口无法转成PNG图片。"));
        return std::nullopt;
    }
    QString why;
    const auto saved = saveNewFile(path, png, &why);
    if (!saved) {
        showFailure(
            failure,
            QStringLiteral("文件“%1”无法写入（%2）。").arg(QDir::toNativeSeparators(path), why));
        return std::nullopt;
    }
    m_ctx.messages.show(QStringLiteral("曲线图片已保存，文件所在位置为") +
                            QDir::toNativeSeparators(*saved),
                        title::kSystemPrompt, MessageIcon::None);
    return saved;
}

std::optional<QString> CurveWindow::makeReport()
{
    if (!m_temperatureLimits || !m_humidityLimits) {
        showFailure(QStringLiteral("报告未能生成："), m_limitsError->text());
        return std::nullopt;
    }
    report::ReportData contents;
    report::takeRecords(m_curves, &contents);
    contents.includeRecords = m_reportRecords->isChecked();
    std::optional<TypedLimits> typed;
    if (m_temperatureLimits->lower || m_temperatureLimits->upper || m_humidityLimits->lower ||
        m_humidityLimits->upper)
        typed = TypedLimits{*m_temperatureLimits, *m_humidityLimits};

    ReportOrigin origin;
    if (m_origin) {
        origin = *m_origin;
    } else {
        origin.port = QStringLiteral("COM%1").arg(m_ctx.state.portNumber);
        if (const auto address =
                number::whole(m_ctx.form.stationIdText(), 1, 255, number::Rounding::Exact)) {
            origin.address = int(*address);
            origin.loggerName = history::defaultLoggerName(origin.port, *origin.address);
        }
        origin.source.description = QStringLiteral("主窗口“数据源”中的记录");
    }
    if (const QStringList left = records::message::leftOut(m_curves.tally); !left.isEmpty())
        origin.remarks.append(QStringLiteral("未计入：") + left.join(QStringLiteral("；")));
    if (const QString mixed = records::message::mixed(m_curves.tally); !mixed.isEmpty())
        origin.remarks.append(mixed);
    return makeReportFile(m_ctx, std::move(contents), origin, typed);
}

void CurveWindow::setReportOrigin(const ReportOrigin &origin)
{
    m_origin = origin;
}

} // namespace tq
