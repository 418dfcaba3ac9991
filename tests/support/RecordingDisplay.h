#pragma once

#include "core/link/LinkDisplay.h"

// The traffic boxes, the lamps and the station box of the window, as plain
// values a test can set and read.
struct RecordingDisplay final : tq::LinkDisplay {
    QString command = QStringLiteral("old request");
    QString state = QStringLiteral("old reply");
    QString station = QStringLiteral("2");
    tq::Lamp lamp = tq::Lamp::Red;
    void setCommandText(const QString &t) override { command = t; }
    void setStateText(const QString &t) override { state = t; }
    QString stateText() const override { return state; }
    void showLamp(tq::Lamp l) override { lamp = l; }
    QString stationIdText() const override { return station; }
};
