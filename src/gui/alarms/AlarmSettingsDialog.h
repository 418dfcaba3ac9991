#pragma once

#include "core/alarms/AlarmSettings.h"
#include "gui/window/AppContext.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLineEdit;

namespace tq {

class AlarmPanels;

// "报警设置": the lower and upper limit and the delay of each of the ten
// values, and the delay of the communication alarm. "确定" checks every box
// and names the first bad one with the cause; good settings are written to
// alarm.set, watched from then on and kept in the history as a change.
class AlarmSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    AlarmSettingsDialog(AppContext &ctx, AlarmPanels &panels, QWidget *parent = nullptr);

    void load(const alarms::AlarmSettings &settings);
    // The settings the boxes hold; nothing, with *why naming the box and
    // the cause, when one is not usable.
    std::optional<alarms::AlarmSettings> settings(QString *why) const;

    QLineEdit *lowBox(int index) const { return m_low.at(index); }
    QLineEdit *highBox(int index) const { return m_high.at(index); }
    QLineEdit *delayBox(int index) const { return m_delay.at(index); }
    QLineEdit *commDelayBox() const { return m_commDelay; }

    void accept() override;

private:
    AppContext &m_ctx;
    AlarmPanels &m_panels;
    QList<QLineEdit *> m_low;
    QList<QLineEdit *> m_high;
    QList<QLineEdit *> m_delay;
    QLineEdit *m_commDelay = nullptr;
};

} // namespace tq
