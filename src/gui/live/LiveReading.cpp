#include "gui/live/LiveReading.h"

#include "core/history/HistoryRecords.h"
#include "core/link/CommandGate.h"
#include "core/link/Hex.h"
#include "core/link/NumberText.h"
#include "core/link/PortKeeper.h"
#include "core/link/RequestCycle.h"
#include "core/live/LiveRequest.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "gui/history/HistoryKeeper.h"
#include "gui/live/LiveBoxes.h"
#include "ui_frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace tq {

namespace {
// The counter shows 1..65536 during a long cycle; a tick past that starts again.
constexpr qint64 kCounterBound = 65535;
const QColor kValueColour(255, 255, 0);
// Digits of a value that is no longer current: grey, plainly unlike the
// yellow of a current one on the black panel.
const QColor kNotCurrentColour(128, 128, 128);
// Set on each value box: whether its value is current.
const char *const kCurrentProperty = "current";

qint64 counterValue(const QLabel *label)
{
    return number::whole(label->text(), 0, std::numeric_limits<qint64>::max() / 2,
                         number::Rounding::Truncate)
        .value_or(0);
}
} // namespace

LiveReading::LiveReading(AppContext &ctx, HistoryKeeper &history, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_history(history)
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->comDoOnce, &QPushButton::clicked, this, &LiveReading::readOnce);
    connect(ui->cmdOneM, &QPushButton::clicked, this, &LiveReading::startCycle);
    connect(ui->cmdStopOnce, &QPushButton::clicked, this, &LiveReading::stopCycle);
    m_cycleTimer.setInterval(kCycleMs);
    connect(&m_cycleTimer, &QTimer::timeout, this, &LiveReading::tick);
    if (ctx.keeper)
        connect(ctx.keeper, &PortKeeper::wentAway, this, &LiveReading::showNotCurrent);
}

std::optional<live::Request> LiveReading::request(bool tellOperator)
{
    const Ui::frmMain *ui = m_ctx.form.ui;
    live::BadBox bad;
    const auto r = live::parseRequest(ui->txtStationID->text(), ui->txtFunID->text(),
                                      ui->txtStartID->text(), ui->txtDataLength->text(), &bad);
    if (!r && tellOperator)
        m_ctx.messages.show(badBoxText(bad.caption, bad.expected), title::kSystemPrompt,
                            MessageIcon::Warning);
    return r;
}

void LiveReading::readOnce()
{
    m_ctx.gate.run([this] {
        if (const auto r = request(true))
            readLiveValues(*r);
    });
}

void LiveReading::startCycle()
{
    const auto ms = live::parseInterval(m_ctx.form.txtTimerSet0->text());
    if (!ms) {
        m_ctx.messages.show(
            badBoxText(QStringLiteral("定时(ms)"), QStringLiteral("1到65535之间的整数（毫秒）")),
            title::kSystemPrompt, MessageIcon::Warning);
        return;
    }
    m_ctx.form.ui->lblCounter->setText(QStringLiteral("0"));
    // The first read comes one interval after the click.
    m_cycleTimer.start(*ms);
}

void LiveReading::stopCycle()
{
    m_cycleTimer.stop();
    m_ctx.form.ui->lblCounter->setText(QStringLiteral("0"));
    // Nothing reads any more: a port that went is no longer waited for.
    if (m_ctx.keeper)
        m_ctx.keeper->stopWaiting();
}

void LiveReading::tick()
{
    // A tick while the port is held is skipped whole; the next one reads.
    m_ctx.gate.runIfFree([this] { tickNow(); });
}

void LiveReading::tickNow()
{
    // Text that is no request is skipped quietly: a dialog per tick would
    // bury the operator, and the cycle goes on with the next tick.
    const auto r = request(false);
    QLabel *counter = m_ctx.form.ui->lblCounter;
    if (counterValue(counter) > kCounterBound)
        counter->setText(QStringLiteral("0"));
    if (r && m_ctx.state.portReady)
        readLiveValues(*r);
}

void LiveReading::addToCounter()
{
    QLabel *counter = m_ctx.form.ui->lblCounter;
    counter->setText(QString::number(counterValue(counter) + 1));
}

void LiveReading::readLiveValues(const live::Request &request)
{
    const QDateTime at = m_ctx.now();
    // A read on a closed port gets no reply as surely as one the logger
    // leaves unanswered; one refused because another cycle waits is no read.
    QByteArray reply;
    const live::LiveOutcome outcome = live::readLiveValues(
        m_ctx.link, request, [this] { addToCounter(); },
        [this, &request, &reply](const QByteArray &answer) {
            reply = answer;
            m_lastReading = m_ctx.now();
            showLiveValues(answer, request.count);
        });
    if (outcome == live::LiveOutcome::NoAnswer || outcome == live::LiveOutcome::PortClosed)
        showNotCurrent();
    if (outcome == live::LiveOutcome::Refused || m_ctx.link.waiter().stopped())
        return;
    const history::LiveReading reading = history::liveReadingOf(reply, at);
    m_history.keepLive(reading);
    emit readDone(reading, outcome == live::LiveOutcome::Answered ? alarms::CycleResult::Reply
                           : outcome == live::LiveOutcome::PortClosed
                               ? alarms::CycleResult::PortGone
                               : alarms::CycleResult::NoReply);
}

void LiveReading::showLiveValues(const QByteArray &reply, quint8 count)
{
    if (reply.size() < 6) {
        // An answer without values leaves no box current.
        for (int k = 0; k < m_ctx.form.txtValue1.size(); ++k)
            setCurrent(k, false);
        m_ctx.form.ui->lblLiveState->clear();
        return;
    }
    m_ctx.form.setStateText(replyEcho(reply));
    const QStringList texts = live::replyValueTexts(reply, count);
    for (int k = 0; k < m_ctx.form.txtValue1.size(); ++k) {
        if (k < texts.size())
            m_ctx.form.txtValue1.at(k)->setText(texts.at(k));
        // A box this reply did not reach keeps an older value: not current.
        setCurrent(k, k < texts.size());
    }
    m_ctx.form.ui->lblLiveState->clear();
}

void LiveReading::showNotCurrent()
{
    for (int k = 0; k < m_ctx.form.txtValue1.size(); ++k)
        setCurrent(k, false);
    m_ctx.form.ui->lblLiveState->setText(
        m_lastReading.isValid()
            ? QStringLiteral("无应答，最后一次读数 %1").arg(m_lastReading.toString(u"HH:mm:ss"))
            : QStringLiteral("无应答"));
}

void LiveReading::setCurrent(int box, bool current)
{
    QLineEdit *edit = m_ctx.form.txtValue1.at(box);
    const QVariant was = edit->property(kCurrentProperty);
    if (was.isValid() && was.toBool() == current)
        return;
    edit->setProperty(kCurrentProperty, current);
    const QColor colour = current ? kValueColour : kNotCurrentColour;
    // The panel's style sheet sets the digits' colour; the box's own rule
    // overrides it, and the palette says the same to whoever reads it.
    edit->setStyleSheet(current ? QString() : QStringLiteral("color: rgb(128, 128, 128);"));
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, colour);
    edit->setPalette(p);
}

} // namespace tq
