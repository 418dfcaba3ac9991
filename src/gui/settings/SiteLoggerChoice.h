#pragma once

#include "core/site/LoggerSet.h"
#include "gui/window/AppContext.h"

#include <QObject>

namespace tq {

class PortLine;

// The box 记录仪 of 串口设置: the loggers of the site's loggers.set. Picking
// one sets the port and 设备地址: a "COMn" port is chosen in 串口号 as the
// operator would; a device path or a tcp:// address is opened as it is,
// until a COM number is chosen again. Without a loggers.set the box and its
// label are hidden and the window works by COM number alone; a loggers.set
// that cannot be read leaves the box disabled, its tooltip naming the line.
class SiteLoggerChoice : public QObject
{
    Q_OBJECT
public:
    // line: the program's own port, which can be named outright; null when
    // the window was given another port (tests), which only knows COM numbers.
    SiteLoggerChoice(AppContext &ctx, PortLine *line, QObject *parent = nullptr);

    const QList<site::SiteLogger> &loggers() const { return m_loggers; }
    // Picks the logger at index of the list, as the operator does.
    void pick(int index);

private:
    void portChosenByNumber();

    AppContext &m_ctx;
    PortLine *m_line;
    QList<site::SiteLogger> m_loggers;
    bool m_picking = false;
};

} // namespace tq
