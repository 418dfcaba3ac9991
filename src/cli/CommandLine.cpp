#include "cli/CommandLine.h"

#include <QCoreApplication>

#include <cstdio>

namespace tq::cli {

namespace {

QList<QCommandLineOption> commonOptions()
{
    return {
        {option::kPort,
         QStringLiteral("The serial port: \"COMn\" as the window names it (the ports.map of the "
                        "program folder applies), a device such as /dev/ttyUSB0, or a serial "
                        "device server as tcp://HOST:PORT (RTU over TCP). Default: the port in "
                        "comm.set."),
         QStringLiteral("COMn|DEVICE|tcp://HOST:PORT")},
        {option::kNetMargin,
         QStringLiteral("What the network may add to a reply's time on a tcp:// port, in ms, "
                        "0-60000. Default: the address's ?margin=MS, else 300."),
         QStringLiteral("MS")},
        {option::kBaud,
         QStringLiteral("Baud rate of the port, 8N1. Default: the rate in comm.set."),
         QStringLiteral("N")},
        {option::kAddress,
         QStringLiteral("Device address of the logger, 1-255. Default: the address in "
                        "ModSet.set."),
         QStringLiteral("N")},
        {option::kFolder,
         QStringLiteral("The program folder (settings, accounts, page.txt), chosen as the window "
                        "chooses it when not given."),
         QStringLiteral("DIR")},
        {option::kTrace,
         QStringLiteral("Writes every frame to FILE (\"-\": the standard error): the time to the "
                        "millisecond, TX or RX, the bytes in hex, crc=ok or crc=bad."),
         QStringLiteral("FILE|-")},
        {option::kUser,
         QStringLiteral("The account to log in with, as in the login window; every command that "
                        "talks to the logger needs it."),
         QStringLiteral("NAME")},
        {option::kPasswordFile,
         QStringLiteral("Reads the password from the first line of FILE, which only its owner may "
                        "read. Without it the password is asked for on the terminal, not "
                        "echoed."),
         QStringLiteral("FILE")},
    };
}

const QCommandLineOption kFormat(QStringLiteral("format"),
                                 QStringLiteral("text (for people, the default), csv (a header "
                                                "line, then one line per reading) or json (one "
                                                "object per line)."),
                                 QStringLiteral("text|csv|json"), QStringLiteral("text"));
const QCommandLineOption kValues(QStringLiteral("values"),
                                 QStringLiteral("Values per record, 0-10 (a record holds ten). "
                                                "Default: the third field of ModSet.set, as the "
                                                "window uses it."),
                                 QStringLiteral("N"));

QList<QCommandLineOption> limitOptions(const QString &more)
{
    const auto limit = [&more](const char *name, const QString &what) {
        return QCommandLineOption(QLatin1String(name), what + more, QStringLiteral("X"));
    };
    return {limit("t-low", QStringLiteral("Lower limit of the temperatures, in ℃.")),
            limit("t-high", QStringLiteral("Upper limit of the temperatures, in ℃.")),
            limit("rh-low", QStringLiteral("Lower limit of the humidities, in %RH.")),
            limit("rh-high", QStringLiteral("Upper limit of the humidities, in %RH."))};
}

const QCommandLineOption kLogger(QStringLiteral("logger"),
                                 QStringLiteral("The logger's name in the history. Default: the "
                                                "port as given and the address, \"COM1-2\"."),
                                 QStringLiteral("NAME"));

// The range and the source of the readings taken from the history.
QList<QCommandLineOption> rangeOptions()
{
    return {{QStringLiteral("from"),
             QStringLiteral("The first time, \"YYYY-MM-DD[ HH:MM[:SS]]\" in the logger's local "
                            "time. Default: the first reading."),
             QStringLiteral("T")},
            {QStringLiteral("to"),
             QStringLiteral("The last time, as --from; a date alone takes in the whole day, a "
                            "time without seconds the whole minute. Default: the last reading."),
             QStringLiteral("T")},
            {QStringLiteral("source"),
             QStringLiteral("memory (downloaded records), live (live readings) or all (the "
                            "default)."),
             QStringLiteral("memory|live|all")}};
}

QList<QCommandLineOption> optionsOf(const QString &command)
{
    if (command == QLatin1String("info"))
        return {kFormat};
    if (command == QLatin1String("live"))
        return {{QStringLiteral("every"),
                 QStringLiteral("Reads again every MS milliseconds; without --count until "
                                "interrupted (Ctrl-C)."),
                 QStringLiteral("MS")},
                {QStringLiteral("count"),
                 QStringLiteral("Takes N readings (one second apart without --every)."),
                 QStringLiteral("N")},
                {QStringLiteral("values"),
                 QStringLiteral("Registers to read from the first, one value each. Default: the "
                                "third field of ModSet.set, as the window reads them."),
                 QStringLiteral("N")},
                {QStringLiteral("reconnect-wait"),
                 QStringLiteral("How long to wait for a port whose device went (unplugged), "
                                "in seconds, before giving up with exit status 3. Default: 30 "
                                "with --count, else for as long as the command runs."),
                 QStringLiteral("S")},
                kFormat,
                kLogger};
    if (command == QLatin1String("clock"))
        return {{QStringLiteral("set"),
                 QStringLiteral("Writes the clock, then reads it back: \"now\" (the computer's "
                                "time when the logger takes it) or \"YYYY-MM-DD HH:MM:SS\"."),
                 QStringLiteral("now|TIME")}};
    if (command == QLatin1String("interval"))
        return {{QStringLiteral("set"),
                 QStringLiteral("Writes the recording interval, 0-65535 seconds, then reads it "
                                "back."),
                 QStringLiteral("SECONDS")}};
    if (command == QLatin1String("download"))
        return {{QStringLiteral("all"),
                 QStringLiteral("Reads all 327 pages of the record memory, not only the pages "
                                "that hold records.")},
                {QStringLiteral("out"),
                 QStringLiteral("The output: .xls (the workbook of the window's export), .csv "
                                "(UTF-8, a header line) or .json, chosen by the name's ending."),
                 QStringLiteral("FILE")},
                {QStringLiteral("raw"), QStringLiteral("Also keeps the raw data text in FILE."),
                 QStringLiteral("FILE")},
                kValues,
                kLogger};
    if (command == QLatin1String("export"))
        return {{QStringLiteral("out"),
                 QStringLiteral("The output: .xls, .csv or .json, chosen by the name's ending."),
                 QStringLiteral("FILE")},
                kValues};
    if (command == QLatin1String("stats"))
        return QList<QCommandLineOption>{kValues,
                                         kFormat,
                                         {QStringLiteral("logger"),
                                          QStringLiteral("Takes the readings of this logger from "
                                                         "the history, in place of RAW."),
                                          QStringLiteral("NAME")}} +
               limitOptions({}) + rangeOptions();
    if (command == QLatin1String("report"))
        return QList<QCommandLineOption>{
                   {QStringLiteral("out"),
                    QStringLiteral("The report, a new .pdf file: an existing file is never "
                                   "replaced."),
                    QStringLiteral("FILE")},
                   {QStringLiteral("logger"),
                    QStringLiteral("The records of the logger of that name in the history, "
                                   "instead of RAW."),
                    QStringLiteral("NAME")},
                   {QStringLiteral("from"),
                    QStringLiteral("With --logger: the first time, \"YYYY-MM-DD[ HH:MM[:SS]]\"."),
                    QStringLiteral("T")},
                   {QStringLiteral("to"), QStringLiteral("With --logger: the last time, included."),
                    QStringLiteral("T")},
                   {QStringLiteral("title"),
                    QStringLiteral("The report's title (default \"温湿度记录报告\")."),
                    QStringLiteral("TEXT")},
                   {QStringLiteral("records"),
                    QStringLiteral("Adds every record in a table after the signatures.")},
                   {QStringLiteral("mkt-dh"),
                    QStringLiteral("The activation energy of the mean kinetic temperature, in "
                                   "kJ/mol (default 83.144)."),
                    QStringLiteral("KJ")},
                   kValues} +
               limitOptions(QStringLiteral(" Without any of the four limits, each value has "
                                           "its limits from alarm.set; with one or more, the "
                                           "command line's limits alone apply."));
    if (command == QLatin1String("history"))
        return QList<QCommandLineOption>{
                   {QStringLiteral("logger"),
                    QStringLiteral("The logger, by its name in the history (history list shows "
                                   "them)."),
                    QStringLiteral("NAME")},
                   {QStringLiteral("out"),
                    QStringLiteral("export: .xls, .csv or .json, as download writes them."),
                    QStringLiteral("FILE")},
                   kValues,
                   kFormat} +
               rangeOptions();
    if (command == QLatin1String("alarms"))
        return {{QStringLiteral("set"), QStringLiteral("要修改限值的值：1#温度、1#湿度 … 5#湿度。"),
                 QStringLiteral("值名")},
                {QStringLiteral("low"),
                 QStringLiteral("与 --set 一起：下限，最多两位小数；\"\" 为不设下限。"),
                 QStringLiteral("X")},
                {QStringLiteral("high"),
                 QStringLiteral("与 --set 一起：上限，最多两位小数；\"\" 为不设上限。"),
                 QStringLiteral("X")},
                {QStringLiteral("delay"),
                 QStringLiteral("与 --set 一起：连续几次读数超限后报警（1 到 100000）。"),
                 QStringLiteral("N")},
                {QStringLiteral("clear"), QStringLiteral("去掉这个值的限值，延迟恢复为 1。"),
                 QStringLiteral("值名")},
                {QStringLiteral("comm-delay"),
                 QStringLiteral("连续几个周期没有有效回复（或串口断开）后报通信中断（1 到 100000）。"),
                 QStringLiteral("N")}};
    if (command == QLatin1String("monitor"))
        return {{QStringLiteral("every"),
                 QStringLiteral("每隔几秒读一次实时值（1 到 86400）。"), QStringLiteral("S")},
                {QStringLiteral("on-alarm"),
                 QStringLiteral("每次报警开始、结束、通信中断与恢复时由 /bin/sh -c 执行的命令；"
                                "报警内容只在环境变量 TQ_EVENT、TQ_LOGGER、TQ_VALUE_NAME、"
                                "TQ_VALUE、TQ_LIMIT、TQ_TIME 中。超过 30 秒即连同它启动的进程一起"
                                "终止。"),
                 QStringLiteral("COMMAND")},
                {QStringLiteral("values"),
                 QStringLiteral("从第一个寄存器起读几个值。默认：ModSet.set 的第三项。"),
                 QStringLiteral("N")},
                kLogger};
    if (command == QLatin1String("scan"))
        return {{QStringLiteral("from"), QStringLiteral("First address, 1-249 (default 1)."),
                 QStringLiteral("A"), QStringLiteral("1")},
                {QStringLiteral("to"), QStringLiteral("Last address, 1-249 (default 249)."),
                 QStringLiteral("B"), QStringLiteral("249")},
                kFormat};
    if (command == QLatin1String("clear"))
        return {{QStringLiteral("count"),
                 QStringLiteral("Sets the record count to 0 (as 清条数: the register, then its "
                                "coil).")},
                {QStringLiteral("pointer"),
                 QStringLiteral("Sets the record pointer to 0 (as 清指针).")},
                {QStringLiteral("yes"), QStringLiteral("Confirms: without it nothing is sent.")}};
    return {};
}

QString exitStatusTable()
{
    return QStringLiteral(
        "Exit status:\n"
        "  0    success\n"
        "  2    usage: an unknown command or option, a bad value, --user or --yes missing\n"
        "  3    the port did not open (a tcp:// port: no connection), or closed during\n"
        "       the command\n"
        "  4    no reply, the logger refused (exception reply), a damaged reply; pages not "
        "read\n"
        "  5    a check failed: a read-back differs from what was written; access refused\n"
        "  6    a file could not be read or written (settings, accounts, raw text, output, "
        "trace)\n"
        "  7    the history could not be opened, read or written (the outputs are written all "
        "the same)\n"
        "  130  interrupted (SIGINT, SIGTERM)\n"
        "On failure one line on the standard error names the cause.\n");
}

void addCommon(QCommandLineParser &p)
{
    p.addHelpOption();
    p.addOptions(commonOptions());
}

QString usageError(const QString &text, const QString &command)
{
    return QStringLiteral("%1（见 tq8860m-cli %2--help）")
        .arg(text, command.isEmpty() ? QString() : command + u' ');
}

// The command is the first argument that is neither an option nor the
// value of a common option; -1 when there is none.
qsizetype commandAt(const QStringList &arguments)
{
    QStringList valued;
    for (const QCommandLineOption &o : commonOptions())
        if (!o.valueName().isEmpty())
            valued += o.names();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--"))
            return i + 1 < arguments.size() ? i + 1 : -1;
        if (a.startsWith(QLatin1String("--"))) {
            if (!a.contains(u'=') && valued.contains(a.mid(2)))
                ++i;
            continue;
        }
        if (a.startsWith(u'-') && a.size() > 1)
            continue;
        return i;
    }
    return -1;
}

} // namespace

QString commandName(const QStringList &arguments)
{
    const qsizetype at = commandAt(arguments);
    return at < 0 ? QString() : arguments.at(at);
}

bool paints(const QString &command)
{
    return command == QLatin1String("report");
}

QString exitStatusHelp()
{
    return exitStatusTable();
}

const QList<Command> &commands()
{
    static const QList<Command> list{
        {QStringLiteral("info"), QStringLiteral("[--format text|csv|json]"),
         QStringLiteral("the logger's settings, clock and record store"),
         QStringLiteral("Reads the logger's settings and its record store: the address (asked "
                        "at 250, where every logger answers), the baud-rate code, the recording "
                        "interval, the clock, the start-of-recording time, the two storage-state "
                        "registers, the record count, the record pointer and the pages it "
                        "takes."),
         true},
        {QStringLiteral("live"),
         QStringLiteral("[--every MS] [--count N] [--values N] [--reconnect-wait S] [--format F]"),
         QStringLiteral("the live values, one line per reading"),
         QStringLiteral("Reads the live values as the window's 单次 and 循环 do, one line per "
                        "reading, the channels named as the export's headings (1#温度, 1#湿度, "
                        "...). A channel without a reading (FFFF) is \"--\" in text, empty in "
                        "CSV, null in JSON. A reading without a valid reply is \"无应答\" in "
                        "text, and has empty values in CSV and null ones in JSON, where the "
                        "column \"status\" says \"no_reply\" (\"ok\" for a reading); the exit "
                        "status is then 4. A port whose device goes (an adapter unplugged) is "
                        "opened again every 2 s, with one line on the standard error when it "
                        "goes and one when it is back. Every reading goes into the history of "
                        "the logger (--logger) with the computer's time, a cycle without a "
                        "reply as a mark; they are committed every second and at the end."),
         true},
        {QStringLiteral("clock"), QStringLiteral("[--set now|\"YYYY-MM-DD HH:MM:SS\"]"),
         QStringLiteral("reads the clock, or sets it and reads it back"),
         QStringLiteral("Reads the logger's clock. With --set writes it as the window's 写时钟 "
                        "does (four registers, highest first, then coil 0008), then reads it "
                        "back: exit status 5 when it is more than 2 s from what was written."),
         true},
        {QStringLiteral("interval"), QStringLiteral("[--set SECONDS]"),
         QStringLiteral("reads or sets the recording interval"),
         QStringLiteral("Reads the recording interval in seconds; with --set writes it and reads "
                        "it back (exit status 5 when the logger kept another)."),
         true},
        {QStringLiteral("download"), QStringLiteral("--out FILE [--all] [--raw FILE] [--values N]"),
         QStringLiteral("downloads the records into .xls, .csv or .json"),
         QStringLiteral("Downloads the record memory with the fast verified download (each page "
                        "checked, a damaged page read again, every read appended to page.txt) "
                        "and processes it as the window's 处理并导出EXCEL does. Pages that could "
                        "not be read are named, and the exit status is 4; the records on them "
                        "are left out of the output. The output folders, and that --out and "
                        "--raw are different files, are checked before the port is used. Every "
                        "record processed goes into the history of the logger (--logger); a "
                        "record stored already is not stored again, a different record at a "
                        "stored time is kept beside it as a conflict. One line tells what was "
                        "added; when the history fails, the outputs are still written, one line "
                        "names the database and the cause, and the exit status is 7."),
         true},
        {QStringLiteral("export"), QStringLiteral("RAW --out FILE [--values N]"),
         QStringLiteral("turns a raw data text (page.txt, 数据源) into .xls, .csv or .json"),
         QStringLiteral("Processes a raw data text, as page.txt holds it (one quoted read a "
                        "line) or as the 数据源 box shows it, into the same outputs as download: "
                        "a record read more than once is written once, and records left out "
                        "(not whole, no valid time) are counted, with exit status 4. "
                        "RAW \"-\" is the standard input. Needs no account and no port."),
         false},
        {QStringLiteral("stats"),
         QStringLiteral("RAW|--logger NAME [--from T] [--to T] [--source S] [--values N] "
                        "[--format F] [--t-low X] [--t-high X] [--rh-low X] [--rh-high X]"),
         QStringLiteral("the statistics of a raw data text, as the window 温湿度曲线 shows them"),
         QStringLiteral("Reads a raw data text as 显示曲线 does and sums up each value: the count "
                        "of readings, the minimum and the maximum with their times, the mean, "
                        "for temperatures the mean kinetic temperature (ΔH/R = 10000 K), and "
                        "with limits the seconds spent below and above them. A reading the "
                        "logger marks as missing counts for nothing. RAW \"-\" is the standard "
                        "input. With --logger the readings come from the history over "
                        "--from/--to. Needs no account and no port."),
         false},
        {QStringLiteral("history"),
         QStringLiteral("list|export|import FILE|verify|check|backup FILE [options]"),
         QStringLiteral("the history of every logger: list, export, import, verify, back up"),
         QStringLiteral(
             "The history of the program folder (history.sqlite, or the PostgreSQL database "
             "history.set names):\n"
             "  list                 the loggers, with their first and last time and count\n"
             "  export --logger NAME [--from T] [--to T] [--source S] --out FILE\n"
             "                       the readings as .xls, .csv or .json, as download writes "
             "them\n"
             "  import FILE --logger NAME\n"
             "                       the records of a page.txt or raw data text, as export "
             "reads them; records stored already are not stored again. Needs --user\n"
             "  verify               recomputes the chain of batches; names the first that "
             "does not match (exit status 5)\n"
             "  check [--logger NAME]\n"
             "                       the times that hold more than one different record\n"
             "  backup FILE          a consistent copy of an SQLite history, made while it is "
             "in use; never replaces a file\n"
             "Times are \"YYYY-MM-DD[ HH:MM[:SS]]\" in the logger's local time."),
         false},
        {QStringLiteral("report"),
         QStringLiteral("RAW|--logger NAME --from T --to T --out FILE.pdf [--records] "
                        "[--title TEXT] [--mkt-dh KJ] [--t-low X] … [--values N]"),
         QStringLiteral("a PDF report to sign: statistics, MKT, limits, curves, fingerprint"),
         QStringLiteral("Makes the report a reviewer files and signs, as a new PDF (A4): the "
                        "logger, the period and the record count, a verdict (合格, 超限, or 未判定 "
                        "without limits), per value the figures of stats with the time outside "
                        "the limits and the violation events, the curves with the limit lines, "
                        "lines to sign, and the SHA-256 fingerprint of the records. The records "
                        "come from a raw data text (RAW, read as stats reads it; \"-\" is the "
                        "standard input) or from the history (--logger with --from and --to, its "
                        "memory records, and the report names the batch of the history's chain "
                        "that holds the newest of them). Times are \"YYYY-MM-DD[ HH:MM[:SS]]\"; a "
                        "--to without seconds or without a time reaches to the end of that minute "
                        "or day. --out is never replaced. Needs --user: the account is checked, "
                        "as the report names it as the one who made it. Needs no port."),
         false},
        {QStringLiteral("alarms"),
         QStringLiteral("[--set 值名 [--low X] [--high X] [--delay N]] [--clear 值名] "
                        "[--comm-delay N]"),
         QStringLiteral("报警限值：显示或修改 alarm.set"),
         QStringLiteral("不带选项时显示 alarm.set 中十个值的下限、上限、延迟和通信中断的周期数。"
                        "--set、--clear、--comm-delay 修改它们：需要 --user 核对账户；文件先写到"
                        "临时名再改名，整份替换；每次修改（谁、何时、修改前后的设置）记入历史。"
                        "值名或数字不对时不改文件，退出状态为 2。不用串口。"),
         false},
        {QStringLiteral("monitor"),
         QStringLiteral("--every S [--on-alarm COMMAND] [--logger NAME]"),
         QStringLiteral("无人值守监测：定时读实时值存入历史并按 alarm.set 报警"),
         QStringLiteral("每隔 S 秒读一次记录仪的实时值存入历史，按 alarm.set 判断报警，报警事件也"
                        "存入历史；串口断开（或 TCP 连接断开）时每 2 秒重连，没有有效回复达到 "
                        "comm 的周期数时报通信中断。程序文件夹中有 loggers.set 且没有 --port "
                        "时，监测其中每一台记录仪（每行 名称,端口,地址）：同一条线上的记录仪依次"
                        "询问，不同的线同时进行。一个周期在 S 秒内没做完会在标准错误上说明，"
                        "周期不会重叠。SIGTERM 或 SIGINT 时存好最后一批读数后结束。需要 --user。"),
         false},
        {QStringLiteral("scan"), QStringLiteral("[--from A] [--to B] [--format F]"),
         QStringLiteral("which addresses answer on the port"),
         QStringLiteral("Asks every address from A to B for its baud-rate code; one line for "
                        "each that answers, with the code and its record count. Exit status 4 "
                        "when none does."),
         true},
        {QStringLiteral("clear"), QStringLiteral("--count|--pointer --yes"),
         QStringLiteral("resets the record count or the record pointer"),
         QStringLiteral("Resets the record store as the window's 清条数 and 清指针 do, then reads "
                        "the count and the pointer back (exit status 5 when not 0). Refuses "
                        "without --yes."),
         true},
    };
    return list;
}

QString toolHelp()
{
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Does without a window what an operator does with tq8860m: reads a "
                       "TQ8860M logger's live values, settings and clock, sets its clock and "
                       "recording interval, downloads and exports its records. Data goes to the "
                       "standard output; progress (on a terminal only) and the cause of a "
                       "failure go to the standard error."));
    addCommon(p);
    p.addVersionOption();
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands below."),
                            QStringLiteral("command [command options]"));
    QString text = p.helpText();
    text += QStringLiteral("\nCommands:\n");
    for (const Command &c : commands())
        text += QStringLiteral("  %1%2\n").arg(c.name.leftJustified(10), c.summary);
    text += QStringLiteral("  %1%2\n")
                .arg(QStringLiteral("help").leftJustified(10),
                     QStringLiteral("this help, or with a command its own"));
    text += QStringLiteral("\n\"tq8860m-cli COMMAND --help\" shows a command's options.\n\n");
    text += exitStatusTable();
    return text;
}

QString commandHelp(const Command &command)
{
    QCommandLineParser p;
    p.setApplicationDescription(command.description +
                                (command.talksToLogger
                                     ? QStringLiteral("\n\nNeeds --user: nothing is sent before "
                                                      "the account is checked.")
                                     : QString()));
    p.addOptions(optionsOf(command.name));
    addCommon(p);
    p.addPositionalArgument(command.name, command.summary, command.name + u' ' + command.syntax);
    return p.helpText() + u'\n' + exitStatusTable();
}

Invocation parseCommandLine(const QStringList &arguments)
{
    Invocation inv;
    const auto end = [&inv](int status, const QString &cause = {}) {
        inv.ended = true;
        inv.result = {status, cause};
        return std::move(inv);
    };

    const qsizetype at = commandAt(arguments);

    if (at < 0) {
        QCommandLineParser p;
        addCommon(p);
        p.addVersionOption();
        if (!p.parse(arguments))
            return end(kUsage, usageError(p.errorText(), {}));
        if (p.isSet(QStringLiteral("version"))) {
            std::fputs(
                qPrintable(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                         QCoreApplication::applicationVersion())),
                stdout);
            return end(kOk);
        }
        if (p.isSet(QStringLiteral("help"))) {
            std::fputs(toolHelp().toUtf8().constData(), stdout);
            return end(kOk);
        }
        return end(kUsage, usageError(QStringLiteral("没有给出命令"), {}));
    }

    const QString name = arguments.at(at);
    QStringList rest = arguments;
    rest.removeAt(at);
    if (name == QLatin1String("help")) {
        const QString about = rest.value(at);
        for (const Command &c : commands()) {
            if (c.name == about) {
                std::fputs(commandHelp(c).toUtf8().constData(), stdout);
                return end(kOk);
            }
        }
        if (!about.isEmpty())
            return end(kUsage, usageError(QStringLiteral("没有命令“%1”").arg(about), {}));
        std::fputs(toolHelp().toUtf8().constData(), stdout);
        return end(kOk);
    }
    for (const Command &c : commands())
        if (c.name == name)
            inv.command = &c;
    if (!inv.command)
        return end(kUsage, usageError(QStringLiteral("没有命令“%1”").arg(name), {}));

    inv.options = std::make_unique<QCommandLineParser>();
    QCommandLineParser &p = *inv.options;
    p.addOptions(optionsOf(name));
    addCommon(p);
    if (!p.parse(rest))
        return end(kUsage, usageError(p.errorText(), name));
    if (p.isSet(QStringLiteral("help"))) {
        std::fputs(commandHelp(*inv.command).toUtf8().constData(), stdout);
        return end(kOk);
    }
    const qsizetype positional = name == QLatin1String("history") ? 2
                                 : name == QLatin1String("export") ||
                                         name == QLatin1String("stats") ||
                                         name == QLatin1String("report")
                                     ? 1
                                     : 0;
    if (p.positionalArguments().size() > positional)
        return end(
            kUsage,
            usageError(
                QStringLiteral("多余的参数“%1”").arg(p.positionalArguments().value(positional)),
                name));
    return inv;
}

} // namespace tq::cli
