#pragma once

#include <QDir>
#include <QString>

namespace tq {

// The folder the program keeps its settings, accounts and downloads in.
class ProgramFolder
{
public:
    explicit ProgramFolder(QString path = {}) : m_path(std::move(path)) {}
    QString path() const { return m_path; }
    QString file(const QString &name) const { return QDir(m_path).filePath(name); }

private:
    QString m_path;
};

} // namespace tq
