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
class QLegendMarker;
class QLineSeries;
class QTableWidget;
class QValueAxis;

namespace tq {

class CurveChart;
class CurveLimitsPanel;

// The window "温湿度曲线": the processed records as one curve per value
// against time (CurveChart), and a table of what each curve shown sums up
// to against the limits typed in (CurveLimitsPanel); it saves itself as a
// picture and makes the report of the records. A long span of the history
// is drawn thinned (the extremes of each pixel column), while its
// statistics still take every reading.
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
    CurveChart *curveChart() const { return m_chart; }
    CurveLimitsPanel *limitsPanel() const { return m_panel; }

    // What the chart and the panel show, as the window's own.
    QChart *chart() const;
    QChartView *view() const;
    const QList<QLineSeries *> &pieces(int s) const;
    QLegendMarker *legendMarker(int s) const;
    bool curveShown(int s) const;
    void setCurveShown(int s, bool shown);
    QDateTimeAxis *timeAxis() const;
    QValueAxis *temperatureAxis() const;
    QValueAxis *humidityAxis() const;
    QString hoverText() const;
    bool hoverAt(const QPoint &viewPosition);
    // "复位": the whole of what is shown.
    void resetZoom();
    QTableWidget *statisticsTable() const;
    QString limitsText() const; // why limits are not in force; empty when they are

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

private:
    // Every record of m_curves drawn when thinned is nothing.
    void build(const history::ThinnedCurves *thinned);
    void showFailure(const QString &failure, const QString &why);

    AppContext &m_ctx;
    RecordCurves m_curves;
    CurveChart *m_chart = nullptr;
    CurveLimitsPanel *m_panel = nullptr;
    QCheckBox *m_reportRecords = nullptr;
    std::optional<ReportOrigin> m_origin;
};

} // namespace tq
