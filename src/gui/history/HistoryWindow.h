#pragma once

#include "core/history/HistoryStore.h"
#include "gui/charts/ReportMaking.h"
#include "gui/window/AppContext.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tq {

class CurveWindow;

// The window "历史数据": a logger of the history, a range from..to in its
// local time (with the quick choices 今天, 最近7天, 最近30天, 全部) and the
// source (记录仪记录, 实时采集, 全部); how many readings that is and how many
// days they cover; and the readings as curves with their statistics, as a
// workbook or as CSV in the folder "data".
class HistoryWindow : public QWidget
{
    Q_OBJECT
public:
    HistoryWindow(AppContext &ctx, history::HistoryStore &store, QWidget *parent = nullptr);
    ~HistoryWindow() override;

    // The loggers of the history, read afresh; the one chosen stays.
    void reloadLoggers();
    void chooseLogger(qint64 id);
    std::optional<qint64> logger() const;

    enum class Span { Today, Last7Days, Last30Days, All };
    void chooseSpan(Span span);
    void setRange(const QDateTime &from, const QDateTime &to);
    // The range as the store takes it: the logger's wall clock, as UTC.
    QDateTime from() const;
    QDateTime to() const;
    history::Source source() const;
    void setSource(history::Source source);

    // Counts the readings of the choice now (a change counts them shortly
    // after, once the operator stops typing).
    void refreshCount();
    QString countText() const;

    void showCurves(); // "显示曲线"
    CurveWindow *curveWindow() const;
    // "导出EXCEL", "导出CSV": the file written, after the message; nothing
    // when none was.
    std::optional<QString> exportExcel();
    std::optional<QString> exportCsv();
    // "生成报告": the readings of the choice as a PDF report in the folder
    // "data", as 温湿度曲线 makes one, with the limits of alarm.set. The file
    // made, after the message; nothing when none was.
    std::optional<QString> makeReport();

    // The most points a thinned curve has per pixel column, and its columns.
    static constexpr int kCurveColumns = history::HistoryStore::kDefaultBuckets;

private:
    enum class FileKind { Workbook, Csv };
    std::optional<QString> exportFile(FileKind kind);
    // The readings of the choice; nothing, after the message, when there
    // are none or they cannot be read.
    std::optional<QList<history::Reading>> readings(const QString &failure);
    // The first and last time of the readings of the choice, without
    // reading them; nothing, after the message, when there are none or
    // they cannot be read.
    std::optional<history::ReadingSpan> firstAndLast(const QString &failure);
    // The logger of the choice and where its readings stand in the history,
    // as a report tells it.
    std::optional<ReportOrigin> reportOrigin(QString *why);
    bool rangeUsable(QString *why) const;
    void choiceChanged();
    void tell(const QString &text, bool failure);

    // The choice the count shown is of, and its readings.
    struct Counted {
        qint64 logger = -1;
        QDateTime from, to;
        history::Source source = history::Source::All;
        qint64 readings = 0;
    };

    AppContext &m_ctx;
    history::HistoryStore &m_store;
    Counted m_counted;
    QTimer m_countLater;

    QComboBox *m_logger = nullptr;
    QLabel *m_loggerSpan = nullptr;
    QDateTimeEdit *m_from = nullptr;
    QDateTimeEdit *m_to = nullptr;
    QRadioButton *m_memory = nullptr;
    QRadioButton *m_live = nullptr;
    QRadioButton *m_all = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_curves = nullptr;
    QPushButton *m_excel = nullptr;
    QPushButton *m_csv = nullptr;
    QPushButton *m_report = nullptr;
    QCheckBox *m_reportRecords = nullptr;
    QPointer<CurveWindow> m_curveWindow;
};

} // namespace tq
