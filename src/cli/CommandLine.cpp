/*
 * Finds the command among the arguments, parses its options and words against the table from
 * commands(), and builds the help from that same table. parseCommandLine() first asks commandAt()
 * where the command stands, because the options that may be parsed depend on it; it then either
 * returns an ended Invocation with a status, having printed help or the version where asked, or
 * one holding the command, the subcommand and a live parser. The help goes through separate
 * parsers whose option descriptions are wrapped by terminal columns. An option in commonOptions()
 * is thereby known to the search, the parser and the help at once.
 */
#include "cli/CommandLine.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

#include <algorithm>
#include <cstdio>

namespace tq::cli {

namespace {

// Columns a character takes on a terminal: two for Chinese characters and
// their full-width punctuation.
int columns(QChar c)
{
    // 温 (U+6E29) and ， (U+FF0C) fall in the ranges and count two. The curly quotes “ and ” do not
    // and count one. A character outside the basic plane arrives as two surrogates, each counted
    // as one, so it comes to two as well.
    const char16_t u = c.unicode();
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6);
    return wide ? 2 : 1;
}

// Whether a line may end before line[at]: at a space, or between two
// characters one of which is Chinese, unless the next one is punctuation
// that closes or the one before opens.
bool mayBreakBefore(const QString &line, qsizetype at)
{
    // Needs 0 < at < line.size(). In “8N1。默认” a break is allowed before 默, since 。 is wide, but
    // not before 。, which closes; between the N and the 1 both are narrow and the word stays
    // whole.
    const QChar before = line.at(at - 1);
    const QChar next = line.at(at);
    if (next == u' ')
        return true;
    if (columns(before) < 2 && columns(next) < 2)
        return false;
    return !QStringView(u"，。、；：）”！？").contains(next) &&
           !QStringView(u"（“").contains(before);
}

// An option's description in lines of at most `width` columns. Qt's help
// breaks lines only at spaces and counts characters, not columns, so a
// Chinese description would run twice as wide as the terminal; and it drops
// the last character when that is alone on the last line.
QString wrapped(const QString &text, int width = 38)
{
    QStringList lines;
    QString line;
    int used = 0;
    for (const QChar c : text) {
        if (c == u'\n') {
            lines += line;
            line.clear();
            used = 0;
            continue;
        }
        line += c;
        used += columns(c);
        if (used <= width)
            continue;
        // The search starts at the character that overflowed and goes back. With width 38, twenty
        // plain Chinese characters reach 40 columns: the line is cut before the twentieth, leaving
        // 19 characters in 38 columns. Were the twentieth a 。, the cut would fall one earlier, so
        // that it does not open the next line.
        qsizetype at = line.size() - 1;
        while (at > 0 && !mayBreakBefore(line, at))
            --at;
        if (at == 0)
            continue; // nowhere to break: the line stays long
        lines += line.left(at);
        // A space at the break is dropped. The remainder can hold several characters, so its
        // columns are counted afresh.
        line = line.mid(line.at(at) == u' ' ? at + 1 : at);
        used = 0;
        for (const QChar d : line)
            used += columns(d);
    }
    // A lone last character joins the line before, even if that runs past the width, because Qt's
    // help would drop it.
    if (line.size() == 1 && !lines.isEmpty())
        lines.last() += line;
    else
        lines += line;
    return lines.join(u'\n');
}

// The options with their descriptions wrapped for the help.
QList<QCommandLineOption> forHelp(QList<QCommandLineOption> options)
{
    for (QCommandLineOption &o : options)
        o.setDescription(wrapped(o.description()));
    return options;
}

// A non-empty value name marks an option that takes a value, and commandAt() relies on that to
// step over the value. The defaults are only told in the descriptions, none is set on the option,
// so isSet() and value() show just what the user typed.
QList<QCommandLineOption> commonOptions()
{
    return {
        {option::kPort,
         QStringLiteral("串口：窗口中的“COMn”（按程序文件夹中的 ports.map 对应）、"
                        "/dev/ttyUSB0 这样的设备，或串口服务器 tcp://HOST:PORT（RTU over TCP）。"
                        "默认：comm.set 中的串口。"),
         QStringLiteral("COMn|DEVICE|tcp://HOST:PORT")},
        {option::kNetMargin,
         QStringLiteral("tcp:// 串口上网络可使应答多用的时间，单位毫秒，0-60000。"
                        "默认：地址中的 ?margin=MS，否则 300。"),
         QStringLiteral("MS")},
        {option::kBaud, QStringLiteral("串口的波特率，8N1。默认：comm.set 中的波特率。"),
         QStringLiteral("N")},
        {option::kAddress,
         QStringLiteral("记录仪的设备地址，1-255。默认：ModSet.set 中的设备地址。"),
         QStringLiteral("N")},
        {option::kFolder,
         QStringLiteral("程序文件夹（设置、账户、page.txt）；不给出时按窗口的方式选择。"),
         QStringLiteral("DIR")},
        {option::kTrace,
         QStringLiteral("把每一帧写入 FILE（“-”为标准错误）：精确到毫秒的时间、TX 或 RX、"
                        "十六进制的字节、crc=ok 或 crc=bad。"),
         QStringLiteral("FILE|-")},
        {option::kUser,
         QStringLiteral("登录用的账户，与登录窗口相同；与记录仪通信的命令都需要它。"),
         QStringLiteral("NAME")},
        {option::kPasswordFile,
         QStringLiteral("从 FILE 的第一行读取密码，该文件只能由其所有者读取。"
                        "不给出时在终端上询问密码，输入不回显。"),
         QStringLiteral("FILE")},
    };
}

// The numbers are written out as text, not taken from the status constants, so a changed or new
// status has to be entered here too.
QString exitStatusTable()
{
    return QStringLiteral("退出状态：\n"
                          "  0    成功\n"
                          "  2    用法错误：未知的命令或选项、错误的值、缺少 --user 或 --yes\n"
                          "  3    串口没有打开（tcp:// 串口：没有连接上），或在命令执行中关闭\n"
                          "  4    没有应答、记录仪拒绝（异常应答）、应答损坏；有页没有读到\n"
                          "  5    检查失败：读回的与写入的不同；访问被拒绝\n"
                          "  6    文件无法读取或写入（设置、账户、原始数据文本、输出、帧记录）\n"
                          "  7    历史数据无法打开、读取或写入（输出文件照样写出）\n"
                          "  130  被中断（SIGINT、SIGTERM）\n"
                          "失败时标准错误上有一行说明原因。\n");
}

void addCommon(QCommandLineParser &p)
{
    p.addHelpOption();
    p.addOptions(forHelp(commonOptions()));
}

// QCommandLineParser's own texts, by their English source.
class ParserTexts : public QTranslator
{
public:
    // The base class answers true as long as no translation file is loaded, and this table, being
    // compiled in, never loads one.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char * /*disambiguation*/,
                      int /*n*/) const override
    {
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return {};
        static const QHash<QByteArray, QString> texts{
            {"Usage: %1", QStringLiteral("用法：%1")},
            {"[options]", QStringLiteral("[选项]")},
            {"Options:", QStringLiteral("选项：")},
            {"Arguments:", QStringLiteral("参数：")},
            {"Displays help on commandline options.", QStringLiteral("显示命令行选项的帮助。")},
            {"Displays help including Qt specific options.",
             QStringLiteral("显示帮助，包括 Qt 专有的选项。")},
            {"Displays version information.", QStringLiteral("显示版本信息。")},
            {"Unknown option '%1'.", QStringLiteral("未知的选项“%1”")},
            {"Unknown options: %1.", QStringLiteral("未知的选项：%1")},
            {"Missing value after '%1'.", QStringLiteral("“%1”后面缺少值")},
            {"Unexpected value after '%1'.", QStringLiteral("“%1”后面不应有值")},
        };
        // A source text not in the table gives a null string, on which Qt falls back to its own
        // English. The keys must therefore match Qt's wording byte for byte.
        return texts.value(QByteArray(source));
    }
};

QString usageError(const QString &text, const QString &command)
{
    // Both values go into one arg() call, so a %2 typed by the user inside text is not taken for a
    // placeholder. For the command live the hint ends in “tq8860m-cli live --help”.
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
    // Starts at 1, past the program's name. In “--port COM3 live” the value COM3 is stepped over
    // and index 3 is returned; “--port=COM3” carries its value and needs no step. A command's own
    // options are not known yet, so in “--every 5 live” the 5 would be taken for the command: such
    // options belong after it.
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

// The pointer leads into the static list behind commands(), so it can be kept. “help” is not in
// that list and gives nullptr.
const Command *named(const QString &name)
{
    for (const Command &c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

// How many words a subcommand takes, its name included.
qsizetype wordsOf(const Subcommand &s)
{
    return s.file.isEmpty() ? 1 : 2;
}

// The words after a command besides its options: no more than any form of
// it takes; for a command with subcommands, one it has (chosen), followed by
// the file that one needs and nothing more. The cause of a usage error, or
// empty.
QString checkWords(const Command &command, const QStringList &words, const Subcommand **chosen)
{
    const auto extra = [&](qsizetype at) {
        return usageError(QStringLiteral("多余的参数“%1”").arg(words.value(at)), command.name);
    };
    // For history this is 2, from “import FILE”. “history list a b” has three words and is refused
    // here, naming b; “history list a” passes and is refused by the narrower check at the end,
    // naming a.
    qsizetype most = command.arguments;
    for (const Subcommand &s : command.subcommands)
        most = std::max(most, wordsOf(s));
    if (words.size() > most)
        return extra(most);
    // Whether a word that may be given is also required is left to the handler.
    if (command.subcommands.isEmpty())
        return {};

    const QString name = words.value(0);
    for (const Subcommand &s : command.subcommands)
        if (s.name == name)
            *chosen = &s;
    if (!*chosen) {
        QStringList names;
        for (const Subcommand &s : command.subcommands)
            names += s.name;
        // There is at least one name, since a command without subcommands has returned above. The
        // last is split off to stand after 或.
        const QString last = names.takeLast();
        return usageError((name.isEmpty()
                               ? QStringLiteral("%1 需要子命令").arg(command.name)
                               : QStringLiteral("%1 没有子命令“%2”").arg(command.name, name)) +
                              QStringLiteral("：%1 或 %2").arg(names.join(u'、'), last),
                          command.name);
    }
    const Subcommand &s = **chosen;
    // value() gives an empty string for a missing word, so a missing file name and an empty one
    // are refused alike.
    if (!s.file.isEmpty() && words.value(1).isEmpty())
        return QStringLiteral("%1 %2 需要文件名 %3").arg(command.name, s.name, s.file);
    if (words.size() > wordsOf(s))
        return extra(wordsOf(s));
    return {};
}

} // namespace

QString commandName(const QStringList &arguments)
{
    // The same search as in parseCommandLine(), so the application object is chosen for the very
    // command that is run later. “help report” gives “help”, which paints nothing.
    const qsizetype at = commandAt(arguments);
    return at < 0 ? QString() : arguments.at(at);
}

bool paints(const QString &command)
{
    const Command *c = named(command);
    return c && c->paints;
}

QString toolHelp()
{
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("不用窗口完成操作员用 tq8860m 做的事：读取 TQ8860M 记录仪的实时数值、"
                       "设置和时钟，设置它的时钟和记录间隔，下载并导出它的记录。数据写到标准"
                       "输出；进度（只在终端上）和失败的原因写到标准错误。"));
    addCommon(p);
    p.addVersionOption();
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("下面的命令之一。"),
                            QStringLiteral("命令 [命令选项]"));
    QString text = p.helpText();
    text += QStringLiteral("\n命令：\n");
    for (const Command &c : commands())
        text += QStringLiteral("  %1%2\n").arg(c.name.leftJustified(10), c.summary);
    // help is handled by parseCommandLine() itself and has no entry in the table, so its line is
    // added by hand.
    text += QStringLiteral("  %1%2\n")
                .arg(QStringLiteral("help").leftJustified(10),
                     QStringLiteral("本帮助；后跟命令时为该命令的帮助"));
    text += QStringLiteral("\n“tq8860m-cli 命令 --help”列出一个命令的选项。\n\n");
    text += exitStatusTable();
    return text;
}

void installParserTexts()
{
    // Function statics make a second call do nothing, and keep the translator alive while Qt holds
    // a pointer to it.
    static ParserTexts texts;
    static const bool installed = QCoreApplication::installTranslator(&texts);
    Q_UNUSED(installed);
}

QString commandHelp(const Command &command)
{
    QCommandLineParser p;
    p.setApplicationDescription(
        command.description +
        (command.talksToLogger ? QStringLiteral("\n\n需要 --user：账户检查通过之前什么也不发送。")
                               : QString()));
    p.addOptions(forHelp(command.options));
    addCommon(p);
    p.addPositionalArgument(command.name, command.summary, command.name + u' ' + command.syntax);
    return p.helpText() + u'\n' + exitStatusTable();
}

Invocation parseCommandLine(const QStringList &arguments)
{
    Invocation inv;
    // Moves inv out, so a call to this must be the last use of inv on its path: each one stands in
    // a return.
    const auto end = [&inv](int status, const QString &cause = {}) {
        inv.ended = true;
        inv.result = {status, cause};
        return std::move(inv);
    };

    const qsizetype at = commandAt(arguments);

    if (at < 0) {
        QCommandLineParser p;
        addCommon(p);
        // --version is known only here, where no command is given; after a command it is an
        // unknown option.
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
        // With the command removed, the word that followed it has moved to the same index: for
        // “help live” this is live. Past the end value() gives an empty string, and the whole
        // tool's help is shown.
        const QString about = rest.value(at);
        if (const Command *c = named(about)) {
            std::fputs(commandHelp(*c).toUtf8().constData(), stdout);
            return end(kOk);
        }
        if (!about.isEmpty())
            return end(kUsage, usageError(QStringLiteral("没有命令“%1”").arg(about), {}));
        std::fputs(toolHelp().toUtf8().constData(), stdout);
        return end(kOk);
    }
    inv.command = named(name);
    if (!inv.command)
        return end(kUsage, usageError(QStringLiteral("没有命令“%1”").arg(name), {}));

    // On the heap, because the parser cannot be copied or moved while the Invocation that carries
    // it to run() must be.
    inv.options = std::make_unique<QCommandLineParser>();
    QCommandLineParser &p = *inv.options;
    p.addOptions(inv.command->options);
    addCommon(p);
    if (!p.parse(rest))
        return end(kUsage, usageError(p.errorText(), name));
    // Asked before the words are checked, so “history --help” works without a subcommand.
    if (p.isSet(QStringLiteral("help"))) {
        std::fputs(commandHelp(*inv.command).toUtf8().constData(), stdout);
        return end(kOk);
    }
    if (const QString cause = checkWords(*inv.command, p.positionalArguments(), &inv.subcommand);
        !cause.isEmpty())
        return end(kUsage, cause);
    return inv;
}

} // namespace tq::cli
