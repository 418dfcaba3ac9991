#pragma once

#include "gui/form/Messages.h"

#include <QList>
#include <functional>

// Keeps every message the program would have shown, instead of a dialog.
class RecordedMessages final : public tq::Messages
{
public:
    struct Message {
        QString text;
        QString title;
        tq::MessageIcon icon;
    };
    void show(const QString &text, const QString &title, tq::MessageIcon icon) override
    {
        shown.append({text, title, icon});
        if (onShow)
            onShow(shown.last());
    }
    QList<Message> shown;
    std::function<void(const Message &)> onShow; // runs while the "box" is open
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};
