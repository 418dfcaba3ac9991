#pragma once

#include "core/alarms/AlarmHistory.h"
#include "gui/window/AppContext.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTableWidget;

namespace tq {

class AlarmPanels;
class HistoryKeeper;

// "报警记录": the open and past alarms of every logger, newest first, with
// the logger, the value, the kind, start and end, the extreme and the
// duration, and who acknowledged it, when, with what comment. "确认"
// acknowledges the selected ones as the logged-in user, with an optional
// comment.
class AlarmListWindow : public QWidget
{
    Q_OBJECT
public:
    enum Column {
        LoggerColumn,
        ValueColumn,
        KindColumn,
        StartColumn,
        EndColumn,
        ExtremeColumn,
        DurationColumn,
        AckUserColumn,
        AckTimeColumn,
        CommentColumn,
        ColumnCount
    };

    AlarmListWindow(AppContext &ctx, HistoryKeeper &history, AlarmPanels &panels,
                    QWidget *parent = nullptr);

    void refresh();
    QTableWidget *table() const { return m_table; }
    const QList<alarms::StoredAlarm> &rows() const { return m_rows; }
    QString stateText() const;

    // "确认" on the selected rows.
    void acknowledgeSelected();
    // Asks for the optional comment; nothing when the operator cancels.
    // Tests answer in its place.
    std::function<std::optional<QString>()> askComment;

private:
    AppContext &m_ctx;
    HistoryKeeper &m_history;
    AlarmPanels &m_panels;
    QTableWidget *m_table = nullptr;
    QLabel *m_state = nullptr;
    QList<alarms::StoredAlarm> m_rows;
};

} // namespace tq
