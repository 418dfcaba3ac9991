/*
 * Ties the main form to the history store: it works out which logger the chosen port and typed
 * address mean, keeps downloads and live readings under it, and reports the outcome on the form.
 * currentLogger is the hub; it reads the form, opens the store on demand and caches the logger it
 * finds in m_place and m_logger. Saving and renaming may create a logger, while showing a name or
 * opening the window only looks for one. Live failures come both from keepLive and from the
 * store's signal, and m_liveFailing keeps them from raising a box each time.
 */
#include "gui/history/HistoryKeeper.h"

#include "core/history/HistorySettings.h"
#include "core/link/RequestCycle.h"
#include "core/settings/ProgramFolder.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "gui/history/HistoryWindow.h"
#include "ui_frmMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tq {

namespace {

// The conflicts a message names one by one; the rest are counted.
constexpr int kConflictsNamed = 10;

const QString kNotKept =
    QStringLiteral("这次下载的记录没有存入历史数据；数据源和page.txt中的数据不受影响。");

QString timeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// With 12 conflicts the text gives the total 12, names the first ten times and ends the list with
// 等; with ten or fewer there is no such mark.
QString conflictText(const QList<QDateTime> &times)
{
    QStringList named;
    for (qsizetype k = 0; k < times.size() && k < kConflictsNamed; ++k)
        named.append(timeText(times.at(k)));
    QString text = QStringLiteral("冲突 %1 条：历史中同一时间已有内容不同的记录，两条都保留（%2")
                       .arg(times.size())
                       .arg(named.join(QStringLiteral("、")));
    if (times.size() > kConflictsNamed)
        text += QStringLiteral(" 等");
    return text + QStringLiteral("）。");
}

} // namespace

HistoryKeeper::HistoryKeeper(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->cmdRenameLogger, &QAbstractButton::clicked, this, &HistoryKeeper::renameLogger);
    connect(ui->txtLoggerName, &QLineEdit::returnPressed, this, &HistoryKeeper::renameLogger);
    connect(ui->cmdHistory, &QAbstractButton::clicked, this, &HistoryKeeper::showHistory);
    connect(ui->Combo1, &QComboBox::currentTextChanged, this, &HistoryKeeper::showCurrentLogger);
    connect(ui->txtStationID, &QLineEdit::textChanged, this, &HistoryKeeper::showCurrentLogger);
    connect(&m_store, &history::HistoryStore::liveWriteFailed, this, &HistoryKeeper::liveFailed);
    showCurrentLogger();
}

HistoryKeeper::~HistoryKeeper()
{
    // The window refers to m_store, so it has to go before the members do. If the operator closed
    // it already, the QPointer is null and the delete does nothing.
    delete m_window;
}

history::HistoryStore *HistoryKeeper::store(QString *error)
{
    if (m_store.isOpen())
        return &m_store;
    const auto url = history::historyUrlOf(m_ctx.folder.path(), error);
    if (!url || !m_store.open(*url, error))
        return nullptr;
    return &m_store;
}

std::optional<HistoryKeeper::Place> HistoryKeeper::currentPlace(QString *error) const
{
    const auto address = m_ctx.link.stationId();
    if (!address) {
        if (error)
            *error = QStringLiteral("“设备地址”不是0到255之间的整数，不知道是哪台记录仪。");
        return std::nullopt;
    }
    return Place{m_ctx.form.ui->Combo1->currentText().trimmed(), *address};
}

std::optional<history::Logger> HistoryKeeper::currentLogger(bool create, QString *error)
{
    // Cleared first, so that an empty text at the end can mean that the logger merely does not
    // exist.
    if (error)
        error->clear();
    const auto place = currentPlace(error);
    if (!place)
        return std::nullopt;
    // Live readings come here one by one; while port and address stay the same, the cached logger
    // saves a database lookup.
    if (m_logger && m_place == place)
        return m_logger;
    history::HistoryStore *s = store(error);
    if (!s)
        return std::nullopt;
    const auto all = s->loggers(error);
    if (!all)
        return std::nullopt;
    std::optional<history::Logger> found;
    for (const history::Logger &l : *all) {
        // Port and address need not be unique. With loggers 3 and 8 both on COM1 at address 2, the
        // higher id wins whatever the order of the list, so 8 is current.
        if (l.port == place->port && l.address == place->address && (!found || l.id > found->id))
            found = l;
    }
    if (!found && create)
        found = s->findOrCreateLogger(history::defaultLoggerName(place->port, place->address),
                                      place->port, place->address, m_ctx.state.loggedInName, error);
    // Only a logger that was found or made is cached; after a miss, the next call asks the store
    // again.
    if (found) {
        m_place = place;
        m_logger = found;
    }
    return found;
}

std::optional<qint64> HistoryKeeper::knownLogger()
{
    if (!currentPlace(nullptr))
        return std::nullopt;
    if (!m_store.isOpen()) {
        QString why;
        const auto url = history::historyUrlOf(m_ctx.folder.path(), &why);
        // currentLogger would open the database, so an SQLite file is looked for first. Other
        // engines have no file to look for and go straight on.
        if (!url || (url->engine() == history::HistoryUrl::Engine::Sqlite &&
                     !QFileInfo::exists(url->filePath())))
            return std::nullopt;
    }
    QString error;
    if (const auto logger = currentLogger(false, &error))
        return logger->id;
    return std::nullopt;
}

QString HistoryKeeper::currentName()
{
    const auto place = currentPlace(nullptr);
    if (!place)
        return {};
    // Showing the name makes no history: an SQLite file that is not there
    // yet is not created for it.
    if (knownLogger() && m_logger)
        return m_logger->name;
    return history::defaultLoggerName(place->port, place->address);
}

void HistoryKeeper::showCurrentLogger()
{
    m_ctx.form.ui->txtLoggerName->setText(currentName());
}

void HistoryKeeper::renameLogger()
{
    const QString name = m_ctx.form.ui->txtLoggerName->text().trimmed();
    const auto refuse = [this](const QString &why) {
        m_ctx.messages.show(QStringLiteral("记录仪未能改名：") + why, title::kSystemPrompt,
                            MessageIcon::Warning);
        showCurrentLogger();
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("名称不能为空。"));
    QString error;
    const auto logger = currentLogger(true, &error);
    if (!logger)
        return refuse(error);
    if (logger->name == name)
        return;
    if (!m_store.renameLogger(logger->id, name, m_ctx.state.loggedInName, &error))
        return refuse(error);
    // The cache has to follow, or showCurrentLogger would write the old name back. logger is a
    // separate copy and still holds the old name, which the status text below needs.
    m_logger->name = name;
    showCurrentLogger();
    showStatus(QStringLiteral("记录仪“%1”已改名为“%2”。").arg(logger->name, name), false);
}

HistoryKeeper::Kept HistoryKeeper::keepDownload(const QList<history::MemoryRecord> &records)
{
    if (records.isEmpty())
        return {};
    const auto failed = [this](const QString &why) {
        const QString text = why + u'\n' + kNotKept;
        showStatus(text, true);
        return Kept{text, true};
    };
    QString error;
    const auto logger = currentLogger(true, &error);
    if (!logger)
        return failed(error);
    const auto result = m_store.addDownload(logger->id, records, &error);
    if (!result)
        return failed(error);

    // Conflicting records are stored too and count in added, so they are taken off here: 12 added
    // with 2 conflicts reads as 10 new, and the 2 are told on their own.
    QString text = QStringLiteral("已存入记录仪“%1”的历史数据：新增 %2 条，重复 %3 条。")
                       .arg(logger->name)
                       .arg(result->added - result->conflicts.size())
                       .arg(result->duplicates);
    if (!result->conflicts.isEmpty())
        text += conflictText(result->conflicts);
    showStatus(text, false);
    return {text, !result->conflicts.isEmpty()};
}

void HistoryKeeper::keepLive(const history::LiveReading &reading)
{
    QString error;
    const auto logger = currentLogger(true, &error);
    if (!logger)
        return liveFailed(error);
    // The readings held after a failed commit went in with a later one.
    if (m_liveFailing && m_store.heldLive() == 0) {
        // Decided before addLive, since the new reading would itself be held and keep the count
        // above zero.
        m_liveFailing = false;
        showStatus(QStringLiteral("实时采集的读数又能存入历史数据了。"), false);
    }
    m_store.addLive(logger->id, reading);
    emit liveKept(logger->id, reading);
}

void HistoryKeeper::liveFailed(const QString &message)
{
    const QString text =
        message + u'\n' + QStringLiteral("实时采集的读数没有存入历史数据，能存入时会自动补上。");
    showStatus(text, true);
    if (m_liveFailing)
        return;
    // Set before the box opens: the box is modal, but timers and signals still run under it, and a
    // further failure would otherwise open a second box.
    m_liveFailing = true;
    m_ctx.messages.show(text, title::kSystemError, MessageIcon::Warning);
}

void HistoryKeeper::showStatus(const QString &text, bool trouble)
{
    QLabel *line = m_ctx.form.ui->lblHistoryState;
    line->setText(text);
    line->setStyleSheet(trouble ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    line->setVisible(!text.isEmpty());
}

QString HistoryKeeper::statusText() const
{
    return m_ctx.form.ui->lblHistoryState->text();
}

void HistoryKeeper::showHistory()
{
    QString error;
    if (!store(&error)) {
        m_ctx.messages.show(error, title::kSystemError, MessageIcon::Critical);
        return;
    }
    // The window deletes itself on closing, which empties m_window, so a new one is made only when
    // none is open.
    if (!m_window) {
        m_window = new HistoryWindow(m_ctx, m_store, &m_ctx.form);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
    }
    QString ignored;
    if (const auto logger = currentLogger(false, &ignored))
        m_window->chooseLogger(logger->id);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

HistoryWindow *HistoryKeeper::window() const
{
    return m_window;
}

} // namespace tq
