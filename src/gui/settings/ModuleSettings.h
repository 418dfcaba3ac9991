#pragma once

#include "gui/window/AppContext.h"

#include <QObject>

namespace tq {

// The hidden frame "模块设置": saves the four module settings to ModSet.set,
// which takes effect at the next start of the program.
class ModuleSettings : public QObject
{
    Q_OBJECT
public:
    ModuleSettings(AppContext &ctx, QObject *parent = nullptr);

    // cmdSaveSet
    void save();

private:
    AppContext &m_ctx;
};

} // namespace tq
