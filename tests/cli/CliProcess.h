#pragma once

#include "FileBytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// A program folder for tq8860m-cli (COM1 at 9600, address 2, the account
// demo / demo1234 in login.set and in a password file only its owner reads)
// and the command line run in it, as a script runs it.
class CliFolder
{
public:
    explicit CliFolder(const QByteArray &moduleSettings = "1,2,10,1")
    {
        put(QStringLiteral("comm.set"), "1,9600\r\n");
        put(QStringLiteral("ModSet.set"), moduleSettings + "\r\n");
        // A clear password typed into login.set by hand is accepted too; it
        // keeps the tests free of the hashing's cost.
        put(QStringLiteral("login.set"), "\"demo\",\"demo1234\"\r\n",
            QFile::ReadOwner | QFile::WriteOwner);
        put(QStringLiteral("password"), "demo1234\n", QFile::ReadOwner | QFile::WriteOwner);
    }

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    // The test fails if the file cannot be written.
    void put(const QString &name, const QByteArray &bytes,
             QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner |
                                              QFile::ReadGroup | QFile::ReadOther)
    {
        QVERIFY(writeFileBytes(file(name), bytes, permissions));
    }
    QByteArray read(const QString &name) const { return fileBytes(file(name)); }

    // Runs in the child before the command line starts (limits, capabilities).
    std::function<void()> childSetup;

    struct Run {
        int exitCode = -1;
        bool finished = false;
        QString out;
        QString err;
        QStringList tx; // frames sent, as the trace shows them, without their CRC
        QStringList trace;
    };

    // The command line with --folder, and unless account is false the user
    // and the password file, and a trace.
    Run run(QStringList args, bool account = true, int timeoutMs = 60000) const
    {
        args << QStringLiteral("--folder") << path() << QStringLiteral("--trace")
             << file(QStringLiteral("trace.txt"));
        if (account)
            args << QStringLiteral("--user") << QStringLiteral("demo")
                 << QStringLiteral("--password-file") << file(QStringLiteral("password"));
        QFile::remove(file(QStringLiteral("trace.txt")));
        QProcess p;
        if (childSetup)
            p.setChildProcessModifier(childSetup);
        p.start(qEnvironmentVariable("TQ_CLI"), args);
        Run r;
        r.finished = p.waitForFinished(timeoutMs);
        if (!r.finished)
            p.kill(), p.waitForFinished(2000);
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        const QString trace = QString::fromUtf8(read(QStringLiteral("trace.txt")));
        r.trace = trace.split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : std::as_const(r.trace)) {
            // "2024-05-01 12:00:00.120 TX 02 03 00 1C 00 04 85 FC crc=ok"
            const QStringList parts = line.split(u' ');
            if (parts.value(2) != QLatin1String("TX"))
                continue;
            r.tx.append(parts.mid(3, parts.size() - 6).join(u' '));
        }
        return r;
    }

private:
    QTemporaryDir m_dir;
};
