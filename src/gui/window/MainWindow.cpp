/*
 * Builds the main window and takes it down again. The constructor settles on a port, a waiter and
 * message boxes, puts the command gate and the request cycle on top of them, and gathers all this
 * in one context that the controllers share. load() then runs the start-up on that context, and
 * closing is put off until no wait, request or command is still running.
 */
#include "gui/window/MainWindow.h"

#include "core/link/EventLoopWaiter.h"
#include "core/link/PortKeeper.h"
#include "core/link/PortLine.h"
#include "gui/alarms/AlarmPanels.h"
#include "gui/charts/CurveDisplay.h"
#include "gui/charts/LiveCurveDisplay.h"
#include "gui/device/DeviceConfig.h"
#include "gui/export/DataExport.h"
#include "gui/history/HistoryKeeper.h"
#include "gui/live/LiveReading.h"
#include "gui/records/RecordDownloads.h"
#include "gui/settings/ModuleSettings.h"
#include "gui/settings/PortKeeping.h"
#include "gui/settings/PortSettings.h"
#include "gui/settings/SiteLoggerChoice.h"
#include "gui/window/Startup.h"

#include "ui_frmMain.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QTimer>

namespace tq {

MainWindow::MainWindow(const MainWindowServices &services, QWidget *parent)
    : MainForm(parent), m_folder(services.folder)
{
    if (!services.waiter)
        m_ownWaiter = std::make_unique<EventLoopWaiter>();
    // The window's own port waits through whichever waiter is in use, so the waiter has to be
    // settled first.
    if (!services.line)
        m_ownLine = std::make_unique<PortLine>(services.folder,
                                               services.waiter ? *services.waiter : *m_ownWaiter);
    if (!services.messages)
        m_ownMessages = std::make_unique<DialogMessages>(this);
    m_line = services.line ? services.line : m_ownLine.get();
    m_waiter = services.waiter ? services.waiter : m_ownWaiter.get();
    m_messages = services.messages ? services.messages : m_ownMessages.get();

    m_gate = std::make_unique<CommandGate>(*m_waiter);
    m_link = std::make_unique<RequestCycle>(*m_line, *m_waiter, *this, *m_gate);
    // Requests go to the address in 设备地址 as it changes; the controllers
    // made below see the new address when the box tells them it changed.
    const auto takeStation = [this] {
        m_link->setStation(stationFromText(ui->txtStationID->text()));
    };
    // textChanged reports later edits only, so the text already in the box is taken by hand.
    takeStation();
    connect(ui->txtStationID, &QLineEdit::textChanged, this, takeStation);
    m_context = std::make_unique<AppContext>(
        AppContext{{*m_link, *m_gate, *m_line, m_folder, m_state}, *this, *m_messages});
    if (services.now)
        m_context->now = services.now;
    m_keeper = new PortKeeper(*m_line, *m_gate, this);
    m_context->keeper = m_keeper;

    // The cast gives null when a port was handed in, because m_ownLine is then empty.
    m_siteLoggers =
        new SiteLoggerChoice(*m_context, dynamic_cast<PortLine *>(m_ownLine.get()), this);
    m_portSettings = new PortSettings(*m_context, this);
    new PortKeeping(*m_context, *m_keeper, this);
    m_moduleSettings = new ModuleSettings(*m_context, this);
    // Made before the live reading, alarms, record downloads and live curves, which are all handed
    // it.
    m_history = new HistoryKeeper(*m_context, this);
    m_live = new LiveReading(*m_context, *m_history, this);
    m_alarms = new AlarmPanels(*m_context, *m_history, this);
    connect(m_live, &LiveReading::readDone, m_alarms, &AlarmPanels::addRead);
    m_device = new DeviceConfig(*m_context, this);
    m_records = new RecordDownloads(*m_context, *m_history, this);
    m_export = new DataExport(*m_context, this);
    m_curves = new CurveDisplay(*m_context, this);
    m_liveCurves = new LiveCurveDisplay(*m_context, *m_history, this);
}

// The unique_ptr members die before the base class deletes the child objects, so the keeper is
// deleted by hand while the port still exists.
MainWindow::~MainWindow()
{
    m_waiter->stop();
    // It holds a handler in the port, which may go before the window's
    // children do.
    m_context->keeper = nullptr;
    delete m_keeper;
}

bool MainWindow::load(QString *cause)
{
    return runStartup(*m_context, cause);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Every wait ends now and no new request starts. A handler still on the
    // stack below this event unwinds first; the window closes after it.
    m_waiter->stop();
    m_live->cycleTimer().stop();
    m_records->stepTimer().stop();
    m_keeper->stopWaiting();
    if (m_waiter->depth() > 0 || m_link->busy() || m_gate->held()) {
        event->ignore();
        // Tries again on the next pass of the event loop, and goes on doing so until the waits,
        // the request and the gate are all free.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // Reached only with nothing running, so no handler loses the port in mid-use.
    m_line->close();
    event->accept();
}

} // namespace tq
