#pragma once

#include <QString>
#include <QStringList>

namespace tq {

// Which folder the program keeps its settings, accounts and downloads in, and
// why: the folder given on the command line; else the executable's own folder
// when it holds the settings and can be written (a portable copy); else the
// user's data folder, which an installed program uses.
struct ProgramFolderChoice {
    enum class Kind { Given, Portable, UserData };

    QString path;
    Kind kind = Kind::UserData;
    QString why; // one line for --help

    // The places the choice is made from.
    struct Places {
        QString given;         // --folder DIR; empty when not given
        QString executableDir; // the executable's folder
        QString userDataDir;   // the user's writable data folder for the program
    };

    // Decides without touching the disk beyond looking, so --help can tell.
    static ProgramFolderChoice choose(const Places &places);

    // Makes the chosen folder ready: a given folder must exist; the user's
    // data folder is created when missing, and each default settings file it
    // lacks is copied in from the first of defaultsDirs that holds it. False,
    // with the folder and the reason in *error, when the folder cannot be used.
    bool prepare(const QStringList &defaultsDirs, QString *error) const;

    // Where an installation keeps the default settings: share/tq8860m beside
    // the executable's bin folder, then the system's data folders.
    static QStringList defaultsDirs(const QString &executableDir);
};

} // namespace tq
