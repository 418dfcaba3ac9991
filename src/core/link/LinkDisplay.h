#pragma once

#include <QString>

namespace tq {

enum class Lamp { Green, Yellow, Red };

// What the request cycle shows on the main window: the two traffic boxes and
// the lamps.
class LinkDisplay
{
public:
    virtual ~LinkDisplay() = default;
    virtual void setCommandText(const QString &text) = 0; // txtCommand
    virtual void setStateText(const QString &text) = 0;   // txtState
    virtual void showLamp(Lamp lamp) = 0;
};

} // namespace tq
