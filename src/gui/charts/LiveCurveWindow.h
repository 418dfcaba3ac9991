#pragma once

#include "core/alarms/AlarmSettings.h"
#include "core/history/HistoryStore.h"
#include "gui/charts/CurvePieces.h"
#include "gui/window/AppContext.h"

#include <QList>
#include <QWidget>
#include <array>
#include <optional>

class QAreaSeries;
class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace tq {

// The window "实时曲线": the live readings of one logger as the history
// keeps them, over the last 10 分钟, 1 小时, 24 小时 or 7 天, drawn at once
// when it opens and followed reading by reading: a new reading adds its
// point to the end, and the view moves on with it. The two long spans are
// drawn thinned (the extremes of each pixel column), the short ones reading
// by reading. A reading without a value (no reply, FFFF) breaks its curve.
// The limits of alarm.set show as lines, the alarms of the history as
// shaded periods. "暂停" holds the view still; the readings that come
// meanwhile are kept and drawn on "继续".
class LiveCurveWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Span { TenMinutes, Hour, Day, Week };
    // The most pixel columns a thinned span is cut into.
    static constexpr int kColumns = history::HistoryStore::kDefaultBuckets;
    // Readings held during a pause beyond which "继续" reads the span again.
    static constexpr int kMaxHeld = 20000;

    LiveCurveWindow(AppContext &ctx, history::HistoryStore &store, const history::Logger &logger,
                    Span span = Span::TenMinutes, QWidget *parent = nullptr);
    ~LiveCurveWindow() override;

    qint64 logger() const { return m_logger.id; }
    Span span() const { return m_span; }
    void setSpan(Span span);
    static qint64 spanSeconds(Span span);
    static QString spanText(Span span);
    bool thinned() const { return m_width > 1; }

    // A new live reading of the logger (one the history has been given).
    void addReading(const history::LiveReading &reading);
    bool paused() const;
    void setPaused(bool paused);
    int heldReadings() const { return int(m_held.size()); }

    QChart *chart() const { return m_chart; }
    QChartView *view() const { return m_view; }
    QDateTimeAxis *timeAxis() const { return m_timeAxis; }
    QValueAxis *temperatureAxis() const { return m_temperatureAxis; }
    QValueAxis *humidityAxis() const { return m_humidityAxis; }
    // The unbroken pieces of value i's curve, oldest first.
    const QList<QLineSeries *> &pieces(int i) const { return m_curves.at(i).pieces; }
    int pointCount(int i) const;
    bool curveShown(int i) const { return m_curves.at(i).shown; }
    void setCurveShown(int i, bool shown);
    // The lines of value i's limits from alarm.set: its lower, then its upper.
    QList<QLineSeries *> limitLines(int i) const;
    const QList<QAreaSeries *> &alarmShades() const { return m_shades; }
    // What the window could not show, and why; empty when all is well.
    QString problemText() const;

private:
    struct Extremes {
        bool any = false;
        qint64 minMs = 0, maxMs = 0;
        double min = 0, max = 0;
        void take(qint64 ms, double v);
    };
    struct Curve {
        QLineSeries *legend = nullptr; // carries the legend entry; no points
        QList<QLineSeries *> pieces;
        QLineSeries *low = nullptr; // the limit lines, when set
        QLineSeries *high = nullptr;
        bool shown = true;
        bool broken = true; // the next point starts a new piece
        qint64 bucket = -1; // the column the last points belong to
        Extremes tail;      // that column's extremes since its last break
        int tailPoints = 0; // the points of the last piece drawn for them
    };

    void buildChart();
    // Reads the span afresh from the history, and the limits from
    // alarm.set, and draws them.
    void reload();
    void clearCurves();
    QLineSeries *newPiece(int i);
    void addPoint(int i, qint64 wallMs, std::optional<double> value);
    void drawPending(const history::LiveReading &reading);
    // The view ends at wallMs (the logger's wall clock, as UTC).
    void moveView(qint64 wallMs);
    void trimBefore(qint64 x);
    void fitValueAxes();
    void readLimits();
    void readAlarms();
    void showProblems();
    qint64 axisX(qint64 wallMs) { return m_axisTime(wallMs); }
    static qint64 wallMs(const QDateTime &t);

    AppContext &m_ctx;
    history::HistoryStore &m_store;
    history::Logger m_logger;
    Span m_span;
    qint64 m_width = 1;   // ms per column: 1, every reading its own
    qint64 m_firstMs = 0; // where the columns start (wall clock ms)
    qint64 m_endMs = 0;   // the wall clock time the view ends at
    AxisTime m_axisTime;
    std::array<Curve, history::kWords> m_curves;
    alarms::AlarmSettings m_limits;
    QList<QAreaSeries *> m_shades;
    QList<history::LiveReading> m_held; // come during a pause
    bool m_reloadOnResume = false;
    QString m_historyProblem;
    QString m_limitsProblem;
    QString m_alarmsProblem;

    QComboBox *m_spanBox = nullptr;
    QPushButton *m_pause = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_problems = nullptr;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QDateTimeAxis *m_timeAxis = nullptr;
    QValueAxis *m_temperatureAxis = nullptr;
    QValueAxis *m_humidityAxis = nullptr;
    QValueAxis *m_shadeAxis = nullptr; // 0..1, hidden: the shades' height
};

} // namespace tq
