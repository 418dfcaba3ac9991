#pragma once

#include "cli/ExitStatus.h"

#include "core/history/HistoryStore.h"

#include <QDateTime>
#include <memory>

namespace tq::cli {

struct Context;
struct Read;

namespace hist {

// The readings of one live run, into the history of its logger as they
// come: committed at least once a second, and at the end. A history that
// fails is named once on the standard error; the readings are still shown.
class LiveKeeping
{
public:
    explicit LiveKeeping(Context &ctx);
    ~LiveKeeping();
    LiveKeeping(const LiveKeeping &) = delete;
    LiveKeeping &operator=(const LiveKeeping &) = delete;

    // One cycle at the computer's time: its words when it was answered,
    // else a mark that no reply came.
    void add(const QDateTime &at, const Read &read);
    // Commits what is held and closes; result when it stands, else kHistory
    // when the history failed during the run.
    Result finish(const Result &result);

private:
    void failed(const QString &why);

    std::unique_ptr<history::HistoryStore> m_store;
    qint64 m_logger = 0;
    bool m_failed = false;
};

} // namespace hist
} // namespace tq::cli
