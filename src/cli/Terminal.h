#pragma once

#include <QString>

// The standard streams as the command line uses them: data on the standard
// output, causes and progress on the standard error.
namespace tq::cli::terminal {

// One line of data, in UTF-8, written at once (a script may read it while
// the command still runs).
void printLine(const QString &line);
// One line on the standard error, in UTF-8.
void errorLine(const QString &line);

// Progress goes to the standard error only when it is a terminal: a cron
// job's mail and a script's log hold no counters.
class Progress
{
public:
    Progress();
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    bool shown() const { return m_shown; }
    // Replaces the progress line.
    void show(const QString &text);
    // Takes the progress line away again.
    void clear();

private:
    bool m_shown;
    bool m_onScreen = false;
};

} // namespace tq::cli::terminal
