/*
 * Lays out buttons, limit boxes, a chart and a statistics table over one set of records, saves the
 * window as a picture and hands the records on for a report. Both constructors move the records
 * into m_curves before build runs, because the chart and the panel are made from that member.
 * Showing or hiding a curve travels from the chart's signal to the panel, which sums up anew. The
 * report takes its limits from the panel and its origin from setReportOrigin, which therefore has
 * to be called before makeReport to have an effect.
 */
#include "gui/charts/CurveWindow.h"

#include "core/export/RecordExport.h"
#include "core/files/NewFile.h"
#include "core/history/HistoryTypes.h"
#include "core/link/NumberText.h"
#include "core/records/RecordMessages.h"
#include "gui/charts/CurveChart.h"
#include "gui/charts/CurveLimitsPanel.h"
#include "gui/charts/ReportMaking.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "report/ReportRecords.h"

#include <QBuffer>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tq {

namespace {

// The export's name for the moment, with another ending: ".png", ".pdf".
QString exportName(const QDateTime &at, const QString &ending)
{
    // Cuts the four characters of ".xls" off the workbook name, so this holds only while
    // workbookName ends in them.
    QString name = workbookName(at);
    name.chop(QStringLiteral(".xls").size());
    return name + ending;
}

} // namespace

CurveWindow::CurveWindow(AppContext &ctx, RecordCurves curves, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_curves(std::move(curves))
{
    build(nullptr);
}

// The thinned curves are needed for the drawing only; m_curves still feeds the panel and the
// report.
CurveWindow::CurveWindow(AppContext &ctx, RecordCurves curves,
                         const history::ThinnedCurves &thinned, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_curves(std::move(curves))
{
    build(&thinned);
}

void CurveWindow::build(const history::ThinnedCurves *thinned)
{
    setObjectName(QStringLiteral("frmCurves"));
    setWindowTitle(QStringLiteral("温湿度曲线"));
    resize(1000, 720);

    auto *top = new QHBoxLayout;
    auto *reset = new QPushButton(QStringLiteral("复位"), this);
    reset->setObjectName(QStringLiteral("cmdResetZoom"));
    reset->setToolTip(QStringLiteral("在曲线上拖动鼠标可放大所框的区域"));
    auto *save = new QPushButton(QStringLiteral("保存图片"), this);
    save->setObjectName(QStringLiteral("cmdSavePicture"));
    auto *report = new QPushButton(QStringLiteral("生成报告"), this);
    report->setObjectName(QStringLiteral("cmdReport"));
    report->setToolTip(QStringLiteral("把这些记录生成 PDF 报告，存入文件夹 data"));
    m_reportRecords = new QCheckBox(QStringLiteral("含记录表"), this);
    m_reportRecords->setObjectName(QStringLiteral("chkReportRecords"));
    m_reportRecords->setToolTip(QStringLiteral("报告后附上每一条记录"));
    top->addWidget(reset);
    top->addWidget(save);
    top->addWidget(report);
    top->addWidget(m_reportRecords);
    top->addStretch(1);

    // The panel is made before the chart, and its limit boxes join the button row at once; its
    // error line and table are placed further down.
    m_panel = new CurveLimitsPanel(m_curves, this);
    top->addLayout(m_panel->limitBoxes());
    // A null thinned picks the constructor that draws from m_curves alone.
    m_chart = thinned ? new CurveChart(m_curves, *thinned, this) : new CurveChart(m_curves, this);
    // The table lies beneath the chart, and comes after it in the tab order.
    setTabOrder(m_chart->view(), m_panel->statisticsTable());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_panel->limitsError());
    layout->addWidget(m_chart, 2);
    layout->addWidget(m_panel->statisticsTable(), 1);

    // The panel is the connection's context, so the lambda is no longer called once the panel is
    // deleted. The whole list of shown curves is passed each time, not just the one that changed.
    connect(m_chart, &CurveChart::shownChanged, m_panel,
            [this] { m_panel->setShownCurves(m_chart->shownCurves()); });
    connect(reset, &QPushButton::clicked, m_chart, &CurveChart::resetZoom);
    connect(save, &QPushButton::clicked, this, [this] { savePicture(); });
    connect(report, &QPushButton::clicked, this, [this] { makeReport(); });
}

// The chart and the panel read m_curves, which goes before the children.
CurveWindow::~CurveWindow()
{
    delete m_chart;
    delete m_panel;
}

QChart *CurveWindow::chart() const
{
    return m_chart->chart();
}

QChartView *CurveWindow::view() const
{
    return m_chart->view();
}

const QList<QLineSeries *> &CurveWindow::pieces(int s) const
{
    return m_chart->pieces(s);
}

QLegendMarker *CurveWindow::legendMarker(int s) const
{
    return m_chart->legendMarker(s);
}

bool CurveWindow::curveShown(int s) const
{
    return m_chart->curveShown(s);
}

void CurveWindow::setCurveShown(int s, bool shown)
{
    m_chart->setCurveShown(s, shown);
}

QDateTimeAxis *CurveWindow::timeAxis() const
{
    return m_chart->timeAxis();
}

QValueAxis *CurveWindow::temperatureAxis() const
{
    return m_chart->temperatureAxis();
}

QValueAxis *CurveWindow::humidityAxis() const
{
    return m_chart->humidityAxis();
}

QString CurveWindow::hoverText() const
{
    return m_chart->hoverText();
}

bool CurveWindow::hoverAt(const QPoint &viewPosition)
{
    return m_chart->hoverAt(viewPosition);
}

void CurveWindow::resetZoom()
{
    m_chart->resetZoom();
}

QTableWidget *CurveWindow::statisticsTable() const
{
    return m_panel->statisticsTable();
}

QString CurveWindow::limitsText() const
{
    return m_panel->limitsText();
}

void CurveWindow::showFailure(const QString &failure, const QString &why)
{
    m_ctx.messages.show(failure + why, title::kSystemError, MessageIcon::Critical);
}

std::optional<QString> CurveWindow::savePicture()
{
    const QString failure = QStringLiteral("曲线图片未能保存：");
    // Without a folder there is nowhere to write, so this ends before the window is drawn into a
    // picture. The failure text goes along for dataFolderFor to use.
    const auto folder = dataFolderFor(m_ctx, failure);
    if (!folder)
        return std::nullopt;
    const QString path = QDir(*folder).filePath(exportName(m_ctx.now(), QStringLiteral(".png")));

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is of the whole window as it stands, with buttons, limits and table. It is
    // encoded in memory first, so a failed conversion leaves no file behind.
    if (!grab().toImage().save(&buffer, "PNG")) {
        showFailure(failure, QStringLiteral("窗口无法转成PNG图片。"));
        return std::nullopt;
    }
    QString why;
    // The message and the result below use the path that saveNewFile gives back, not the one asked
    // for.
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
    const std::optional<ValueLimits> &temperatureLimits = m_panel->temperatureLimits();
    const std::optional<ValueLimits> &humidityLimits = m_panel->humidityLimits();
    // Boxes left blank can still hold usable limits with no bounds in them; a missing pair means
    // that the boxes cannot be used. One unusable pair is enough to stop the report, and the
    // panel's own text says why.
    if (!temperatureLimits || !humidityLimits) {
        showFailure(QStringLiteral("报告未能生成："), m_panel->limitsText());
        return std::nullopt;
    }
    report::ReportData contents;
    report::takeRecords(m_curves, &contents);
    contents.includeRecords = m_reportRecords->isChecked();
    // Stays empty when none of the four bounds is filled in. A single one, say an upper
    // temperature of 30, puts both pairs into typed, the humidities then without bounds.
    std::optional<TypedLimits> typed;
    if (temperatureLimits->lower || temperatureLimits->upper || humidityLimits->lower ||
        humidityLimits->upper)
        typed = TypedLimits{*temperatureLimits, *humidityLimits};

    // A copy, so that the remarks added below do not pile up in m_origin when several reports are
    // made from one window.
    ReportOrigin origin;
    if (m_origin) {
        origin = *m_origin;
    } else {
        origin.port = QStringLiteral("COM%1").arg(m_ctx.state.portNumber);
        // Only a whole number from 1 to 255 counts as an address. With other text the address and
        // the logger's name are left unset, and the report still goes on with the port.
        if (const auto address =
                number::whole(m_ctx.form.stationIdText(), 1, 255, number::Rounding::Exact)) {
            origin.address = int(*address);
            origin.loggerName = history::defaultLoggerName(origin.port, *origin.address);
        }
        origin.source.description = QStringLiteral("主窗口“数据源”中的记录");
    }
    // Records left out or mixed are told in the report's remarks, whichever origin was used; an
    // empty text adds no remark.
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
