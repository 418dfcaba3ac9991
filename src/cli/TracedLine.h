#pragma once

#include "core/link/SerialLine.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

namespace tq::cli {

// Where --trace writes: one line per frame with the time to the
// millisecond, the direction, the bytes in hex and whether the CRC is good:
//
//     2024-05-01 12:00:00.120 TX 02 03 00 1C 00 04 85 FC crc=ok
//     2024-05-01 12:00:00.321 RX 02 03 08 44 24 30 08 05 07 20 15 8D 2A crc=ok
class FrameTrace
{
public:
    // "-" is the standard error, so that data on the standard output stays
    // clean; any other name is a file, created or emptied. Nothing, with
    // *error, when the file cannot be opened.
    static std::unique_ptr<FrameTrace> open(const QString &name, QString *error);

    void frame(const QDateTime &at, const char *direction, const QByteArray &bytes);
    // Why a line could not be written, once one could not.
    QString error() const { return m_error; }

private:
    FrameTrace() = default;
    QFile m_file;
    QString m_name;
    QString m_error;
};

// The port with every frame that goes out and comes in written to a trace.
// Bytes come in pieces; they are gathered into one received frame until it
// is complete (its CRC fits) or the program moves on (sends, or drops the
// input). Gathered bytes that hold a late answer and the answer after it are
// shown as the two frames they are.
class TracedLine final : public SerialLine
{
public:
    TracedLine(
        SerialLine &inner, FrameTrace *trace,
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });
    ~TracedLine() override;

    bool setCommPort(int n) override { return m_inner.setCommPort(n); }
    int commPort() const override { return m_inner.commPort(); }
    bool setSettings(const QString &settings) override { return m_inner.setSettings(settings); }
    QString settings() const override { return m_inner.settings(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    bool open() override { return m_inner.open(); }
    void close() override;
    QString errorString() const override { return m_inner.errorString(); }
    void discardInput() override;
    void discardOutput() override { m_inner.discardOutput(); }
    bool hasWire() const override { return m_inner.hasWire(); }
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    void setArrivalHandler(std::function<void()> handler) override
    {
        m_inner.setArrivalHandler(std::move(handler));
    }
    qint64 replyMarginMs() const override { return m_inner.replyMarginMs(); }
    QString deviceInUse() const override { return m_inner.deviceInUse(); }
    void setLossHandler(std::function<void(const QString &why)> handler) override
    {
        m_inner.setLossHandler(std::move(handler));
    }
    bool deviceGone(QString *why) override { return m_inner.deviceGone(why); }

    // Writes what was gathered of a received frame.
    void flush();

private:
    SerialLine &m_inner;
    FrameTrace *m_trace;
    std::function<QDateTime()> m_now;
    QByteArray m_received;
    QDateTime m_receivedAt;
};

} // namespace tq::cli
