#pragma once

#include "core/history/HistoryStore.h"
#include "gui/window/AppContext.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace tq {

class HistoryWindow;

// The window's history: the store of the program folder (history.set, else
// history.sqlite there), opened at its first use, and the current logger,
// the one of the port (串口号) and the device address, whose name the frame
// "采集状态" shows and the operator may change ("改名"). Downloads and live
// readings go into the current logger's history; the button "历史数据"
// opens the window that reads it back. What the history did last, or why it
// failed, shows in the status line under the window.
class HistoryKeeper : public QObject
{
    Q_OBJECT
public:
    HistoryKeeper(AppContext &ctx, QObject *parent = nullptr);
    ~HistoryKeeper() override;

    // The store, opened; nothing, with *error naming the database and the
    // cause, when it cannot be.
    history::HistoryStore *store(QString *error);

    // The outcome of a download's records in the history: a text for the
    // operator (empty when there were no records), and whether it must be
    // told in a message (a conflict, or a history that failed) rather than
    // in the status line alone.
    struct Kept {
        QString text;
        bool tell = false;
    };
    Kept keepDownload(const QList<history::MemoryRecord> &records);
    // A live reading of the current logger, held and committed within a
    // second. A history that fails is shown in the status line, and told
    // once until it works again.
    void keepLive(const history::LiveReading &reading);

    // The current logger as the history knows it: the one of this port and
    // address (the one added last when several are), made with the default
    // name ("COM1-2") when create and there is none. Nothing, with *error
    // (empty when merely not made), otherwise.
    std::optional<history::Logger> currentLogger(bool create, QString *error);
    // The current logger when the history already holds it; looking makes
    // no history (an SQLite file not there yet is not created).
    std::optional<qint64> knownLogger();
    // The name shown for the current logger: the history's, or the default
    // one while it has none.
    QString currentName();
    void showCurrentLogger();
    // "改名": the name typed in txtLoggerName becomes the current logger's.
    void renameLogger();

    // "历史数据" (cmdHistory): the window of the history, for the current
    // logger when it has one.
    void showHistory();
    HistoryWindow *window() const;

    QString statusText() const;
    // The status line under the window; red for trouble.
    void showStatus(const QString &text, bool trouble);

signals:
    // A live reading of that logger went to the history.
    void liveKept(qint64 logger, const history::LiveReading &reading);

private:
    struct Place {
        QString port;
        int address = -1;
        bool operator==(const Place &) const = default;
    };
    std::optional<Place> currentPlace(QString *error) const;
    void liveFailed(const QString &message);

    AppContext &m_ctx;
    history::HistoryStore m_store;
    // The logger of the place it was looked up for, until the port or the
    // address changes.
    std::optional<Place> m_place;
    std::optional<history::Logger> m_logger;
    bool m_liveFailing = false; // told once; cleared when the held readings got in
    QPointer<HistoryWindow> m_window;
};

} // namespace tq
