#pragma once

#include "core/link/SerialLine.h"
#include "core/link/Waiter.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <functional>
#include <optional>

// A logger on a virtual line. It answers like the device: at its own
// address and at 250, holding registers (function 3, 6, 16), coils (5) and
// the record memory read with function 4 at a byte offset. A reply arrives
// replyDelayMs after the request on the waiter's clock, so a command sees it
// only if its wait is long enough. Faults are scriptable per request.
class FakeLogger final : public tq::SerialLine
{
public:
    enum class Fault { None, Silent, Late, Truncate, CorruptCrc, Exception };

    struct Sent {
        QByteArray bytes;
        qint64 at;
    };

    explicit FakeLogger(const tq::Waiter &clock);

    // SerialLine
    bool setCommPort(int n) override;
    int commPort() const override { return m_commPort; }
    bool setSettings(const QString &settings) override;
    QString settings() const override { return m_settings; }
    bool isOpen() const override { return m_open; }
    bool open() override;
    void close() override { m_open = false; }
    QString errorString() const override { return m_error; }
    void discardInput() override;
    void discardOutput() override {}
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    QString deviceInUse() const override { return m_open ? m_openedAt : QString(); }
    void setLossHandler(std::function<void(const QString &why)> handler) override
    {
        m_loss = std::move(handler);
    }
    bool deviceGone(QString *why) override;

    // The adapter pulled out: the open port's device goes (the loss handler
    // is told unless quietly), nothing answers, and the port does not open
    // until the adapter is plugged in again, perhaps at another device. A
    // port that closesOnLoss closes itself right after telling, as the
    // program's serial and TCP ports do.
    void unplug(bool quietly = false);
    void plugIn(const QString &at = {});
    bool plugged() const { return m_plugged; }
    QString device = QStringLiteral("/dev/ttyUSB0"); // where the port opens
    int opens = 0;                                   // tries to open, failed ones too
    bool closesOnLoss = false;

    // Test controls
    quint8 address = 2;
    qint64 replyDelayMs = 30;
    int replyPieces = 1;    // a reply arrives in this many pieces...
    qint64 pieceGapMs = 10; // ...this far apart
    int pieceBytes = 0;     // when above 0, pieces of this many bytes instead
    // One transmitter, as on the real line: a reply starts only once the one
    // before has ended, so a late reply holds back the answers after it.
    bool oneAtATime = false;
    qint64 lateDelayMs = 250;  // for Fault::Late
    int truncateTo = 4;        // for Fault::Truncate
    quint8 exceptionCode = 2;  // for Fault::Exception
    Fault fault = Fault::None; // for every request...
    QList<Fault> script;       // ...unless a scripted fault is queued (one per request)
    bool failOpen = false;     // open() fails, with openError as the reason
    QString openError = QStringLiteral("Permission denied");
    QList<int> openablePorts; // when not empty, only these COM numbers open

    QMap<quint16, quint16> holding;
    QMap<quint16, bool> coils;
    QByteArray memory; // the record memory, 0xFF where nothing is stored

    // Replaces the model: returns the reply for a request (nullopt = silence).
    std::function<std::optional<QByteArray>(const QByteArray &request)> responder;

    QList<Sent> sent; // every frame written, with its time
    QList<QByteArray> frames() const;

    // Bytes that arrive on the line at the given time, unasked.
    void inject(const QByteArray &bytes, qint64 at);
    // When the next bytes after now arrive, if any are on their way.
    std::optional<qint64> nextArrivalAfter(qint64 now) const;

    // Stores a 28-byte record at byte offset (n - 1) * 28.
    void storeRecord(int n, const QByteArray &record);
    static QByteArray makeRecord(const QByteArray &bcdTime, const QList<quint16> &values);

    // Standard replies, CRC included.
    static QByteArray readReply(quint8 device, quint8 function, const QByteArray &data);
    static QByteArray withCrc(QByteArray bytes);

private:
    std::optional<QByteArray> model(const QByteArray &request);

    const tq::Waiter &m_clock;
    bool m_open = false;
    int m_commPort = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    QString m_error;
    QList<Sent> m_inFlight;
    qint64 m_sendingUntil = 0; // the last piece of the last reply
    std::function<void(const QString &)> m_loss;
    bool m_plugged = true;
    QString m_openedAt;
};
