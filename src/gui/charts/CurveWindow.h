#pragma once

#include "core/analysis/RecordCurves.h"
#include "core/analysis/RecordStatistics.h"
#include "core/history/HistoryTypes.h"
#include "gui/charts/ReportMaking.h"
#include "gui/window/AppContext.h"

#include <QList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QChart;
class QChartView;
class QDateTimeAxis;
class QGraphicsEllipseItem;
class QLabel;
class QLegendMarker;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QTableWidget;
class QValueAxis;

namespace tq {

class AxisTime;
class CurveView;

// The window "温湿度曲线": the processed records as one curve per value
// against time, temperatures on a left axis in ℃ and humidities on a right
// axis in %RH, and a table of what each curve shown sums up to. A reading
// the logger marks as missing, and anything between two records that was
// not drawn, breaks the curve: each curve is drawn as its unbroken pieces.
// A long span of the history is drawn thinned (the extremes of each pixel
// column), while its statistics still take every reading.
class CurveWindow : public QWidget
{
    Q_OBJECT
public:
    CurveWindow(AppContext &ctx, RecordCurves curves, QWidget *parent = nullptr);
    // curves for the statistics, drawn as thinned says.
    CurveWindow(AppContext &ctx, RecordCurves curves, const history::ThinnedCurves &thinned,
                QWidget *parent = nullptr);
    ~CurveWindow() override;

    const RecordCurves &curves() const { return m_curves; }
    QChart *chart() const { return m_chart; }
    QChartView *view() const;
    // The unbroken pieces of curve s; the first carries its legend entry.
    const QList<QLineSeries *> &pieces(int s) const { return m_pieces.at(s); }
    QLegendMarker *legendMarker(int s) const;
    bool curveShown(int s) const;
    void setCurveShown(int s, bool shown);

    QTableWidget *statisticsTable() const { return m_table; }
    QDateTimeAxis *timeAxis() const { return m_timeAxis; }
    QValueAxis *temperatureAxis() const { return m_temperatureAxis; }
    QValueAxis *humidityAxis() const { return m_humidityAxis; }
    QString hoverText() const;
    QString notDrawnText() const;
    QString limitsText() const; // why limits are not in force; empty when they are

    // The nearest point shown to a position of the view: shows its curve,
    // time and value, and marks it. False when the position is outside the
    // plot or no curve is shown.
    bool hoverAt(const QPoint &viewPosition);
    // "复位": the whole of what is shown.
    void resetZoom();
    // "保存图片": the window as a PNG in the folder "data". The file saved,
    // after the message; nothing when it could not be saved.
    std::optional<QString> savePicture();
    // "生成报告": the report of the records as a PDF in the folder "data",
    // named like the export; an existing file is never replaced. Limits: the
    // boxes' when any is filled in, else each value's own in alarm.set. The
    // file made, after the message; nothing when none was.
    std::optional<QString> makeReport();
    // Whom the curves are of and where they come from, as the report says;
    // without it, the records of the main window's data source.
    void setReportOrigin(const ReportOrigin &origin);

    // The column headings of the statistics table.
    static QStringList statisticsHeadings();
    // Seconds as the table shows them: "1小时05分00秒", "5分00秒", "0秒".
    static QString durationText(qint64 seconds);

private:
    // One curve as it is drawn: its points in time order, NaN where it
    // breaks; the time as the logger's wall clock (ms, read as UTC) and
    // where that lies on the time axis.
    struct DrawnCurve {
        QList<qint64> wallMs;
        QList<qint64> x;
        QList<double> values;
        void append(const QDateTime &wall, AxisTime &axis, double value);
        void append(qint64 wall, qint64 at, double value);
    };

    void build();
    void buildChart();
    void buildPieces(int s);
    void fitAxes();
    void updateStatistics();
    // What each curve shown sums up to (by series; the hidden ones empty).
    QList<SeriesStatistics> shownStatistics() const;
    void updateLegendMarker(int s);
    void readLimits();
    // The folder "data", made when missing; nothing, after the message that
    // begins with failure, when it cannot be.
    std::optional<QString> dataFolder(const QString &failure);
    void showFailure(const QString &failure, const QString &why);
    QString valueText(int s, double v) const;

    AppContext &m_ctx;
    RecordCurves m_curves;
    QList<DrawnCurve> m_drawn; // one per series of m_curves
    bool m_thinned = false;    // drawn thinned, not record by record
    qint64 m_interval = 0;     // the usual recording interval of m_curves, in seconds

    QChart *m_chart = nullptr;
    CurveView *m_view = nullptr;
    QDateTimeAxis *m_timeAxis = nullptr;
    QValueAxis *m_temperatureAxis = nullptr;
    QValueAxis *m_humidityAxis = nullptr;
    QList<QList<QLineSeries *>> m_pieces;
    QList<bool> m_shown;
    QGraphicsEllipseItem *m_mark = nullptr;

    QPushButton *m_reset = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_report = nullptr;
    QCheckBox *m_reportRecords = nullptr;
    QLineEdit *m_temperatureLower = nullptr;
    QLineEdit *m_temperatureUpper = nullptr;
    QLineEdit *m_humidityLower = nullptr;
    QLineEdit *m_humidityUpper = nullptr;
    QLabel *m_hover = nullptr;
    QLabel *m_notDrawn = nullptr;
    QLabel *m_limitsError = nullptr;
    QTableWidget *m_table = nullptr;

    std::optional<ValueLimits> m_temperatureLimits; // nothing: the boxes hold no usable limits
    std::optional<ValueLimits> m_humidityLimits;
    std::optional<ReportOrigin> m_origin;
};

} // namespace tq
