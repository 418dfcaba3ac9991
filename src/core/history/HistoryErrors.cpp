/*
 * Turns a QSqlError into one line of Chinese for the operator. causeOf() picks the SQLite or the
 * PostgreSQL table of causes by the engine and puts the driver's own text in brackets behind the
 * cause found there. The other functions wrap such a cause in a sentence that names the database,
 * so callers run causeOf() first and hand its result on.
 */
#include "core/history/HistoryErrors.h"

namespace tq::history::errors {

namespace {
QString sqliteCause(int code)
{
    // Extended codes keep the primary one in the low byte: 778 (SQLITE_IOERR_WRITE) & 0xFF is 10,
    // the I/O error case.
    switch (code & 0xFF) { // the primary result code under an extended one
    case 5:                // SQLITE_BUSY
    case 6:                // SQLITE_LOCKED
        return QStringLiteral("数据库正被另一个程序锁定");
    case 8: // SQLITE_READONLY
        return QStringLiteral("数据库文件是只读的");
    case 10: // SQLITE_IOERR: a write the system refused (a file-size limit among others)
        return QStringLiteral("读写文件出错（磁盘已满、文件超出大小限制或磁盘故障）");
    case 11: // SQLITE_CORRUPT
        return QStringLiteral("数据库文件已损坏");
    case 13: // SQLITE_FULL
        return QStringLiteral("磁盘已满或文件超出大小限制");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("无法打开或创建该文件（文件夹不存在或没有权限）");
    case 26: // SQLITE_NOTADB
        return QStringLiteral("该文件不是数据库");
    default:
        return {};
    }
}

QString postgresqlCause(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    const QString text = error.databaseText() + error.driverText();
    // The texts are looked at besides the SQLSTATE because libpq gives none for a connection that
    // was never made. Login and missing database come before the connection case at the end, as
    // libpq's text for them can also hold "connection to server".
    if (state == u"28P01" || state == u"28000" || text.contains(u"password authentication") ||
        text.contains(u"no password supplied"))
        return QStringLiteral("服务器拒绝登录（用户名或密码不对；密码应写在 ~/.pgpass 中）");
    if (state == u"3D000" || (text.contains(u"database \"") && text.contains(u"does not exist")))
        return QStringLiteral("服务器上没有这个数据库");
    if (state == u"53100")
        return QStringLiteral("服务器的磁盘已满");
    if (state == u"25006")
        return QStringLiteral("数据库只允许读取");
    if (state == u"42501")
        return QStringLiteral("没有写入这个数据库的权限");
    if (state.startsWith(u"08") || state.startsWith(u"57P") ||
        text.contains(u"could not connect") || text.contains(u"connection to server") ||
        text.contains(u"server closed the connection"))
        return QStringLiteral("无法连接数据库服务器，或与它的连接已断开");
    return {};
}
} // namespace

QString causeOf(const QSqlError &error, HistoryUrl::Engine engine)
{
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.driverText().trimmed();
    // PostgreSQL texts can run over several lines (DETAIL, HINT); the first is kept so that the
    // message stays a single line.
    detail = detail.section(u'\n', 0, 0).trimmed();
    const QString cause = engine == HistoryUrl::Engine::Sqlite
                              ? sqliteCause(error.nativeErrorCode().toInt())
                              : postgresqlCause(error);
    // Without a known cause the driver's text stands alone, or a fixed phrase when that is empty
    // too, so the operator always gets some words.
    if (cause.isEmpty())
        return detail.isEmpty() ? QStringLiteral("未知错误") : detail;
    return detail.isEmpty() ? cause : QStringLiteral("%1（%2）").arg(cause, detail);
}

QString openFailed(const HistoryUrl &url, const QString &cause)
{
    return QStringLiteral("无法打开历史数据库 %1：%2").arg(url.display(), cause);
}

QString writeFailed(const HistoryUrl &url, const QString &cause)
{
    return QStringLiteral("历史数据库 %1 未能写入，本次数据没有存入历史：%2")
        .arg(url.display(), cause);
}

QString readFailed(const HistoryUrl &url, const QString &cause)
{
    return QStringLiteral("无法读取历史数据库 %1：%2").arg(url.display(), cause);
}

} // namespace tq::history::errors
