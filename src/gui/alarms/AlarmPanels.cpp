/*
 * Carries each live read through the alarm evaluator and its outcome to the history, the panels
 * and the bell. addRead() binds the evaluator to the logger, feeds it and hands its events to
 * keep(), which queues them in m_pending for flush() to store in order. Any change of the
 * evaluator is followed by showPanels(), updateBell() and alarmsChanged, since none of these
 * watches the evaluator itself. Acknowledging differs from the other paths: the event must be
 * stored before the evaluator takes it over.
 */
#include "gui/alarms/AlarmPanels.h"

#include "core/settings/ProgramFolder.h"
#include "gui/alarms/AlarmBell.h"
#include "gui/alarms/AlarmListWindow.h"
#include "gui/alarms/AlarmSettingsDialog.h"
#include "gui/form/MainForm.h"
#include "gui/history/HistoryKeeper.h"
#include "ui_frmMain.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tq {

namespace {

// Alarm events of every time the history can hold.
const QDateTime kEver = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
const QDateTime kNever = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);

// The kinds of event from which alarms are put together again, both when a logger is bound and for
// the list.
const QStringList kAlarmKinds{history::kEventAlarmStart, history::kEventAlarmEnd,
                              history::kEventAlarmAcknowledged};

// Set on a value box, its alarm label and the panels: "on" while an alarm
// runs, "ended" while one that ended waits to be acknowledged, else empty.
const char *const kAlarmProperty = "alarm";

// High, low and lost communication share one word, because the style rules only tell a running
// alarm from an ended one; the label's text names the kind.
QString stateWord(alarms::PanelState state)
{
    switch (state) {
    case alarms::PanelState::AlarmHigh:
    case alarms::PanelState::AlarmLow:
    case alarms::PanelState::CommLost:
        return QStringLiteral("on");
    case alarms::PanelState::EndedUnacknowledged:
        return QStringLiteral("ended");
    case alarms::PanelState::Normal:
        break;
    }
    return {};
}

// Called for every box at each change, so an unchanged word returns before the costly new polish.
void setAlarmProperty(QWidget *w, const QString &word)
{
    if (w->property(kAlarmProperty).toString() == word)
        return;
    w->setProperty(kAlarmProperty, word);
    // Style sheet rules on a property take effect once polished again.
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

// The panel's rules for the alarm states, after its own.
QString panelAlarmRules(const QString &panel)
{
    // A QLabel is a QFrame too, so without the panel's object name the frame rules would also
    // match the labels inside it.
    return QStringLiteral("\nQLineEdit[alarm=\"on\"], QLabel[alarm=\"on\"] "
                          "{ background-color: rgb(200, 0, 0); color: white; }"
                          "\nQLineEdit[alarm=\"ended\"] { border: 3px solid rgb(255, 0, 0); }"
                          "\nQFrame#%1[alarm=\"on\"] { background-color: rgb(200, 0, 0); "
                          "border: 3px solid rgb(255, 0, 0); }"
                          "\nQFrame#%1[alarm=\"ended\"] { border: 3px solid rgb(255, 0, 0); }")
        .arg(panel);
}

} // namespace

AlarmPanels::AlarmPanels(AppContext &ctx, HistoryKeeper &history, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_history(history)
{
    MainForm &form = ctx.form;
    Ui::frmMain *ui = form.ui;
    // Each panel holds two values: panel p gets the labels 2p and 2p+1, so panel 3 has lblAlarm_6
    // and lblAlarm_7. The order of appending matters, because showPanels() finds a label by the
    // index of its value.
    for (int p = 0; p < form.Picture3.size(); ++p) {
        QWidget *panel = form.Picture3.at(p);
        panel->setStyleSheet(panel->styleSheet() + panelAlarmRules(panel->objectName()));
        auto *grid = qobject_cast<QGridLayout *>(panel->layout());
        for (int row = 0; row < 2; ++row) {
            auto *label = new QLabel(panel);
            label->setObjectName(QStringLiteral("lblAlarm_%1").arg(2 * p + row));
            label->setAlignment(Qt::AlignCenter);
            // Room for the widest limit text is kept from the start, so that the panel does not
            // shift when an alarm comes or goes.
            label->setMinimumWidth(
                label->fontMetrics().horizontalAdvance(QStringLiteral("超上限")) + 8);
            if (grid)
                grid->addWidget(label, row + 1, 3);
            m_valueLabels.append(label);
        }
    }
    m_commLabel = new QLabel(ui->tabLive);
    m_commLabel->setObjectName(QStringLiteral("lblCommAlarm"));
    m_commLabel->setAlignment(Qt::AlignCenter);
    m_commLabel->setVisible(false);
    if (auto *column = qobject_cast<QVBoxLayout *>(ui->tabLive->layout()))
        column->insertWidget(1, m_commLabel);

    ui->cmdAlarmMute->setCheckable(true);
    connect(ui->cmdAlarmMute, &QPushButton::toggled, this, &AlarmPanels::setMuted);
    connect(ui->cmdAlarmSettings, &QPushButton::clicked, this, &AlarmPanels::showSettings);
    connect(ui->cmdAlarmList, &QPushButton::clicked, this, &AlarmPanels::showList);
    connect(ui->Combo1, &QComboBox::currentTextChanged, this, &AlarmPanels::followPlace);
    connect(ui->txtStationID, &QLineEdit::textChanged, this, &AlarmPanels::followPlace);

    m_bell = std::make_unique<SoundEffectBell>();
    m_ringTimer.setInterval(kRingIntervalMs);
    connect(&m_ringTimer, &QTimer::timeout, this, &AlarmPanels::ring);

    // The limits come first: bindLogger() builds its evaluator from the settings held at that
    // time.
    loadSettings();
    followPlace();
}

// Both windows hold a reference to this object but are children of the form, so they must go
// before it does. If one was closed or the form deleted it, its QPointer is null and the delete
// does nothing.
AlarmPanels::~AlarmPanels()
{
    delete m_dialog;
    delete m_list;
}

void AlarmPanels::loadSettings()
{
    QString cause;
    const auto settings =
        alarms::AlarmSettings::readFile(m_ctx.folder.file(alarms::kAlarmFile), &cause);
    if (!settings) {
        // Without its limits nothing is watched; the operator must know.
        m_history.showStatus(cause + u'\n' + QStringLiteral("报警设置未能读入，数值不报警。"),
                             true);
        return;
    }
    m_evaluator.setSettings(*settings, m_ctx.now());
}

void AlarmPanels::followPlace()
{
    bindLogger(m_history.knownLogger());
}

// An unknown logger leaves the present one bound, and the same logger returns early, as rebuilding
// would throw away the evaluator's live state. When the stored events cannot be read, the logger
// is bound all the same, with an empty state and a note in the status line.
void AlarmPanels::bindLogger(std::optional<qint64> logger)
{
    if (!logger || logger == m_logger)
        return;
    alarms::EvaluatorState state;
    QString error;
    history::HistoryStore *store = m_history.store(&error);
    const auto events =
        store ? store->events(*logger, kAlarmKinds, kEver, kNever, &error) : std::nullopt;
    if (events)
        state = alarms::stateFromAlarms(alarms::alarmsFromEvents(*events), *logger);
    else
        m_history.showStatus(
            error + u'\n' + QStringLiteral("未能读出这台记录仪未结束或未确认的报警。"), true);
    // The limits are carried over; only the alarm state belongs to the logger. m_logger must be
    // set before alarmsChanged, because alarmList() uses it to label the evaluator's alarms.
    m_evaluator = alarms::AlarmEvaluator(m_evaluator.settings(), state);
    m_logger = logger;
    showPanels();
    updateBell();
    emit alarmsChanged();
}

void AlarmPanels::addRead(const history::LiveReading &reading, alarms::CycleResult result)
{
    // The logger is bound before the evaluator sees the read, so that its values are not judged
    // against the alarms of the previous logger. The error is kept for keep(), which shows it if
    // no logger is bound.
    m_loggerError.clear();
    if (const auto logger = m_history.currentLogger(true, &m_loggerError))
        bindLogger(logger->id);
    // Every cycle counts for the communication alarm, but values are evaluated only after a valid
    // reply.
    QList<alarms::AlarmEvent> events = m_evaluator.addCycle(reading.time, result);
    if (result == alarms::CycleResult::Reply)
        events += m_evaluator.addReading(reading.time, alarms::readingOf(reading));
    if (events.isEmpty())
        return;
    keep(events);
    // "静音" silences the alarms there were; a new one is heard again.
    const bool started = std::any_of(events.begin(), events.end(), [](const auto &e) {
        return e.type == alarms::EventType::Start || e.type == alarms::EventType::CommLost;
    });
    if (started && muted())
        setMuted(false);
    showPanels();
    updateBell();
    emit alarmsChanged();
}

// An event needs a logger id to be stored. Without one the events are dropped, not queued; the
// evaluator still holds the alarms, so the panels and the bell go on showing them.
void AlarmPanels::keep(const QList<alarms::AlarmEvent> &events)
{
    if (!m_logger) {
        m_history.showStatus(
            m_loggerError + u'\n' +
                QStringLiteral("%1 条报警事件没有存入历史数据。").arg(events.size()),
            true);
        return;
    }
    for (const alarms::AlarmEvent &e : events)
        m_pending.append(alarms::historyEvent(e, *m_logger, m_ctx.state.loggedInName));
    QString error;
    if (!flush(&error))
        m_history.showStatus(
            error + u'\n' +
                QStringLiteral("%1 条报警事件没有存入历史数据，下次会再存。").arg(m_pending.size()),
            true);
}

// For an event that is already in the history's form, such as a change of settings; it needs no
// bound logger and joins the same queue.
void AlarmPanels::keep(const history::Event &event)
{
    m_pending.append(event);
    QString error;
    if (!flush(&error))
        m_history.showStatus(
            error + u'\n' +
                QStringLiteral("%1 条报警事件没有存入历史数据，下次会再存。").arg(m_pending.size()),
            true);
}

// Stores the pending events from the oldest on and stops at the first failure, so a later event
// does not overtake an earlier one. With three waiting and the second failing, the first is gone
// from the queue, two remain and the result is false. Without a store it succeeds only when
// nothing waits.
bool AlarmPanels::flush(QString *error)
{
    history::HistoryStore *store = m_history.store(error);
    if (!store)
        return m_pending.isEmpty();
    while (!m_pending.isEmpty()) {
        if (!store->addEvent(m_pending.first(), error))
            return false;
        // Removed only after it was stored, so a failed event stays first in line for the next
        // try.
        m_pending.removeFirst();
    }
    return true;
}

void AlarmPanels::showPanels()
{
    MainForm &form = m_ctx.form;
    for (int k = 0; k < alarms::kValueCount && k < form.txtValue1.size(); ++k) {
        const alarms::PanelState state = m_evaluator.panel(k);
        const QString word = stateWord(state);
        // value() gives null past the end of the list; the value box is then marked without a
        // label.
        QLabel *label = m_valueLabels.value(k);
        setAlarmProperty(form.txtValue1.at(k), word);
        if (!label)
            continue;
        setAlarmProperty(label, word);
        switch (state) {
        case alarms::PanelState::AlarmHigh:
            label->setText(alarms::kindText(alarms::Kind::High));
            break;
        case alarms::PanelState::AlarmLow:
            label->setText(alarms::kindText(alarms::Kind::Low));
            break;
        case alarms::PanelState::EndedUnacknowledged:
            label->setText(QStringLiteral("待确认"));
            break;
        default:
            label->clear();
        }
    }
    const alarms::PanelState comm = m_evaluator.commPanel();
    const QString word = stateWord(comm);
    // Lost communication concerns all values, so every panel gets the same word, apart from the
    // states of its own boxes.
    for (QWidget *panel : form.Picture3)
        setAlarmProperty(panel, word);
    setAlarmProperty(m_commLabel, word);
    m_commLabel->setStyleSheet(
        comm == alarms::PanelState::CommLost
            ? QStringLiteral("background-color: rgb(200, 0, 0); color: white; font-weight: bold;")
            : QStringLiteral("border: 2px solid rgb(255, 0, 0); color: rgb(200, 0, 0);"));
    // The second text is also set in the Normal state, where the next step hides the label.
    m_commLabel->setText(comm == alarms::PanelState::CommLost
                             ? alarms::kindText(alarms::Kind::CommLost)
                             : QStringLiteral("通信中断已恢复，待确认"));
    m_commLabel->setVisible(comm != alarms::PanelState::Normal);
}

bool AlarmPanels::muted() const
{
    return m_ctx.form.ui->cmdAlarmMute->isChecked();
}

// The button's checked state is the only record of muting. A call from code that changes it
// re-enters here through toggled, and the outer call then repeats the same steps, which has no
// further effect.
void AlarmPanels::setMuted(bool muted)
{
    QPushButton *button = m_ctx.form.ui->cmdAlarmMute;
    if (button->isChecked() != muted)
        button->setChecked(muted); // comes back here through toggled
    button->setText(muted ? QStringLiteral("已静音") : QStringLiteral("静音"));
    updateBell();
}

// Takes ownership; with a null bell the timer still runs and ring() does nothing.
void AlarmPanels::setBell(std::unique_ptr<AlarmBell> bell)
{
    m_bell = std::move(bell);
}

// Acts only when the wanted state differs from the timer's, so it can be called after every change
// without an extra ring or a restarted interval. The first ring comes at once, the next ones after
// 3, 6 and 9 seconds.
void AlarmPanels::updateBell()
{
    const bool on = m_evaluator.unacknowledged() && !muted();
    if (on == m_ringTimer.isActive())
        return;
    if (!on) {
        m_ringTimer.stop();
        return;
    }
    ring();
    m_ringTimer.start();
}

void AlarmPanels::ring()
{
    if (m_bell)
        m_bell->ring();
}

bool AlarmPanels::applySettings(const alarms::AlarmSettings &settings, QString *error)
{
    const QString path = m_ctx.folder.file(alarms::kAlarmFile);
    // The file is written first: if that fails, the evaluator still works with the old limits, in
    // step with the file.
    if (!settings.writeFile(path, error))
        return false;
    const QDateTime now = m_ctx.now();
    // Compared before setSettings(), which overwrites the old limits. The change is then stored
    // ahead of the alarm events it caused, so the history shows the reason before the result.
    const QList<alarms::SettingChange> changes =
        alarms::AlarmSettings::changes(m_evaluator.settings(), settings);
    const QList<alarms::AlarmEvent> events = m_evaluator.setSettings(settings, now);
    if (!changes.isEmpty())
        keep(alarms::settingsEvent(changes, now, m_ctx.state.loggedInName));
    if (!events.isEmpty())
        keep(events);
    showPanels();
    updateBell();
    emit alarmsChanged();
    return true;
}

QList<alarms::StoredAlarm> AlarmPanels::alarmList(QString *error)
{
    QList<alarms::StoredAlarm> out;
    QString why;
    history::HistoryStore *store = m_history.store(&why);
    const auto events =
        store ? store->events(std::nullopt, kAlarmKinds, kEver, kNever, &why) : std::nullopt;
    if (events)
        out = alarms::alarmsFromEvents(*events);
    else if (error)
        *error = why;
    // The evaluator's alarms are the newest word on the current logger's.
    const qint64 logger = m_logger.value_or(0);
    // Logger 0 stands for none bound yet. acknowledge() uses the same value, so such an alarm is
    // recognised there as the evaluator's own.
    for (const alarms::Alarm &a : m_evaluator.alarms()) {
        const auto same = [&](const alarms::StoredAlarm &s) {
            return s.logger == logger && s.alarm.id == a.id;
        };
        const auto it = std::find_if(out.begin(), out.end(), same);
        if (it != out.end())
            it->alarm = a;
        else
            out.append({logger, a});
    }
    // Stable, so alarms that started at the same time keep their order from one refresh to the
    // next.
    std::stable_sort(out.begin(), out.end(),
                     [](const alarms::StoredAlarm &x, const alarms::StoredAlarm &y) {
                         return x.alarm.start > y.alarm.start;
                     });
    return out;
}

int AlarmPanels::acknowledge(const QList<alarms::StoredAlarm> &list, const QString &comment,
                             QString *error)
{
    const QString user = m_ctx.state.loggedInName;
    QStringList problems;
    int done = 0;
    for (const alarms::StoredAlarm &s : list) {
        const alarms::Acknowledgement ack{user, m_ctx.now(), comment};
        QString why;
        std::optional<alarms::AlarmEvent> event;
        // Tried on a copy, so that neither a refusal nor a failed store leaves an alarm
        // acknowledged in the live evaluator.
        alarms::AlarmEvaluator trial = m_evaluator;
        // Alarms of the logger watched now are the evaluator's.
        const bool own = s.logger == m_logger.value_or(0);
        if (own) {
            event = trial.acknowledge(s.alarm.id, ack, &why);
        } else if (s.alarm.acknowledgement) {
            why = QStringLiteral("报警 %1 已由 %2 确认")
                      .arg(s.alarm.id)
                      .arg(s.alarm.acknowledgement->user);
        } else if (user.isEmpty()) {
            why = QStringLiteral("确认报警需要用户名");
        } else {
            // Another logger's alarm: only the history holds it.
            alarms::Alarm a = s.alarm;
            a.acknowledgement = ack;
            event = alarms::AlarmEvent{alarms::EventType::Acknowledged, ack.time, std::nullopt, a};
        }
        // A refused alarm is only skipped; the others are independent of it.
        if (!event) {
            problems.append(why);
            continue;
        }
        // An acknowledgement counts once the history holds it: the
        // pending events go first, so the chain keeps their order.
        m_pending.append(alarms::historyEvent(*event, s.logger, user));
        // flush() works from the front, so on failure the acknowledgement, being last, is certain
        // to be unstored and can be withdrawn; older events stay queued. The loop ends because the
        // next alarm would meet the same blocked queue. With three alarms and a failure at the
        // second, the result is 1 and the third is not tried.
        if (!flush(&why)) {
            m_pending.removeLast();
            problems.append(why);
            break;
        }
        if (own)
            m_evaluator = trial;
        ++done;
    }
    // Written on success too, then as an empty text, which the caller takes as no failure.
    if (error)
        *error = problems.join(u'\n');
    showPanels();
    updateBell();
    emit alarmsChanged();
    return done;
}

// One dialog at a time: closing deletes it and clears the QPointer, so the next call makes a new
// one. The limits are loaded on each call, which replaces unsaved entries if it is still open.
void AlarmPanels::showSettings()
{
    if (!m_dialog) {
        m_dialog = new AlarmSettingsDialog(m_ctx, *this, &m_ctx.form);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_dialog->load(m_evaluator.settings());
    m_dialog->open();
    m_dialog->raise();
}

void AlarmPanels::showList()
{
    if (!m_list) {
        m_list = new AlarmListWindow(m_ctx, m_history, *this, &m_ctx.form);
        m_list->setAttribute(Qt::WA_DeleteOnClose);
        // Qt leaves this window out when it decides whether the last one was closed, so an open
        // list does not keep the program running.
        m_list->setAttribute(Qt::WA_QuitOnClose, false);
    }
    m_list->refresh();
    m_list->show();
    m_list->raise();
    m_list->activateWindow();
}

// Null while no dialog is open, so callers must check it.
AlarmSettingsDialog *AlarmPanels::settingsDialog() const
{
    return m_dialog;
}

// Null before the list is first shown and again after it was closed.
AlarmListWindow *AlarmPanels::listWindow() const
{
    return m_list;
}

} // namespace tq
