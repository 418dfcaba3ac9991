#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tq::site {

inline const QString kLoggersFile = QStringLiteral("loggers.set");

// One logger of a site: its name in the history, the port it is reached on
// ("COM1", a device path, "tcp://host:port") and its device address.
struct SiteLogger {
    QString name;
    QString port;
    int address = 1;

    bool operator==(const SiteLogger &) const = default;
};

// The site's loggers (loggers.set): one "name,port,address" a line; blank
// lines and lines whose first character is '#' are skipped. A name is used
// once, and so is a port with an address.
class LoggerSet
{
public:
    const QList<SiteLogger> &loggers() const { return m_loggers; }

    // The loggers in a file's bytes. Nothing, with *cause naming fileName,
    // the line number and what is wrong, when a line is not understood.
    static std::optional<LoggerSet> fromBytes(const QByteArray &bytes, const QString &fileName,
                                              QString *cause);
    static std::optional<LoggerSet> readFile(const QString &path, QString *cause);

private:
    QList<SiteLogger> m_loggers;
};

} // namespace tq::site
