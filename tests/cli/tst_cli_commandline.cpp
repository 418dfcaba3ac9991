// The command line read against the table of commands, without running
// anything: which command (and subcommand) the words pick, and the usage
// errors, word for word.
#include "cli/CommandLine.h"

#include <QTest>

using namespace tq::cli;

class TestCliCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installParserTexts(); }

    void words_data();
    void words();
    void everyOptionReachesTheParser();
    void everyCommandRunsSomething();
};

void TestCliCommandLine::words_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");      // empty when the line is good
    QTest::addColumn<QString>("command");    // what a good line runs
    QTest::addColumn<QString>("subcommand"); // and with which word

    const QString seeHistory = QStringLiteral("（见 tq8860m-cli history --help）");
    const QString historyWords = QStringLiteral("：list、export、import、verify、check 或 backup");

    QTest::newRow("a command") << QStringList{"info"} << QString() << "info" << QString();
    QTest::newRow("common options before it")
        << QStringList{"--user", "history", "--port", "COM1", "info", "--format", "csv"}
        << QString() << "info" << QString();
    QTest::newRow("no command") << QStringList{"--port", "COM1"}
                                << QStringLiteral("没有给出命令（见 tq8860m-cli --help）")
                                << QString() << QString();
    QTest::newRow("an unknown command")
        << QStringList{"frob"} << QStringLiteral("没有命令“frob”（见 tq8860m-cli --help）")
        << QString() << QString();
    QTest::newRow("another command's option")
        << QStringList{"info", "--out", "a.csv"}
        << QStringLiteral("未知的选项“out”（见 tq8860m-cli info --help）") << QString()
        << QString();
    QTest::newRow("a word for a command that takes none")
        << QStringList{"clock", "now"}
        << QStringLiteral("多余的参数“now”（见 tq8860m-cli clock --help）") << QString()
        << QString();

    // RAW may be left out: --logger can stand for it, and the command says
    // what is missing after its own options.
    QTest::newRow("RAW") << QStringList{"export", "page.txt"} << QString() << "export" << QString();
    QTest::newRow("no RAW") << QStringList{"stats"} << QString() << "stats" << QString();
    QTest::newRow("a word after RAW")
        << QStringList{"report", "page.txt", "more.txt"}
        << QStringLiteral("多余的参数“more.txt”（见 tq8860m-cli report --help）") << QString()
        << QString();

    QTest::newRow("a subcommand") << QStringList{"history", "list"} << QString() << "history"
                                  << "list";
    QTest::newRow("a subcommand with its file")
        << QStringList{"history", "backup", "copy.sqlite"} << QString() << "history"
        << "backup";
    QTest::newRow("no subcommand")
        << QStringList{"history"}
        << QStringLiteral("history 需要子命令") + historyWords + seeHistory << QString()
        << QString();
    QTest::newRow("an unknown subcommand")
        << QStringList{"history", "purge"}
        << QStringLiteral("history 没有子命令“purge”") + historyWords + seeHistory << QString()
        << QString();
    // More words than any subcommand takes are named before the subcommand.
    QTest::newRow("an unknown subcommand with too many words")
        << QStringList{"history", "purge", "a", "b"} << QStringLiteral("多余的参数“b”") + seeHistory
        << QString() << QString();
    QTest::newRow("a subcommand without its file")
        << QStringList{"history", "import", "--logger", "A"}
        << QStringLiteral("history import 需要文件名 FILE") << QString() << QString();
    QTest::newRow("an empty file name")
        << QStringList{"history", "backup", ""} << QStringLiteral("history backup 需要文件名 FILE")
        << QString() << QString();
    QTest::newRow("a word after the file")
        << QStringList{"history", "import", "page.txt", "more.txt"}
        << QStringLiteral("多余的参数“more.txt”") + seeHistory << QString() << QString();
    QTest::newRow("a word for a subcommand that takes none")
        << QStringList{"history", "verify", "now"} << QStringLiteral("多余的参数“now”") + seeHistory
        << QString() << QString();
}

void TestCliCommandLine::words()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QFETCH(QString, command);
    QFETCH(QString, subcommand);

    const Invocation inv = parseCommandLine(QStringList{"tq8860m-cli"} + args);
    QCOMPARE(inv.result.cause, error);
    QCOMPARE(inv.ended, !error.isEmpty());
    QCOMPARE(inv.result.status, error.isEmpty() ? int(kOk) : int(kUsage));
    if (!error.isEmpty())
        return;
    QVERIFY(inv.command);
    QCOMPARE(inv.command->name, command);
    QCOMPARE(inv.subcommand ? inv.subcommand->name : QString(), subcommand);
}

// Each option a command's entry lists is one the command line takes after
// that command, with its value.
void TestCliCommandLine::everyOptionReachesTheParser()
{
    for (const Command &c : commands()) {
        for (const QCommandLineOption &o : c.options) {
            QStringList args{"tq8860m-cli", c.name, QStringLiteral("--") + o.names().constFirst()};
            if (!o.valueName().isEmpty())
                args += QStringLiteral("1");
            if (!c.subcommands.isEmpty())
                args += c.subcommands.constFirst().name;
            const Invocation inv = parseCommandLine(args);
            QVERIFY2(!inv.ended, qPrintable(args.join(u' ') + u' ' + inv.result.cause));
            QVERIFY(inv.options->isSet(o.names().constFirst()));
        }
    }
}

// A command runs its handler, or one of its subcommands runs theirs; no two
// commands, and no two subcommands of one, share a name.
void TestCliCommandLine::everyCommandRunsSomething()
{
    QStringList names;
    for (const Command &c : commands()) {
        QVERIFY2(!names.contains(c.name), qPrintable(c.name));
        names += c.name;
        QVERIFY2(c.subcommands.isEmpty() == bool(c.run), qPrintable(c.name));
        QStringList subNames;
        for (const Subcommand &s : c.subcommands) {
            QVERIFY2(s.run, qPrintable(c.name + u' ' + s.name));
            QVERIFY2(!subNames.contains(s.name), qPrintable(s.name));
            subNames += s.name;
        }
    }
    QVERIFY(!names.contains(QStringLiteral("help")));
}

QTEST_GUILESS_MAIN(TestCliCommandLine)
#include "tst_cli_commandline.moc"
