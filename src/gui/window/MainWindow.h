#pragma once

#include "core/link/CommandGate.h"
#include "core/link/RequestCycle.h"
#include "core/settings/ProgramFolder.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "gui/window/AppContext.h"

#include <memory>

namespace tq {

class LiveReading;
class DeviceConfig;
class RecordDownloads;
class DataExport;
class CurveDisplay;
class LiveCurveDisplay;
class PortSettings;
class SiteLoggerChoice;
class PortKeeper;
class ModuleSettings;
class HistoryKeeper;
class AlarmPanels;

// What the main window is built on. Left empty, the program's own port,
// wait and message boxes are used; tests hand in fakes.
struct MainWindowServices {
    QString folder;
    SerialLine *line = nullptr;
    Waiter *waiter = nullptr;
    Messages *messages = nullptr;
    std::function<QDateTime()> now;
};

// frmMain: the form, the request cycle and the command handlers of every
// subsystem, wired to the form's buttons and timers.
class MainWindow : public MainForm
{
    Q_OBJECT
public:
    explicit MainWindow(const MainWindowServices &services = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up of the window (settings, baud list, port). False, with
    // the cause (file, field, reason), when a step failed.
    bool load(QString *cause);

    AppContext &context() { return *m_context; }
    ProgramState &state() { return m_state; }
    RequestCycle &link() { return *m_link; }
    CommandGate &gate() { return *m_gate; }

    LiveReading &live() { return *m_live; }
    DeviceConfig &device() { return *m_device; }
    RecordDownloads &records() { return *m_records; }
    DataExport &dataExport() { return *m_export; }
    CurveDisplay &curves() { return *m_curves; }
    LiveCurveDisplay &liveCurves() { return *m_liveCurves; }
    PortSettings &portSettings() { return *m_portSettings; }
    SiteLoggerChoice &siteLoggers() { return *m_siteLoggers; }
    ModuleSettings &moduleSettings() { return *m_moduleSettings; }
    HistoryKeeper &history() { return *m_history; }
    PortKeeper &keeper() { return *m_keeper; }
    AlarmPanels &alarms() { return *m_alarms; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ProgramFolder m_folder;
    ProgramState m_state;
    std::unique_ptr<Waiter> m_ownWaiter; // before the line, which waits on it
    std::unique_ptr<SerialLine> m_ownLine;
    std::unique_ptr<DialogMessages> m_ownMessages;
    SerialLine *m_line;
    Waiter *m_waiter;
    Messages *m_messages;
    std::unique_ptr<CommandGate> m_gate;
    std::unique_ptr<RequestCycle> m_link;
    std::unique_ptr<AppContext> m_context;

    LiveReading *m_live = nullptr;
    DeviceConfig *m_device = nullptr;
    RecordDownloads *m_records = nullptr;
    DataExport *m_export = nullptr;
    CurveDisplay *m_curves = nullptr;
    LiveCurveDisplay *m_liveCurves = nullptr;
    PortSettings *m_portSettings = nullptr;
    SiteLoggerChoice *m_siteLoggers = nullptr;
    ModuleSettings *m_moduleSettings = nullptr;
    HistoryKeeper *m_history = nullptr;
    PortKeeper *m_keeper = nullptr;
    AlarmPanels *m_alarms = nullptr;
};

} // namespace tq
