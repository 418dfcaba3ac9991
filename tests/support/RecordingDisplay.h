#pragma once

#include "core/link/LinkDisplay.h"

// The traffic boxes and the lamps of the window, as plain values a test can
// set and read.
struct RecordingDisplay final : tq::LinkDisplay {
    QString command = QStringLiteral("old request");
    QString state = QStringLiteral("old reply");
    tq::Lamp lamp = tq::Lamp::Red;
    void setCommandText(const QString &t) override { command = t; }
    void setStateText(const QString &t) override { state = t; }
    void showLamp(tq::Lamp l) override { lamp = l; }
};
