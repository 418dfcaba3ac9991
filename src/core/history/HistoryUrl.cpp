/*
 * Turns an address text into a checked SQLite path or PostgreSQL server and database, and back
 * into text for messages. parse() settles the engine by the scheme: PostgreSQL addresses are taken
 * apart by QUrl, and what is left after the refusals is a path that ends in sqliteFile(). A
 * refusal goes through refuse(), so a caller gets either a complete address or the reason there is
 * none.
 */
#include "core/history/HistoryUrl.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace tq::history {

namespace {
std::optional<HistoryUrl> refuse(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return std::nullopt;
}
} // namespace

std::optional<HistoryUrl> HistoryUrl::parse(const QString &text, const QString &folder,
                                            QString *why)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return refuse(why, QStringLiteral("地址为空"));
    // A carriage return or tab inside a line is a slip of an editor, and no
    // file or server of the history has one in its name.
    for (QChar c : t) {
        // Trimming came first, so a line end at either edge is dropped, while a tab inside the
        // text is refused and named U+0009.
        if (c.category() == QChar::Other_Control)
            return refuse(why, QStringLiteral("地址中有控制字符（U+%1）")
                                   .arg(c.unicode(), 4, 16, QChar(u'0'))
                                   .toUpper());
    }

    // A scheme needs at least two characters before the colon, so the drive letter of
    // C:\data\h.sqlite is not taken for one and the text stays a path.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const auto m = scheme.match(t);
    const QString name = m.hasMatch() ? m.captured(1).toLower() : QString();
    if (name == u"postgresql" || name == u"postgres") {
        const QUrl url(t, QUrl::StrictMode);
        // QUrl also accepts postgresql:name, which has no server part; the two slashes are
        // therefore checked separately.
        if (!url.isValid() || !t.mid(m.capturedLength()).startsWith(u"//"))
            return refuse(why, QStringLiteral("不是有效的 PostgreSQL 地址，应为 "
                                              "postgresql://用户@主机:端口/数据库"));
        // Only the part before the last @ is searched for a colon: user:@host is refused although
        // its password is empty, while the colon in host:5432 does not count.
        if (!url.password().isEmpty() || url.authority().section(u'@', 0, -2).contains(u':'))
            return refuse(why, QStringLiteral("地址中不得含有密码：密码请写在 ~/.pgpass "
                                              "（或 PGPASSFILE 指定的文件）中，由 PostgreSQL "
                                              "客户端库自己读取"));
        if (url.hasQuery() || url.hasFragment())
            return refuse(why, QStringLiteral("地址中不能有“?”或“#”之后的部分"));
        HistoryUrl u;
        u.m_engine = Engine::Postgresql;
        u.m_host = url.host();
        u.m_user = url.userName();
        u.m_port = url.port(kDefaultPostgresqlPort);
        // The path /history gives the name history; a further slash, as in /a/b, is refused below.
        u.m_database = url.path().mid(1);
        if (u.m_host.isEmpty())
            return refuse(why, QStringLiteral("地址中缺少服务器名"));
        if (u.m_database.isEmpty() || u.m_database.contains(u'/'))
            return refuse(why, QStringLiteral("地址中缺少数据库名（…/数据库）"));
        return u;
    }
    QString path = t;
    if (name == u"sqlite") {
        path = t.mid(m.capturedLength());
    } else if (t.contains(QStringLiteral("://"))) {
        return refuse(why, QStringLiteral("不支持的数据库类型“%1”：只能是 SQLite 文件或 "
                                          "postgresql://")
                               .arg(m.hasMatch() ? m.captured(1) : t));
    }
    if (path.isEmpty())
        return refuse(why, QStringLiteral("地址中缺少文件名"));
    return sqliteFile(QDir(folder).absoluteFilePath(path));
}

HistoryUrl HistoryUrl::sqliteFile(const QString &path)
{
    HistoryUrl u;
    u.m_engine = Engine::Sqlite;
    // An absolute path passes through unchanged but for the removal of "." and ".." parts; a
    // relative one is taken from the process's current directory.
    u.m_path = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return u;
}

HistoryUrl HistoryUrl::defaultIn(const QString &folder)
{
    return sqliteFile(QDir(folder).filePath(kDefaultFileName));
}

QString HistoryUrl::display() const
{
    if (m_engine == Engine::Sqlite)
        return QDir::toNativeSeparators(m_path);
    QString text = QStringLiteral("postgresql://");
    if (!m_user.isEmpty())
        text += m_user + u'@';
    // An IPv6 host needs its brackets back, or its colons would run into the port: ::1 is shown as
    // [::1]:5432.
    text += m_host.contains(u':') ? u'[' + m_host + u']' : m_host;
    text += u':' + QString::number(m_port) + u'/' + m_database;
    return text;
}

} // namespace tq::history
