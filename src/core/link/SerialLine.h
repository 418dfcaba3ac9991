#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace tq {

// What the program needs of its serial port. The program holds one line for
// the whole run; tests hand in a fake.
class SerialLine
{
public:
    virtual ~SerialLine() = default;

    // Selects the port "COMn". Refused (false) for n below 1.
    virtual bool setCommPort(int n) = 0;
    virtual int commPort() const = 0;

    // Line settings such as "9600,N,8,1"; refused (false) when unusable.
    // Accepted whether the port is open or closed.
    virtual bool setSettings(const QString &settings) = 0;
    virtual QString settings() const = 0;

    virtual bool isOpen() const = 0;
    // Opens the selected port; on failure errorString() tells why.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual QString errorString() const = 0;

    // Drops every byte waiting to be read, or not yet sent.
    virtual void discardInput() = 0;
    virtual void discardOutput() = 0;

    // Queues the bytes for sending and returns at once.
    virtual void write(const QByteArray &bytes) = 0;
    // Every byte received and not yet taken, in arrival order.
    virtual QByteArray readAll() = 0;
    // The bytes the port has already taken in from the system, without
    // asking the system for more: after an arrival was told, all there is,
    // and one call into the system fewer than readAll(). A line that keeps
    // no such bytes of its own reads all.
    virtual QByteArray readArrived() { return readAll(); }
    // Whether bytes take their time on a wire here. A pseudo-terminal has
    // none: a reply can follow its request at once.
    virtual bool hasWire() const { return true; }
    // Called whenever bytes arrive, until replaced; an empty handler calls
    // nothing. A line that cannot tell leaves the waiting to the clock.
    virtual void setArrivalHandler(std::function<void()> handler) { (void)handler; }
    // What the way to the logger adds to its reply time, on top of the
    // wire: a network between the program and the line.
    virtual qint64 replyMarginMs() const { return 0; }

    // The device the open port is at ("/dev/ttyUSB0"); empty when not known.
    virtual QString deviceInUse() const { return {}; }
    // Called when the device of the open port goes from under it (an adapter
    // unplugged, a connection dropped), while deviceInUse() still names it.
    // The port may close itself right after the call, or read open but be of
    // no more use. why is the system's word for it. An empty handler calls
    // nothing.
    virtual void setLossHandler(std::function<void(const QString &why)> handler) { (void)handler; }
    // Whether the device of the open port has gone (hung up, or its path no
    // longer there), for a loss the system did not report; *why tells how.
    // A line that cannot tell says no.
    virtual bool deviceGone(QString *why)
    {
        (void)why;
        return false;
    }
};

} // namespace tq
