/*
 * Lets the operator pick a logger, a time range and a source, counts the readings of that choice,
 * and turns them into curves, a workbook, a CSV file or a PDF report. The controls hold the
 * choice; logger(), from(), to() and source() read it afresh for each query. Edits by hand restart
 * a short timer, whereas a range set by code blocks the signals and is counted at once. Each
 * output first checks the range, flushes held live readings and stops with a message when there is
 * nothing to show. Times are the logger's wall clock labelled UTC, so no zone conversion shifts
 * them.
 */
#include "gui/history/HistoryWindow.h"

#include "core/export/RecordExport.h"
#include "core/export/RecordProcessor.h"
#include "core/files/FileWriting.h"
#include "core/files/NewFile.h"
#include "core/history/CurveThinning.h"
#include "core/history/HistoryCurves.h"
#include "core/history/HistoryExport.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/ProgramState.h"
#include "gui/charts/CurveWindow.h"
#include "gui/form/Messages.h"
#include "report/ReportAlarms.h"
#include "report/ReportRecords.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tq {

namespace {

const QString kEditFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// What the logger box keeps of each logger beside its name and span.
constexpr int kPortRole = Qt::UserRole + 3;
// The box's UserRole itself holds the id and the next two roles the first and last time, so +3 and
// +4 are the first free ones.
constexpr int kAddressRole = Qt::UserRole + 4;
constexpr int kCountDelayMs = 300;

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QDateTimeEdit *timeBox(const char *name, const QString &accessible, QWidget *parent)
{
    auto *box = new QDateTimeEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessible);
    box->setDisplayFormat(kEditFormat);
    box->setCalendarPopup(true);
    box->setTimeSpec(Qt::UTC); // the logger's wall clock, with no zone
    return box;
}

// Whatever a logger's readings span lies within these.
const QDateTime kEarliest(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime kLatest(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);

// The count of a logger's readings is not here: the database would read
// every one of them each time the list is made.
QString spanText(const history::ReadingSpan &s)
{
    if (!s.first.isValid())
        return QStringLiteral("还没有读数");
    return QStringLiteral("%1 至 %2")
        .arg(s.first.toString(kEditFormat), s.last.toString(kEditFormat));
}

} // namespace

HistoryWindow::HistoryWindow(AppContext &ctx, history::HistoryStore &store, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_store(store)
{
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("历史数据"));

    auto *grid = new QGridLayout;
    auto *loggerLabel = new QLabel(QStringLiteral("记录仪"), this);
    m_logger = new QComboBox(this);
    m_logger->setObjectName(QStringLiteral("cboLogger"));
    m_logger->setAccessibleName(QStringLiteral("记录仪"));
    m_logger->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    loggerLabel->setBuddy(m_logger);
    m_loggerSpan = new QLabel(this);
    m_loggerSpan->setObjectName(QStringLiteral("lblLoggerSpan"));
    grid->addWidget(loggerLabel, 0, 0);
    grid->addWidget(m_logger, 0, 1);
    grid->addWidget(m_loggerSpan, 0, 2, 1, 3);

    auto *fromLabel = new QLabel(QStringLiteral("从"), this);
    m_from = timeBox("dtpFrom", QStringLiteral("从"), this);
    fromLabel->setBuddy(m_from);
    auto *toLabel = new QLabel(QStringLiteral("到"), this);
    m_to = timeBox("dtpTo", QStringLiteral("到"), this);
    toLabel->setBuddy(m_to);
    grid->addWidget(fromLabel, 1, 0);
    grid->addWidget(m_from, 1, 1);
    grid->addWidget(toLabel, 1, 2);
    grid->addWidget(m_to, 1, 3);
    auto *quick = new QHBoxLayout;
    for (auto [caption, name, span] :
         {std::tuple{QStringLiteral("今天"), "cmdToday", Span::Today},
          std::tuple{QStringLiteral("最近7天"), "cmdLast7Days", Span::Last7Days},
          std::tuple{QStringLiteral("最近30天"), "cmdLast30Days", Span::Last30Days},
          std::tuple{QStringLiteral("全部"), "cmdAllTime", Span::All}}) {
        QPushButton *b = button(caption, name, this);
        connect(b, &QPushButton::clicked, this, [this, span = span] { chooseSpan(span); });
        quick->addWidget(b);
    }
    quick->addStretch(1);
    grid->addLayout(quick, 1, 4);

    auto *sourceBox = new QGroupBox(QStringLiteral("数据来源"), this);
    auto *sources = new QHBoxLayout(sourceBox);
    m_memory = new QRadioButton(QStringLiteral("记录仪记录"), sourceBox);
    m_memory->setObjectName(QStringLiteral("optMemory"));
    m_live = new QRadioButton(QStringLiteral("实时采集"), sourceBox);
    m_live->setObjectName(QStringLiteral("optLive"));
    m_all = new QRadioButton(QStringLiteral("全部"), sourceBox);
    m_all->setObjectName(QStringLiteral("optAllSources"));
    auto *group = new QButtonGroup(this);
    for (QRadioButton *b : {m_memory, m_live, m_all}) {
        group->addButton(b);
        sources->addWidget(b);
    }
    sources->addStretch(1);
    m_all->setChecked(true);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_count->setWordWrap(true);

    auto *actions = new QHBoxLayout;
    m_curves = button(QStringLiteral("显示曲线"), "cmdHistoryCurves", this);
    m_excel = button(QStringLiteral("导出EXCEL"), "cmdExportExcel", this);
    m_csv = button(QStringLiteral("导出CSV"), "cmdExportCsv", this);
    m_report = button(QStringLiteral("生成报告"), "cmdHistoryReport", this);
    m_report->setToolTip(QStringLiteral("把这段时间的读数生成 PDF 报告，存入文件夹 data"));
    m_reportRecords = new QCheckBox(QStringLiteral("含记录表"), this);
    m_reportRecords->setObjectName(QStringLiteral("chkHistoryReportRecords"));
    m_reportRecords->setToolTip(QStringLiteral("报告后附上每一条读数"));
    for (QPushButton *b : {m_curves, m_excel, m_csv, m_report})
        actions->addWidget(b);
    actions->addWidget(m_reportRecords);
    actions->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(sourceBox);
    layout->addWidget(m_count);
    layout->addLayout(actions);
    layout->addStretch(1);

    m_countLater.setSingleShot(true);
    m_countLater.setInterval(kCountDelayMs);
    connect(&m_countLater, &QTimer::timeout, this, &HistoryWindow::refreshCount);
    connect(m_curves, &QPushButton::clicked, this, &HistoryWindow::showCurves);
    connect(m_excel, &QPushButton::clicked, this, [this] { exportExcel(); });
    connect(m_csv, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(m_report, &QPushButton::clicked, this, [this] { makeReport(); });

    // The list has to be filled before chooseSpan, which reads the span stored with the current
    // item. Both run before the connects below, so the first fill does not set off a second.
    reloadLoggers();
    chooseSpan(Span::All);
    connect(m_logger, &QComboBox::currentIndexChanged, this, [this] {
        // Reloading brings the spans up to date with readings stored since, and keeps the logger
        // just chosen; only then can the whole span be taken from the item.
        reloadLoggers();
        chooseSpan(Span::All);
    });
    connect(m_from, &QDateTimeEdit::dateTimeChanged, this, &HistoryWindow::choiceChanged);
    connect(m_to, &QDateTimeEdit::dateTimeChanged, this, &HistoryWindow::choiceChanged);
    // buttonClicked comes from clicks and not from setChecked, so setSource has to start the count
    // by itself.
    connect(group, &QButtonGroup::buttonClicked, this, &HistoryWindow::choiceChanged);
}

HistoryWindow::~HistoryWindow()
{
    // The curve window is deleted while this window's members still stand; left to the parent's
    // clean-up it would go after them.
    delete m_curveWindow;
}

// Gathers the loggers and their spans before it touches the box, so a failed read leaves the old
// list in place and shows only the error beside it.
void HistoryWindow::reloadLoggers()
{
    QString error;
    const auto list = m_store.loggers(&error);
    if (!list) {
        m_loggerSpan->setText(error);
        return;
    }
    // A few key lookups per logger, however long its history.
    QList<history::ReadingSpan> spans;
    for (const history::Logger &l : *list) {
        const auto span = m_store.span(l.id, kEarliest, kLatest, history::Source::All, &error);
        if (!span) {
            m_loggerSpan->setText(error);
            return;
        }
        spans.append(*span);
    }
    const std::optional<qint64> chosen = logger();
    // clear and addItem change the current index, and the slot on that signal calls this method
    // again; the blocker stops that loop.
    const QSignalBlocker quiet(m_logger);
    m_logger->clear();
    for (qsizetype k = 0; k < list->size(); ++k) {
        const history::Logger &l = list->at(k);
        m_logger->addItem(l.name, l.id);
        const int i = m_logger->count() - 1;
        m_logger->setItemData(i, spans.at(k).first, Qt::UserRole + 1);
        m_logger->setItemData(i, spans.at(k).last, Qt::UserRole + 2);
        m_logger->setItemData(i, spanText(spans.at(k)), Qt::ToolTipRole);
        m_logger->setItemData(i, l.port, kPortRole);
        m_logger->setItemData(i, l.address, kAddressRole);
    }
    // The id and not the index restores the choice, since the list may have changed. When the
    // logger is gone the first item stays current, because Qt selects it on filling an empty box.
    if (chosen && m_logger->findData(*chosen) >= 0)
        m_logger->setCurrentIndex(m_logger->findData(*chosen));
    m_loggerSpan->setText(m_logger->count() == 0
                              ? QStringLiteral("历史数据中还没有记录仪")
                              : m_logger->currentData(Qt::ToolTipRole).toString());
}

void HistoryWindow::chooseLogger(qint64 id)
{
    reloadLoggers();
    // In the first branch the index signal leads to the count. Setting the same index sends no
    // signal, so the other branch counts itself and leaves the range as it is; an id not in the
    // list also ends there.
    const int i = m_logger->findData(id);
    if (i >= 0 && i != m_logger->currentIndex())
        m_logger->setCurrentIndex(i); // chooses the whole span, as a choice by hand does
    else
        refreshCount();
}

std::optional<qint64> HistoryWindow::logger() const
{
    if (m_logger->currentIndex() < 0)
        return std::nullopt;
    return m_logger->currentData().toLongLong();
}

void HistoryWindow::chooseSpan(Span span)
{
    const QDateTime now = m_ctx.now();
    const QDate today = now.date();
    // Whole calendar days that end today, so n counts today as well: on 10 January days(7) adds 1
    // - 7 = -6 and gives 4 January 00:00:00 to 10 January 23:59:59.
    const auto days = [&](int n) {
        setRange(QDateTime(today.addDays(1 - n), QTime(0, 0), Qt::UTC),
                 QDateTime(today, QTime(23, 59, 59), Qt::UTC));
    };
    switch (span) {
    case Span::Today:
        days(1);
        break;
    case Span::Last7Days:
        days(7);
        break;
    case Span::Last30Days:
        days(30);
        break;
    case Span::All: {
        // The ends come from the item as reloadLoggers stored them, so they are only as new as the
        // last reload. A logger without readings gets today instead of an invalid range.
        const QDateTime first = m_logger->currentData(Qt::UserRole + 1).toDateTime();
        const QDateTime last = m_logger->currentData(Qt::UserRole + 2).toDateTime();
        if (!first.isValid())
            days(1);
        else
            setRange(first, last);
        break;
    }
    }
    refreshCount();
}

void HistoryWindow::setRange(const QDateTime &from, const QDateTime &to)
{
    // Without the blockers each box would start the delayed count, the first of them with only
    // half the range set.
    const QSignalBlocker quietFrom(m_from);
    const QSignalBlocker quietTo(m_to);
    // Date and time are taken over as they read and only labelled UTC: 08:00 in another zone stays
    // 08:00. Converting with toUTC would shift it by that zone's offset.
    m_from->setDateTime(QDateTime(from.date(), from.time(), Qt::UTC));
    m_to->setDateTime(QDateTime(to.date(), to.time(), Qt::UTC));
    m_countLater.stop();
}

// The same relabelling as in setRange, so that the store gets the digits shown in the box.
QDateTime HistoryWindow::from() const
{
    const QDateTime t = m_from->dateTime();
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

QDateTime HistoryWindow::to() const
{
    const QDateTime t = m_to->dateTime();
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

history::Source HistoryWindow::source() const
{
    if (m_memory->isChecked())
        return history::Source::Memory;
    if (m_live->isChecked())
        return history::Source::Live;
    return history::Source::All;
}

void HistoryWindow::setSource(history::Source source)
{
    (source == history::Source::Memory ? m_memory
     : source == history::Source::Live ? m_live
                                       : m_all)
        ->setChecked(true);
    refreshCount();
}

void HistoryWindow::choiceChanged()
{
    // start restarts a running timer, so quick edits end in one count: changes at 0, 100 and 250
    // ms lead to a single count at 550 ms.
    m_countLater.start();
}

// The gate for the queries: after true, logger() has a value and may be dereferenced. Equal times
// pass, since only a start later than the end is refused.
bool HistoryWindow::rangeUsable(QString *why) const
{
    if (!logger()) {
        *why = QStringLiteral("历史数据中还没有记录仪。");
        return false;
    }
    if (from() > to()) {
        *why = QStringLiteral("“从”的时间晚于“到”的时间。");
        return false;
    }
    return true;
}

void HistoryWindow::refreshCount()
{
    m_countLater.stop();
    // why carries either the reason nothing can be counted or the finished text, and any stays
    // false on a failure, which turns the four buttons off.
    QString why;
    bool any = false;
    if (rangeUsable(&why)) {
        // Live readings still held go in first, so that the count has them.
        QString ignored;
        m_store.flushLive(&ignored);
        if (const auto counted = m_store.count(*logger(), from(), to(), source(), &why)) {
            const history::RangeCount &c = *counted;
            // showCurves compares this choice with the current one to reuse the total. Polls
            // without an answer are part of it: 100 readings and 3 unanswered give 103.
            m_counted = {*logger(), from(), to(), source(), c.readings + c.noReply};
            any = c.readings + c.noReply > 0;
            why = QStringLiteral("共 %1 条读数，覆盖 %2 天").arg(c.readings).arg(c.days);
            if (c.noReply > 0)
                why += QStringLiteral("；另有 %1 次采集没有应答").arg(c.noReply);
            why += u'。';
        }
    }
    m_count->setText(why);
    for (QPushButton *b : {m_curves, m_excel, m_csv, m_report})
        b->setEnabled(any);
}

QString HistoryWindow::countText() const
{
    return m_count->text();
}

// Flushing comes before the query, so readings still held are part of the span. A bad or empty
// range goes out as a prompt, a failed query as an error; in each case the message is already
// shown and the caller just returns.
std::optional<history::ReadingSpan> HistoryWindow::firstAndLast(const QString &failure)
{
    QString why;
    if (!rangeUsable(&why)) {
        tell(failure + why, false);
        return std::nullopt;
    }
    QString ignored;
    m_store.flushLive(&ignored);
    const auto span = m_store.span(*logger(), from(), to(), source(), &why);
    if (!span) {
        tell(failure + why, true);
        return std::nullopt;
    }
    if (!span->first.isValid()) {
        tell(failure + QStringLiteral("这段时间没有读数。"), false);
        return std::nullopt;
    }
    return span;
}

// Makes the same checks as firstAndLast, but loads the whole range into one list. The report and
// the exports use it; showCurves goes through eachReading instead and holds no list.
std::optional<QList<history::Reading>> HistoryWindow::readings(const QString &failure)
{
    QString why;
    if (!rangeUsable(&why)) {
        tell(failure + why, false);
        return std::nullopt;
    }
    QString ignored;
    m_store.flushLive(&ignored);
    auto list = m_store.query(*logger(), from(), to(), source(), &why);
    if (!list) {
        tell(failure + why, true);
        return std::nullopt;
    }
    if (list->isEmpty()) {
        tell(failure + QStringLiteral("这段时间没有读数。"), false);
        return std::nullopt;
    }
    return list;
}

void HistoryWindow::showCurves()
{
    const QString failure = QStringLiteral("曲线未能显示：");
    // The thinning needs both ends of the time axis before the first reading arrives, hence a span
    // query ahead of the pass.
    const auto span = firstAndLast(failure);
    if (!span)
        return;
    // One pass over the readings, none of them kept: each goes into the
    // thinned curves drawn (the extremes of each pixel column) and into the
    // curves the statistics take whole.
    QString why;
    history::CurveThinning thinning(span->first, span->last, kCurveColumns);
    // Room for every reading at once (the count shown, when it is of this
    // choice): a year of curves grown step by step is copied over and over.
    qint64 expected = m_counted.readings;
    // The last count may belong to another logger, range or source, so each part is compared
    // before the number is used.
    if (m_counted.logger != *logger() || m_counted.from != from() || m_counted.to != to() ||
        m_counted.source != source()) {
        const auto counted = m_store.count(*logger(), from(), to(), source(), &why);
        // expected only reserves room, so a failed count falls back to 0 and the curves still get
        // built.
        expected = counted ? counted->readings + counted->noReply : 0;
    }
    history::HistoryCurvesBuilder builder(m_ctx.state.valuesPerRecord, expected);
    const bool read = m_store.eachReading(
        *logger(), from(), to(), source(),
        [&](const history::Reading &r) {
            thinning.add(r);
            builder.add(r);
        },
        &why);
    if (!read)
        return tell(failure + why, true);
    const history::ThinnedCurves thinned = thinning.result();
    RecordCurves curves = builder.take();
    if (curves.series.isEmpty())
        return tell(failure + QStringLiteral("模块设置中每条记录的数据个数为0。"), false);

    // The old window's place is read before it is deleted, so its successor opens where the
    // operator had put it. An invalid rectangle means there was none and leaves the default place.
    const QRect place = m_curveWindow ? m_curveWindow->geometry() : QRect();
    delete m_curveWindow;
    m_curveWindow = new CurveWindow(m_ctx, std::move(curves), thinned, this);
    if (const auto origin = reportOrigin(&why))
        m_curveWindow->setReportOrigin(*origin);
    m_curveWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_curveWindow->setAttribute(Qt::WA_QuitOnClose, false);
    if (place.isValid())
        m_curveWindow->setGeometry(place);
    m_curveWindow->show();
    m_curveWindow->raise();
    m_curveWindow->activateWindow();
}

std::optional<ReportOrigin> HistoryWindow::reportOrigin(QString *why)
{
    // Needs a chosen logger: the callers have passed rangeUsable, so logger() is dereferenced
    // without a check. Name, port and address come from the box item and not from the store.
    const auto position = m_store.chainPosition(*logger(), from(), to(), why, source());
    if (!position)
        return std::nullopt;
    ReportOrigin origin;
    origin.loggerName = m_logger->currentText();
    origin.port = m_logger->currentData(kPortRole).toString();
    origin.address = m_logger->currentData(kAddressRole).toInt();
    const QString what = source() == history::Source::Memory ? QStringLiteral("记录仪记录")
                         : source() == history::Source::Live
                             ? QStringLiteral("实时采集的读数")
                             : QStringLiteral("记录仪记录和实时采集的读数");
    origin.source.description = QStringLiteral("历史数据 %1，%2 到 %3 的%4")
                                    .arg(m_store.url().display(), from().toString(kEditFormat),
                                         to().toString(kEditFormat), what);
    // Without a positive batch number, both the number and the hash stay unset. The hash is
    // written as hex, two characters for each byte.
    if (position->batch > 0) {
        origin.source.batch = position->batch;
        origin.source.batchHash = QString::fromLatin1(position->hash.toHex());
    }
    return origin;
}

std::optional<QString> HistoryWindow::makeReport()
{
    const QString failure = QStringLiteral("报告未能生成：");
    const auto list = readings(failure);
    if (!list)
        return std::nullopt;
    QString why;
    auto origin = reportOrigin(&why);
    if (!origin) {
        tell(failure + why, true);
        return std::nullopt;
    }
    // As the command line's report of the history: where one time holds
    // more than one record, the first stored stands.
    report::ReportData contents;
    // others counts the records left out because a different one with the same time was stored
    // earlier: three differing records at 10:00 leave out 2, and the remark below puts that number
    // in the report.
    const int others = report::takeReadings(
        *list, RecordProcessor::valuesFor(m_ctx.state.valuesPerRecord), &contents);
    if (contents.series.isEmpty()) {
        tell(failure + QStringLiteral("模块设置中每条记录的数据个数为0。"), false);
        return std::nullopt;
    }
    if (others > 0)
        origin->remarks.append(QStringLiteral("有 %1 条记录与先存入的同一时间的记录不同（冲突），"
                                              "报告用先存入的")
                                   .arg(others));
    const auto alarmEvents = report::historyAlarms(m_store, *logger(), from(), to(), &why);
    if (!alarmEvents) {
        tell(failure + why, true);
        return std::nullopt;
    }
    contents.alarmEvents = *alarmEvents;
    contents.includeRecords = m_reportRecords->isChecked();
    return makeReportFile(m_ctx, std::move(contents), *origin, std::nullopt);
}

CurveWindow *HistoryWindow::curveWindow() const
{
    return m_curveWindow;
}

std::optional<QString> HistoryWindow::exportExcel()
{
    return exportFile(FileKind::Workbook);
}

std::optional<QString> HistoryWindow::exportCsv()
{
    return exportFile(FileKind::Csv);
}

std::optional<QString> HistoryWindow::exportFile(FileKind kind)
{
    const bool workbook = kind == FileKind::Workbook;
    const QString failure =
        workbook ? QStringLiteral("EXCEL数据表未能生成：") : QStringLiteral("CSV文件未能生成：");
    const auto list = readings(failure);
    if (!list)
        return std::nullopt;
    QString why;
    // The content is built in memory before folder or file is touched, so a failure up to here
    // leaves nothing on disk.
    QByteArray bytes;
    if (workbook) {
        const auto book = history::historyWorkbook(*list, m_ctx.state.valuesPerRecord, &why);
        if (!book) {
            tell(failure + why + u'。', false);
            return std::nullopt;
        }
        bytes = *book;
    } else {
        bytes = history::historyCsv(*list, m_ctx.state.valuesPerRecord);
    }

    const QString folder = m_ctx.folder.file(QStringLiteral("data"));
    if (!QFileInfo::exists(folder))
        CreateNewDirectory(folder);
    // What counts is whether the folder is there now, so the result of CreateNewDirectory is not
    // asked for. A plain file named data also ends here, with its own cause.
    if (!QFileInfo(folder).isDir()) {
        const QString cause = QFileInfo::exists(folder)
                                  ? QStringLiteral("已有同名的文件")
                                  : files::whyNotWritable(QFileInfo(folder).absolutePath());
        tell(failure + QStringLiteral("文件夹“%1”无法创建（%2）。")
                           .arg(QDir::toNativeSeparators(folder), cause),
             true);
        return std::nullopt;
    }
    QString name = workbookName(m_ctx.now());
    // Relies on workbookName ending in a four-character suffix: a name such as x.xls loses .xls
    // and becomes x.csv.
    if (!workbook)
        name = name.chopped(QStringLiteral(".xls").size()) + QStringLiteral(".csv");
    const QString path = QDir(folder).filePath(name);
    const auto saved = saveNewFile(path, bytes, &why);
    if (!saved) {
        tell(
            failure +
                QStringLiteral("文件“%1”无法写入（%2）。").arg(QDir::toNativeSeparators(path), why),
            true);
        return std::nullopt;
    }
    // The path told and returned is the one saveNewFile gives back, not the one it was asked for.
    tell((workbook ? QStringLiteral("EXCEL数据表已成功生成，文件所在位置为")
                   : QStringLiteral("CSV文件已成功生成，文件所在位置为")) +
             QDir::toNativeSeparators(*saved),
         false);
    return saved;
}

// failure chooses title and icon together: the system error title with the critical icon, or the
// system prompt title with no icon.
void HistoryWindow::tell(const QString &text, bool failure)
{
    m_ctx.messages.show(text, failure ? title::kSystemError : title::kSystemPrompt,
                        failure ? MessageIcon::Critical : MessageIcon::None);
}

} // namespace tq
