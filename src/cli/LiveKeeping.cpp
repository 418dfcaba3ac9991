/*
 * Passes the readings of a live run to the history one cycle at a time and remembers whether the
 * history failed. The constructor opens the store and finds the logger, add() hands over a cycle,
 * and finish() closes the store and turns a remembered failure into the exit status. Failures do
 * not stop the run.
 */
#include "cli/LiveKeeping.h"

#include "cli/Commands.h"

#include "cli/HistoryAccess.h"
#include "cli/HistoryKeeping.h"
#include "cli/LoggerLink.h"
#include "cli/Terminal.h"

namespace tq::cli::hist {

namespace {
const QString kPrefix = QStringLiteral("tq8860m-cli: ");
} // namespace

LiveKeeping::LiveKeeping(Context &ctx)
{
    QString why;
    m_store = open(ctx.folder, &why);
    if (!m_store) {
        failed(why);
        return;
    }
    const auto logger = loggerOf(ctx, *m_store, &why);
    if (!logger) {
        failed(why);
        return;
    }
    m_logger = logger->id;
    QObject::connect(m_store.get(), &history::HistoryStore::liveWriteFailed, m_store.get(),
                     [this](const QString &message) { failed(message); });
}

LiveKeeping::~LiveKeeping()
{
    finish({});
}

void LiveKeeping::failed(const QString &why)
{
    if (m_failed)
        return;
    m_failed = true;
    terminal::errorLine(kPrefix + notKept(why, QStringLiteral("实时读数")));
}

void LiveKeeping::add(const QDateTime &at, const Read &read)
{
    // The store can be open while the logger is still 0, when the constructor gave up between the
    // two steps.
    if (!m_store || m_logger == 0)
        return;
    history::LiveReading reading;
    reading.time = at;
    reading.replied = read.ok();
    if (reading.replied)
        for (int i = 0; i < history::kWords; ++i)
            reading.words[i] = read.word(i).value_or(history::kNoReading);
    m_store->addLive(m_logger, reading);
}

Result LiveKeeping::finish(const Result &result)
{
    if (m_store) {
        QString why;
        if (!m_store->close(&why))
            failed(why);
        // Dropping the store lets the destructor call finish() again without closing twice.
        m_store.reset();
    }
    // A failure of the command itself goes before one of the history, whose cause failed() has
    // already shown.
    if (!result.ok() || !m_failed)
        return result;
    return {kHistory, {}};
}

} // namespace tq::cli::hist
