#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tq {

// A port reached over the network: "tcp://HOST:PORT", a serial device server
// that passes the RTU frames through a TCP connection unchanged. An optional
// "?margin=MS" sets what the network may add to the logger's reply time.
struct TcpAddress {
    static constexpr qint64 kDefaultMarginMs = 300;
    static constexpr qint64 kMaxMarginMs = 60000;

    QString host;
    quint16 port = 0;
    qint64 marginMs = kDefaultMarginMs;

    // Whether text is meant as such an address (it starts with "tcp://"),
    // whether or not it is a good one.
    static bool isTcp(const QString &text);
    // The address in text; nothing, with *why, when it is not one.
    static std::optional<TcpAddress> parse(const QString &text, QString *why = nullptr);
    // "tcp://host:port" (an IPv6 host in brackets), without the margin.
    QString text() const;

    bool operator==(const TcpAddress &) const = default;
};

} // namespace tq
