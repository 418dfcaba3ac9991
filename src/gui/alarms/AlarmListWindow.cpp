/*
 * Lists the alarms in a table whose row r shows m_rows[r]; refresh() rebuilds both together,
 * taking the alarms from AlarmPanels and the logger names from the history. acknowledgeSelected()
 * goes the other way, from selected rows to entries of m_rows, asks for a comment and hands the
 * alarms to AlarmPanels. The signal alarmsChanged leads back to refresh(), so an open window
 * follows the live reading.
 */
#include "gui/alarms/AlarmListWindow.h"

#include "gui/alarms/AlarmPanels.h"
#include "gui/form/Messages.h"
#include "gui/history/HistoryKeeper.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace tq {

namespace {

// An invalid time gives an empty cell.
QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// Hours run on past a day and are not padded: 90061 seconds give 25:01:01, and 59 seconds give
// 0:00:59.
QString durationText(qint64 seconds)
{
    // An alarm may start after the current time when the computer's clock was set back; it then
    // shows 0:00:00.
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

AlarmListWindow::AlarmListWindow(AppContext &ctx, HistoryKeeper &history, AlarmPanels &panels,
                                 QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_history(history), m_panels(panels)
{
    setWindowTitle(QStringLiteral("报警记录"));
    resize(1000, 420);
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("tblAlarms"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("记录仪"), QStringLiteral("数值"),
                                        QStringLiteral("类型"), QStringLiteral("开始"),
                                        QStringLiteral("结束"), QStringLiteral("极值"),
                                        QStringLiteral("持续时间"), QStringLiteral("确认人"),
                                        QStringLiteral("确认时间"), QStringLiteral("备注")});
    // The cells are only a copy of m_rows, so an edit in the table would change nothing that is
    // kept.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto *ack = new QPushButton(QStringLiteral("确认"), this);
    ack->setObjectName(QStringLiteral("cmdAcknowledge"));
    auto *reload = new QPushButton(QStringLiteral("刷新"), this);
    reload->setObjectName(QStringLiteral("cmdRefreshAlarms"));
    m_state = new QLabel(this);
    m_state->setWordWrap(true);
    connect(ack, &QPushButton::clicked, this, &AlarmListWindow::acknowledgeSelected);
    connect(reload, &QPushButton::clicked, this, &AlarmListWindow::refresh);
    connect(&panels, &AlarmPanels::alarmsChanged, this, &AlarmListWindow::refresh);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ack);
    buttons->addWidget(reload);
    buttons->addWidget(m_state, 1);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_table);
    column->addLayout(buttons);

    // An empty text confirmed with OK is a valid comment and must stay distinct from a cancel,
    // which stops the acknowledgement.
    askComment = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("确认报警"),
                                                   QStringLiteral("备注（可不填）："),
                                                   QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(text.trimmed()) : std::nullopt;
    };
}

void AlarmListWindow::refresh()
{
    QString error;
    m_rows = m_panels.alarmList(&error);
    // Names by logger id. Without them the table is still filled, with the current logger's name
    // in every row.
    QHash<qint64, QString> names;
    if (history::HistoryStore *store = m_history.store(&error)) {
        if (const auto loggers = store->loggers(&error)) {
            for (const history::Logger &l : *loggers)
                names.insert(l.id, l.name);
        }
    }
    // Read once, so that the durations of all running alarms are measured to the same moment.
    const QDateTime now = m_ctx.now();
    m_table->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const alarms::StoredAlarm &s = m_rows.at(r);
        const alarms::Alarm &a = s.alarm;
        const auto &ack = a.acknowledgement;
        const QStringList texts{
            names.value(s.logger, m_history.currentName()),
            a.value >= 0 ? alarms::valueName(a.value) : QString(),
            alarms::kindText(a.kind),
            timeText(a.start),
            a.end ? timeText(*a.end) : QStringLiteral("未结束"),
            a.extreme ? QString::number(*a.extreme, 'f', 2) : QString(),
            durationText(a.start.secsTo(a.end.value_or(now))),
            ack ? ack->user : QString(),
            ack ? timeText(ack->time) : QString(),
            ack ? ack->comment : QString(),
        };
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            if (!ack)
                item->setForeground(QColor(200, 0, 0));
            // The table owns the item from here on and deletes the one it replaces.
            m_table->setItem(r, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_state->setText(error.isEmpty() ? QStringLiteral("共 %1 条报警。").arg(m_rows.size())
                                     : error + u'\n' + QStringLiteral("只列出本次运行中的报警。"));
}

QString AlarmListWindow::stateText() const
{
    return m_state->text();
}

void AlarmListWindow::acknowledgeSelected()
{
    // The set puts the rows in ascending order, so the alarms are acknowledged from the top of the
    // table down, whatever order they were clicked in.
    std::set<int> picked;
    for (const QModelIndex &i : m_table->selectionModel()->selectedRows())
        picked.insert(i.row());
    // Copies, not references: acknowledging emits alarmsChanged, and the refresh() that follows
    // replaces m_rows while the list is still in use.
    QList<alarms::StoredAlarm> chosen;
    for (int r : picked) {
        if (r < m_rows.size() && !m_rows.at(r).alarm.acknowledgement)
            chosen.append(m_rows.at(r));
    }
    if (chosen.isEmpty()) {
        m_ctx.messages.show(QStringLiteral("请先选择未确认的报警。"), title::kPrompt,
                            MessageIcon::Information);
        return;
    }
    const auto comment = askComment();
    if (!comment)
        return;
    QString error;
    const int done = m_panels.acknowledge(chosen, *comment, &error);
    // This writes the total to the state line, so the success text below has to come after it.
    // When 3 of 5 chosen alarms went through, the message box reports 2 as failed.
    refresh();
    if (!error.isEmpty())
        m_ctx.messages.show(QStringLiteral("%1 条报警未能确认：").arg(chosen.size() - done) + error,
                            title::kSystemError, MessageIcon::Warning);
    else
        m_state->setText(QStringLiteral("已确认 %1 条报警。").arg(done));
}

} // namespace tq
