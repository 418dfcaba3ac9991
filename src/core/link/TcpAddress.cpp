/*
 * Turns the typed text of a network port into host, port and reply margin, and back into text.
 * parse() leaves through refuse() at the first check that fails, so the reason given is always
 * that of the earliest failure.
 */
#include "core/link/TcpAddress.h"

#include <QUrl>
#include <QUrlQuery>

namespace tq {

namespace {
std::optional<TcpAddress> refuse(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return std::nullopt;
}
} // namespace

bool TcpAddress::isTcp(const QString &text)
{
    return text.trimmed().startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive);
}

std::optional<TcpAddress> TcpAddress::parse(const QString &text, QString *why)
{
    const QString t = text.trimmed();
    if (!isTcp(t))
        return refuse(why, QStringLiteral("不是 tcp:// 地址"));
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid())
        return refuse(why, QStringLiteral("地址格式不对（应为 tcp://主机:端口）"));
    if (url.host().isEmpty())
        return refuse(why, QStringLiteral("缺少主机名或 IP 地址"));
    if (url.port() < 0)
        return refuse(why, QStringLiteral("缺少端口号（应为 tcp://主机:端口）"));
    if (url.port() < 1 || url.port() > 65535)
        return refuse(why, QStringLiteral("端口号 %1 不在 1 到 65535 之间").arg(url.port()));
    if (!url.userInfo().isEmpty() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return refuse(why, QStringLiteral("主机和端口之后只能有 ?margin=毫秒数"));

    TcpAddress a;
    a.host = url.host();
    a.port = quint16(url.port());
    const QUrlQuery query(url);
    // Without a query the default margin stays. A repeated margin overwrites the earlier one:
    // "?margin=5&margin=9" gives 9.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key != QLatin1String("margin"))
            return refuse(why, QStringLiteral("不认识的参数“%1”（只有 margin）").arg(key));
        bool ok = false;
        const qint64 ms = value.toLongLong(&ok);
        if (!ok || ms < 0 || ms > kMaxMarginMs)
            return refuse(why, QStringLiteral("margin 应为 0 到 %1 的毫秒数，而不是“%2”")
                                   .arg(kMaxMarginMs)
                                   .arg(value));
        a.marginMs = ms;
    }
    return a;
}

QString TcpAddress::text() const
{
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return QStringLiteral("tcp://%1:%2").arg(shownHost).arg(port);
}

} // namespace tq
