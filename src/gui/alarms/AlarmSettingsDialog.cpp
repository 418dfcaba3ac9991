/*
 * Builds a grid of text boxes for the limits and delays of the values and for the communication
 * delay, and turns their text back into an alarms::AlarmSettings. load() fills the boxes,
 * settings() parses them without changing anything, and accept() closes the dialog only once
 * AlarmPanels has taken the parsed settings. The boxes are the only store of what was entered;
 * their three lists run parallel, indexed by value number. A new dialog has empty boxes, and an
 * empty delay is refused, so load() has to run before "确定" can succeed.
 */
#include "gui/alarms/AlarmSettingsDialog.h"

#include "gui/alarms/AlarmPanels.h"
#include "gui/form/Messages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq {

namespace {

// The accessible name is also what the error messages call the box, so it has to be text the
// operator recognises.
QLineEdit *box(QWidget *parent, const QString &name, const QString &accessible)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessible);
    edit->setMaximumWidth(90);
    return edit;
}

// toInt() reports failure for empty, fractional and overflowing text, so "", "2.5" and an
// out-of-range "0" all end in the same message. why may be null and is written only on failure.
std::optional<int> delayOf(const QString &text, const QString &what, QString *why)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok && n >= 1 && n <= alarms::kMaxDelay)
        return n;
    // The typed text is filled in last: put in earlier, a "%3" typed by the operator would be
    // taken for a placeholder by a later arg().
    if (why)
        *why = QStringLiteral("“%1”应为1到%2之间的整数，而不是“%3”。")
                   .arg(what)
                   .arg(alarms::kMaxDelay)
                   .arg(text);
    return std::nullopt;
}

} // namespace

AlarmSettingsDialog::AlarmSettingsDialog(AppContext &ctx, AlarmPanels &panels, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_panels(panels)
{
    setWindowTitle(QStringLiteral("报警设置"));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("数值"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("下限"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("上限"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("延迟(次)"), this), 0, 3);
    for (int i = 0; i < alarms::kValueCount; ++i) {
        const QString name = alarms::valueName(i);
        grid->addWidget(new QLabel(name, this), i + 1, 0);
        m_low.append(
            box(this, QStringLiteral("txtAlarmLow_%1").arg(i), name + QStringLiteral(" 下限")));
        m_high.append(
            box(this, QStringLiteral("txtAlarmHigh_%1").arg(i), name + QStringLiteral(" 上限")));
        m_delay.append(
            box(this, QStringLiteral("txtAlarmDelay_%1").arg(i), name + QStringLiteral(" 延迟")));
        grid->addWidget(m_low.last(), i + 1, 1);
        grid->addWidget(m_high.last(), i + 1, 2);
        grid->addWidget(m_delay.last(), i + 1, 3);
    }
    // Row 0 holds the headings and value i sits in row i + 1, so with ten values the rows 1 to 10
    // are taken and this one is row 11.
    const int row = alarms::kValueCount + 1;
    // The label spans the three columns before the delay column, which keeps this box in line with
    // the other delays.
    grid->addWidget(new QLabel(QStringLiteral("通信中断延迟(次)"), this), row, 0, 1, 3);
    m_commDelay = box(this, QStringLiteral("txtCommDelay"), QStringLiteral("通信中断延迟"));
    grid->addWidget(m_commDelay, row, 3);

    auto *hint =
        new QLabel(QStringLiteral("限值留空表示不设；延迟是连续超限多少次读数后报警。"), this);
    hint->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AlarmSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AlarmSettingsDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(hint);
    column->addWidget(buttons);
}

// A limit that is not set becomes an empty box, which settings() reads back as no limit.
void AlarmSettingsDialog::load(const alarms::AlarmSettings &settings)
{
    for (int i = 0; i < alarms::kValueCount; ++i) {
        const alarms::ValueLimits &l = settings.limits(i);
        m_low[i]->setText(l.low ? alarms::limitText(*l.low) : QString());
        m_high[i]->setText(l.high ? alarms::limitText(*l.high) : QString());
        m_delay[i]->setText(QString::number(l.delay));
    }
    m_commDelay->setText(QString::number(settings.commDelay()));
}

// Stops at the first failure, going value by value through lower limit, upper limit and delay, so
// *why never mixes two causes. out is local, and half-read settings are not returned.
std::optional<alarms::AlarmSettings> AlarmSettingsDialog::settings(QString *why) const
{
    alarms::AlarmSettings out;
    // An empty box counts as success and leaves *into untouched; this means "no limit" only
    // because the loop below starts each value with a fresh ValueLimits.
    const auto limit = [why](const QLineEdit *edit, std::optional<double> *into) {
        const QString text = edit->text().trimmed();
        if (text.isEmpty())
            return true;
        QString cause;
        *into = alarms::parseLimit(text, &cause);
        if (!*into && why)
            *why = QStringLiteral("“%1”：%2").arg(edit->accessibleName(), cause);
        return into->has_value();
    };
    for (int i = 0; i < alarms::kValueCount; ++i) {
        alarms::ValueLimits l;
        if (!limit(m_low[i], &l.low) || !limit(m_high[i], &l.high))
            return std::nullopt;
        const auto delay = delayOf(m_delay[i]->text(), m_delay[i]->accessibleName(), why);
        if (!delay)
            return std::nullopt;
        l.delay = *delay;
        QString cause;
        // Boxes that are each readable can still be refused here, and the cause is then given
        // under the value's name instead of a box's name.
        if (!out.set(i, l, &cause)) {
            if (why)
                *why = QStringLiteral("“%1”：%2").arg(alarms::valueName(i), cause);
            return std::nullopt;
        }
    }
    const auto comm = delayOf(m_commDelay->text(), m_commDelay->accessibleName(), why);
    if (!comm)
        return std::nullopt;
    out.setCommDelay(*comm);
    return out;
}

// Either failure returns before QDialog::accept(), so the dialog stays open with the typed text
// intact, and an Accepted result means that applySettings() succeeded.
void AlarmSettingsDialog::accept()
{
    QString why;
    const auto s = settings(&why);
    if (!s) {
        m_ctx.messages.show(QStringLiteral("报警设置有误，未保存：") + why, title::kSystemPrompt,
                            MessageIcon::Warning);
        return;
    }
    // why is still empty here, since settings() writes it only when it fails.
    if (!m_panels.applySettings(*s, &why)) {
        m_ctx.messages.show(QStringLiteral("报警设置未能保存：") + why, title::kSystemError,
                            MessageIcon::Critical);
        return;
    }
    QDialog::accept();
}

} // namespace tq
