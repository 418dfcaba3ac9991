/*
 * Points file descriptor 2 at a temporary file and puts the old target back at the end of the
 * scope.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// What the program writes to its standard error stream while this lives.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        m_file.open();
        // Text buffered earlier still goes to the old target.
        std::fflush(stderr);
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    ~StandardErrorCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
    }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    QByteArray text()
    {
        std::fflush(stderr);
        // A second handle reads from the start without moving the offset that descriptor 2 writes
        // at.
        QFile f(m_file.fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
