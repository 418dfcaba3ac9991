#pragma once

#include <csignal>
#include <sys/resource.h>

// A limit on the size of any file this process writes, while it lives: a
// write past it fails as on a full disk (SIGXFSZ is ignored meanwhile). The
// old limit and handler come back however the test leaves the scope.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return m_set; }

    // The same for good, in a child process before it starts its program
    // (QProcess::setChildProcessModifier); only calls safe after a fork.
    static void setInChild(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};
