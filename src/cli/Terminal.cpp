/*
 * Writes whole lines to the standard streams, flushed at once, and keeps one progress line on the
 * standard error that is redrawn in place and erased when its object goes.
 */
#include "cli/Terminal.h"

#include <cstdio>
#include <unistd.h>

namespace tq::cli::terminal {

namespace {
void writeLine(FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

void printLine(const QString &line)
{
    writeLine(stdout, line);
}

void errorLine(const QString &line)
{
    writeLine(stderr, line);
}

Progress::Progress() : m_shown(isatty(STDERR_FILENO) == 1) {}

Progress::~Progress()
{
    clear();
}

void Progress::show(const QString &text)
{
    // Without a terminal m_onScreen never becomes true, so clear writes nothing either.
    if (!m_shown)
        return;
    // Back to the start of the line, the text, the rest of the line erased.
    const QByteArray bytes = "\r" + text.toUtf8() + "\x1b[K";
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    m_onScreen = true;
}

void Progress::clear()
{
    if (!m_onScreen)
        return;
    // Erases the line without a line break, so the next output starts where the counter stood.
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    m_onScreen = false;
}

} // namespace tq::cli::terminal
