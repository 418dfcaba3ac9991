/*
 * Reads a list of loggers, one row of name, port and address each, into a LoggerSet. readFile()
 * hands the bytes and the bare file name to fromBytes(), which checks the rows in order and gives
 * up at the first bad one, so a set comes back only when the whole list is good. Two sets of what
 * earlier rows used, names and port-address pairs, are how a repeat is found.
 */
#include "core/site/LoggerSet.h"

#include "core/link/TcpAddress.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace tq::site {

namespace {

// The same port however its name is cased: COM1 and com1 are one line.
QString portKey(const QString &port)
{
    // Only COM names are folded to upper case; paths and TCP addresses are compared as written,
    // since case can matter in a path.
    return TcpAddress::isTcp(port) || port.startsWith(u'/') ? port : port.toUpper();
}

// why must not be null, as the last refusal writes to it unchecked. A device path is accepted by
// its leading slash alone, without looking whether it exists.
bool portUsable(const QString &port, QString *why)
{
    static const QRegularExpression com(QStringLiteral("^[Cc][Oo][Mm]([0-9]{1,3})$"));
    if (TcpAddress::isTcp(port))
        return TcpAddress::parse(port, why).has_value();
    if (port.startsWith(u'/'))
        return true;
    const auto m = com.match(port);
    // The pattern allows one to three digits and the number is tested afterwards, so COM0 and
    // COM256 match but are refused.
    if (m.hasMatch() && m.captured(1).toInt() >= 1 && m.captured(1).toInt() <= 255)
        return true;
    *why =
        QStringLiteral("端口“%1”应为 COMn（n 为 1 到 255）、设备路径或 tcp://主机:端口").arg(port);
    return false;
}

} // namespace

std::optional<LoggerSet> LoggerSet::fromBytes(const QByteArray &bytes, const QString &fileName,
                                              QString *cause)
{
    QByteArray data = bytes;
    // Left in place, the byte-order mark would become part of the first name or hide a leading
    // "#".
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    LoggerSet set;
    QSet<QString> names;
    QSet<QString> places;
    // Splitting at LF leaves the CR of a Windows line end on the row, which trimmed() removes.
    // Blank and comment rows keep their place in the list, so i + 1 is the line an editor shows.
    const QList<QByteArray> rows = data.split('\n');
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto bad = [&](const QString &detail) {
            if (cause)
                *cause = QStringLiteral("%1 第%2行：%3").arg(fileName).arg(i + 1).arg(detail);
            return std::nullopt;
        };
        const QString row = QString::fromUtf8(rows.at(i)).trimmed();
        if (row.isEmpty() || row.startsWith(u'#'))
            continue;
        const QStringList fields = row.split(u',');
        // Exactly three, so a name with a comma in it makes four fields and is refused.
        if (fields.size() != 3)
            return bad(QStringLiteral("应为 名称,端口,地址 三项，而不是“%1”").arg(row));
        SiteLogger logger{fields.at(0).trimmed(), fields.at(1).trimmed(), 0};
        if (logger.name.isEmpty())
            return bad(QStringLiteral("没有名称"));
        QString why;
        if (!portUsable(logger.port, &why))
            return bad(why);
        bool ok = false;
        const QString addressText = fields.at(2).trimmed();
        logger.address = addressText.toInt(&ok);
        // toInt() would read "+5" as 5, so the sign is refused separately; text that is no number
        // is caught by ok.
        if (!ok || addressText.startsWith(u'+') || logger.address < 1 || logger.address > 255)
            return bad(QStringLiteral("地址应为 1 到 255，而不是“%1”").arg(addressText));
        if (names.contains(logger.name))
            return bad(QStringLiteral("名称“%1”已在前面用过").arg(logger.name));
        // Rows with com1 and COM1 at address 5 both give "COM1#5" and clash, while the same
        // address on another port is allowed.
        const QString place = portKey(logger.port) + u'#' + QString::number(logger.address);
        if (places.contains(place))
            return bad(
                QStringLiteral("%1 上的地址 %2 已在前面用过").arg(logger.port).arg(logger.address));
        names.insert(logger.name);
        places.insert(place);
        set.m_loggers.append(logger);
    }
    // A file of blank and comment rows alone is an error, so a returned set holds at least one
    // logger.
    if (set.m_loggers.isEmpty()) {
        if (cause)
            *cause = QStringLiteral("%1 中没有记录仪").arg(fileName);
        return std::nullopt;
    }
    return set;
}

std::optional<LoggerSet> LoggerSet::readFile(const QString &path, QString *cause)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (cause)
            *cause = QStringLiteral("无法读取 %1：%2").arg(path, f.errorString());
        return std::nullopt;
    }
    return fromBytes(f.readAll(), QFileInfo(path).fileName(), cause);
}

} // namespace tq::site
