#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace tq {

class CommandGate;
class SerialLine;

// The one owner of "the port should be open". When the device of the open
// port goes (a USB adapter unplugged, the far end of a pseudo-terminal
// closed), the port is closed at once and opened again by its name every
// two seconds; "COMn" goes through the port map afresh each time, so an
// adapter that comes back under another device path is found. Meanwhile the
// window and the command line ask whether the port is waited for, and are
// told when it went and when it came back.
//
// The same two-second timer checks the open port for a device that went
// without the system saying so. A try to open, and a check, run only when
// no request holds the port.
class PortKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryMs = 2000;

    PortKeeper(SerialLine &line, CommandGate &gate, QObject *parent = nullptr);
    ~PortKeeper() override;

    // The port's device is gone: the port is closed and waited for. Nothing
    // when it is waited for already, or the port is closed. A loss the port
    // reports itself is waited for even when the port closed itself on it.
    void lose(const QString &why);
    // One beat of the timer: opens the port again when it is waited for;
    // otherwise checks that the device of the open port is still there.
    void tick();
    // No more waiting: the operator closed the port or stopped, or the
    // program ends. The port stays closed.
    void stopWaiting();

    bool waiting() const { return m_waiting; }
    // The port told of a loss that is not handled yet: waiting() follows
    // once the event loop has its turn.
    bool lossReported() const { return m_reported.has_value(); }
    // The device the port was at when it went (empty when not known), and
    // the system's word for why.
    QString lostDevice() const { return m_lostDevice; }
    QString lostWhy() const { return m_lostWhy; }
    // The tries to open since the port went.
    int tries() const { return m_tries; }

signals:
    // The port's device went; the port is closed now.
    void wentAway();
    // The port is open again.
    void cameBack();
    // The waiting ended without the port (stopWaiting).
    void gaveUp();

private:
    struct Loss {
        QString device;
        QString why;
    };
    void tickNow();
    // The loss the port reported, once its notification has returned.
    void takeReport();
    void waitFor(const Loss &loss);

    SerialLine &m_line;
    CommandGate &m_gate;
    QTimer m_timer;
    bool m_waiting = false;
    int m_tries = 0;
    QString m_lostDevice;
    QString m_lostWhy;
    std::optional<Loss> m_reported; // told by the port, not yet handled
};

} // namespace tq
