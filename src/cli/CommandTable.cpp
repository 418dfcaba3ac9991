// The commands of tq8860m-cli: each one's options, the words it takes, its
// help and what runs it.
#include "cli/CommandLine.h"
#include "cli/Commands.h"

namespace tq::cli {

namespace {

// Carries a real default: value() gives “text” when the option is absent, and a handler need not
// ask isSet() first. The three names are only a placeholder for the help. QCommandLineParser
// accepts whatever word follows, so refusing an unknown format is the handler's part. The
// constants here are copied into the table on the first call of commands(), so that call must not
// come from a static initializer in another source file, which might run before they are built.
const QCommandLineOption kFormat(QStringLiteral("format"),
                                 QStringLiteral("text（供人阅读，默认）、csv（一行标题，"
                                                "然后每个读数一行）或 json（每行一个对象）。"),
                                 QStringLiteral("text|csv|json"), QStringLiteral("text"));
// Shared by the commands that work on stored records: download, export, stats, history and report.
// live and monitor each define a --values of their own, because there it is the number of
// registers to ask for and the help has to say so. The default is only told in the text and not
// set on the option, so an absent --values gives an empty value() and can be told from a 0, which
// the description allows. The range 0-10 is not enforced by the option either.
const QCommandLineOption kValues(QStringLiteral("values"),
                                 QStringLiteral("每条记录的数值个数，0-10（一条记录有十个）。"
                                                "默认：ModSet.set 的第三个字段，与窗口相同。"),
                                 QStringLiteral("N"));

// The four limits that stats and report have in common, so that their names and units stay the
// same in both. `more` is put after each description: stats passes nothing, while report adds a
// sentence on when the limits of alarm.set apply. That sentence therefore appears four times in
// the help of report, once under each option, and can be read wherever the user looks.
QList<QCommandLineOption> limitOptions(const QString &more)
{
    // Holds `more` by reference, which is sound because the lambda is used only within this call.
    // The name arrives as a plain char pointer and is read as Latin-1, so option names passed here
    // have to stay within that set; the Chinese text goes in as a QString.
    const auto limit = [&more](const char *name, const QString &what) {
        return QCommandLineOption(QLatin1String(name), what + more, QStringLiteral("X"));
    };
    // None of the four has a default value, because 0 ℃ is a limit a user may well want: only
    // isSet() can tell it from a limit not given. The options are independent for the parser,
    // which accepts a low limit above the high one, or one side alone; such rules belong to the
    // handlers.
    return {limit("t-low", QStringLiteral("温度的下限，单位 ℃。")),
            limit("t-high", QStringLiteral("温度的上限，单位 ℃。")),
            limit("rh-low", QStringLiteral("湿度的下限，单位 %RH。")),
            limit("rh-high", QStringLiteral("湿度的上限，单位 %RH。"))};
}

// Shared by live, download and monitor, where it names the logger under which new readings are
// stored. stats, history and report have a --logger with a text of its own, since there it selects
// readings already in the history. The default described here depends on the port and the address,
// which are not settled when the table is built, so none can be set on the option; a handler finds
// the value empty and has to form the name itself.
const QCommandLineOption kLogger(QStringLiteral("logger"),
                                 QStringLiteral("记录仪在历史数据中的名字。默认：给出的串口和"
                                                "设备地址，如“COM1-2”。"),
                                 QStringLiteral("NAME"));

// The range and the source of the readings taken from the history.
QList<QCommandLineOption> rangeOptions()
{
    // Used by stats and history. report has its own --from and --to, tied to --logger in their
    // texts, and offers no --source; scan uses the same two names for station addresses. Nothing
    // clashes, because each command is parsed by a parser of its own. The three values reach the
    // handler as typed, with no default set. By the help, a --to of 10:30 includes that whole
    // minute, so a handler has to keep track of how much of the time was given, not only of the
    // moment it stands for.
    return {{QStringLiteral("from"),
             QStringLiteral("起始时间，“YYYY-MM-DD[ HH:MM[:SS]]”，记录仪的本地时间。"
                            "默认：第一个读数。"),
             QStringLiteral("T")},
            {QStringLiteral("to"),
             QStringLiteral("结束时间，格式同 --from；只有日期时包括整天，没有秒时包括整分钟。"
                            "默认：最后一个读数。"),
             QStringLiteral("T")},
            {QStringLiteral("source"),
             QStringLiteral("memory（下载的记录）、live（实时读数）或 all（默认）。"),
             QStringLiteral("memory|live|all")}};
}

} // namespace

// The one table that the parser, the help and run() work from; a new command needs an entry here
// and a handler, and no change in the parser. The order of the entries is the order in the tool's
// help. talksToLogger does two things: run() gives the command a connect that really opens the
// port, and its help gains the line on --user. monitor leaves it unset, so the shared connect
// opens nothing for it, and its own description has to say that --user is needed.
const QList<Command> &commands()
{
    // Designated initializers must follow the order of the members in Command, and a member left
    // out keeps its default: no words, no painting, no port. An option name may not repeat one
    // from commonOptions(), since both sets go into the same parser and it refuses a name it
    // already has. `arguments` is the most words allowed, not the number required: stats takes RAW
    // or --logger, so it says 1 and its handler decides. history has no handler of its own, which
    // is fine because checkWords() lets it through only with a subcommand chosen.
    static const QList<Command> list{
        {.name = QStringLiteral("info"),
         .syntax = QStringLiteral("[--format text|csv|json]"),
         .summary = QStringLiteral("记录仪的设置、时钟和记录存储"),
         .description = QStringLiteral(
             "读取记录仪的设置和记录存储：设备地址（在每台记录仪都应答的 250 上询问）、"
             "波特率代码、记录间隔、时钟、开始记录的时间、两个存储状态寄存器、"
             "记录条数、记录指针和记录所占的页数。"),
         .talksToLogger = true,
         .options = {kFormat},
         .run = info},
        {.name = QStringLiteral("live"),
         .syntax = QStringLiteral(
             "[--every MS] [--count N] [--values N] [--reconnect-wait S] [--format F]"),
         .summary = QStringLiteral("实时数值，每个读数一行"),
         .description =
             QStringLiteral("像窗口的 单次 和 循环 一样读取实时数值，每个读数一行，各通道按导出的"
                            "列标题命名（1#温度、1#湿度……）。没有读数的通道（FFFF）在 text 中为"
                            "“--”，在 CSV 中为空，在 JSON 中为 null。没有有效应答的读数在 text 中为"
                            "“无应答”，在 CSV 中数值为空、在 JSON 中为 null，其中“status”列为"
                            "“no_reply”（有读数时为“ok”）；这时退出状态为 4。设备离开（适配器被"
                            "拔出）的串口每 2 秒重新打开一次，离开时和回来时标准错误上各有一行。"
                            "每个读数都带着计算机的时间存入该记录仪的历史数据（--logger），没有应答"
                            "的周期存为一个标记；每秒提交一次，结束时再提交一次。"),
         .talksToLogger = true,
         .options = {{QStringLiteral("every"),
                      QStringLiteral("每 MS 毫秒读一次；没有 --count 时一直读到被中断（Ctrl-C）。"),
                      QStringLiteral("MS")},
                     {QStringLiteral("count"),
                      QStringLiteral("读 N 次（没有 --every 时每秒一次）。"), QStringLiteral("N")},
                     {QStringLiteral("values"),
                      QStringLiteral("从第一个寄存器起读取的寄存器个数，每个一个数值。"
                                     "默认：ModSet.set 的第三个字段，与窗口读取的相同。"),
                      QStringLiteral("N")},
                     {QStringLiteral("reconnect-wait"),
                      QStringLiteral("等待设备离开（被拔出）的串口回来的秒数，超过后以退出状态 3 "
                                     "结束。默认：有 --count 时 30，否则在命令运行期间一直等待。"),
                      QStringLiteral("S")},
                     kFormat,
                     kLogger},
         .run = live},
        {.name = QStringLiteral("clock"),
         .syntax = QStringLiteral("[--set now|\"YYYY-MM-DD HH:MM:SS\"]"),
         .summary = QStringLiteral("读取时钟，或设置时钟并读回"),
         .description =
             QStringLiteral("读取记录仪的时钟。用 --set 时像窗口的 写时钟 一样写入（四个寄存器，"
                            "最高的在前，然后是线圈 0008），再读回：与写入的相差超过 2 秒时退出状态"
                            "为 5。"),
         .talksToLogger = true,
         .options = {{QStringLiteral("set"),
                      QStringLiteral("写入时钟，然后读回：“now”（记录仪接收时计算机的时间）"
                                     "或“YYYY-MM-DD HH:MM:SS”。"),
                      QStringLiteral("now|TIME")}},
         .run = clock},
        {.name = QStringLiteral("interval"),
         .syntax = QStringLiteral("[--set SECONDS]"),
         .summary = QStringLiteral("读取或设置记录间隔"),
         .description =
             QStringLiteral("读取以秒为单位的记录间隔；用 --set 时写入并读回（记录仪保存了别的值时"
                            "退出状态为 5）。"),
         .talksToLogger = true,
         .options = {{QStringLiteral("set"), QStringLiteral("写入记录间隔，0-65535 秒，然后读回。"),
                      QStringLiteral("SECONDS")}},
         .run = interval},
        {.name = QStringLiteral("download"),
         .syntax = QStringLiteral("--out FILE [--all] [--raw FILE] [--values N]"),
         .summary = QStringLiteral("把记录下载到 .xls、.csv 或 .json"),
         .description =
             QStringLiteral("用快速校验下载读取记录存储器（每页都检查，损坏的页重读，每次读取都"
                            "追加到 page.txt），并像窗口的 处理并导出EXCEL 一样处理。列出没能读到"
                            "的页，退出状态为 4；这些页上的记录不写入输出。使用串口之前先检查输出"
                            "文件夹，以及 --out 和 --raw 是否为不同的文件。每条处理过的记录都存入"
                            "该记录仪的历史数据（--logger）；已存的记录不再存，与已存记录时间相同而"
                            "内容不同的记录作为冲突存在它旁边。一行说明新增了什么；历史数据出错时"
                            "输出文件照样写出，一行说明数据库和原因，退出状态为 7。"),
         .talksToLogger = true,
         .options = {{QStringLiteral("all"),
                      QStringLiteral("读取记录存储器的全部 327 页，而不只是有记录的页。")},
                     {QStringLiteral("out"),
                      QStringLiteral("输出文件：.xls（窗口导出的工作簿）、.csv（UTF-8，一行标题）"
                                     "或 .json，按文件名的结尾选择。"),
                      QStringLiteral("FILE")},
                     {QStringLiteral("raw"), QStringLiteral("同时把原始数据文本保存到 FILE。"),
                      QStringLiteral("FILE")},
                     kValues,
                     kLogger},
         .run = download},
        {.name = QStringLiteral("export"),
         .syntax = QStringLiteral("RAW --out FILE [--values N]"),
         .summary = QStringLiteral("把原始数据文本（page.txt、数据源）转成 .xls、.csv 或 .json"),
         .description = QStringLiteral(
             "处理原始数据文本（page.txt 的样子，每行一次带引号的读取，或 数据源 框中"
             "的样子），输出与 download 相同：读了多次的记录只写一次，不写入的记录"
             "（不完整、没有有效的时间）计数，退出状态为 4。RAW 为“-”时读标准输入。"
             "不需要账户和串口。"),
         .options = {{QStringLiteral("out"),
                      QStringLiteral("输出文件：.xls、.csv 或 .json，按文件名的结尾选择。"),
                      QStringLiteral("FILE")},
                     kValues},
         .arguments = 1,
         .run = exportRaw},
        {.name = QStringLiteral("stats"),
         .syntax =
             QStringLiteral("RAW|--logger NAME [--from T] [--to T] [--source S] [--values N] "
                            "[--format F] [--t-low X] [--t-high X] [--rh-low X] [--rh-high X]"),
         .summary = QStringLiteral("原始数据文本的统计，与窗口 温湿度曲线 显示的相同"),
         .description = QStringLiteral(
             "像 显示曲线 一样读取原始数据文本，汇总每个数值：读数个数、最小值和最大值"
             "及其时间、平均值，温度还有平均动力学温度（ΔH/R = 10000 K），有限值时还有"
             "低于和高于限值的秒数。记录仪标为缺失的读数不计入。RAW 为“-”时读标准"
             "输入。用 --logger 时读数取自历史数据中 --from/--to 的范围。不需要账户"
             "和串口。"),
         .options = QList<QCommandLineOption>{kValues,
                                              kFormat,
                                              {QStringLiteral("logger"),
                                               QStringLiteral("从历史数据中取该记录仪的读数，"
                                                              "代替 RAW。"),
                                               QStringLiteral("NAME")}} +
                    limitOptions({}) + rangeOptions(),
         .arguments = 1,
         .run = stats},
        {.name = QStringLiteral("history"),
         .syntax = QStringLiteral("list|export|import FILE|verify|check|backup FILE [选项]"),
         .summary = QStringLiteral("每台记录仪的历史数据：列出、导出、导入、校验、备份"),
         .description = QStringLiteral(
             "程序文件夹的历史数据（history.sqlite，或 history.set 指定的 PostgreSQL "
             "数据库）：\n"
             "  list                 记录仪，带第一个和最后一个时间及个数\n"
             "  export --logger NAME [--from T] [--to T] [--source S] --out FILE\n"
             "                       读数，存为 .xls、.csv 或 .json，与 download "
             "写的相同\n"
             "  import FILE --logger NAME\n"
             "                       page.txt 或原始数据文本中的记录，按 export 的"
             "方式读取；已存的记录不再存。需要 --user\n"
             "  verify               重新计算批次链；指出第一个不符的批次（退出"
             "状态 5）\n"
             "  check [--logger NAME]\n"
             "                       有不止一条不同记录的时间\n"
             "  backup FILE          SQLite 历史数据的一致副本，使用中也可制作；"
             "不会覆盖文件\n"
             "时间为“YYYY-MM-DD[ HH:MM[:SS]]”，记录仪的本地时间。"),
         .options =
             QList<QCommandLineOption>{
                 {QStringLiteral("logger"),
                  QStringLiteral("记录仪，用它在历史数据中的名字（history list 列出这些名字）。"),
                  QStringLiteral("NAME")},
                 {QStringLiteral("out"),
                  QStringLiteral("export：.xls、.csv 或 .json，与 download 写的相同。"),
                  QStringLiteral("FILE")},
                 kValues,
                 kFormat} +
             rangeOptions(),
         .subcommands = {{.name = QStringLiteral("list"), .run = historyList},
                         {.name = QStringLiteral("export"), .run = historyExport},
                         {.name = QStringLiteral("import"),
                          .file = QStringLiteral("FILE"),
                          .run = historyImport},
                         {.name = QStringLiteral("verify"), .run = historyVerify},
                         {.name = QStringLiteral("check"), .run = historyCheck},
                         {.name = QStringLiteral("backup"),
                          .file = QStringLiteral("FILE"),
                          .run = historyBackup}}},
        {.name = QStringLiteral("report"),
         .syntax = QStringLiteral("RAW|--logger NAME --from T --to T --out FILE.pdf [--records] "
                                  "[--title TEXT] [--mkt-dh KJ] [--t-low X] … [--values N]"),
         .summary = QStringLiteral("供签字的 PDF 报告：统计、MKT、限值、曲线、指纹"),
         .description =
             QStringLiteral("生成审核人归档并签字的报告，一个新的 PDF（A4）：记录仪、时间段和记录"
                            "条数，结论（合格、超限，没有限值时为 未判定），每个数值的 stats 数字及"
                            "超出限值的时间和越限事件，带限值线的曲线，签字行，以及记录的 SHA-256 "
                            "指纹。记录来自原始数据文本（RAW，按 stats 的方式读取；“-”为标准输入）"
                            "或历史数据（--logger 加 --from 和 --to，取其存储器记录，报告写明历史"
                            "数据批次链中含最新一条记录的批次）。时间为“YYYY-MM-DD[ HH:MM[:SS]]”；"
                            "没有秒或没有时间的 --to 一直到那一分钟或那一天结束。--out 不会被覆盖。"
                            "需要 --user：要检查账户，因为报告写明制作人。不需要串口。"),
         .paints = true,
         .options =
             QList<QCommandLineOption>{
                 {QStringLiteral("out"),
                  QStringLiteral("报告，一个新的 .pdf 文件：已有的文件不会被覆盖。"),
                  QStringLiteral("FILE")},
                 {QStringLiteral("logger"),
                  QStringLiteral("历史数据中该名字的记录仪的记录，代替 RAW。"),
                  QStringLiteral("NAME")},
                 {QStringLiteral("from"),
                  QStringLiteral("与 --logger 一起：起始时间，“YYYY-MM-DD[ HH:MM[:SS]]”。"),
                  QStringLiteral("T")},
                 {QStringLiteral("to"), QStringLiteral("与 --logger 一起：结束时间，包括在内。"),
                  QStringLiteral("T")},
                 {QStringLiteral("title"), QStringLiteral("报告的标题（默认“温湿度记录报告”）。"),
                  QStringLiteral("TEXT")},
                 {QStringLiteral("records"), QStringLiteral("在签名之后用表格列出每条记录。")},
                 {QStringLiteral("mkt-dh"),
                  QStringLiteral("平均动力学温度的活化能，单位 kJ/mol（默认 83.144）。"),
                  QStringLiteral("KJ")},
                 kValues} +
             limitOptions(QStringLiteral("四个限值都没有给出时，每个数值用 alarm.set 中的"
                                         "限值；给出一个或多个时，只用命令行的限值。")),
         .arguments = 1,
         .run = makeReport},
        {.name = QStringLiteral("alarms"),
         .syntax = QStringLiteral("[--set 值名 [--low X] [--high X] [--delay N]] [--clear 值名] "
                                  "[--comm-delay N]"),
         .summary = QStringLiteral("报警限值：显示或修改 alarm.set"),
         .description = QStringLiteral(
             "不带选项时显示 alarm.set 中十个值的下限、上限、延迟和通信中断的周期数。"
             "--set、--clear、--comm-delay 修改它们：需要 --user 核对账户；文件先写到"
             "临时名再改名，整份替换；每次修改（谁、何时、修改前后的设置）记入历史。"
             "值名或数字不对时不改文件，退出状态为 2。不用串口。"),
         .options = {{QStringLiteral("set"),
                      QStringLiteral("要修改限值的值：1#温度、1#湿度 … 5#湿度。"),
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
                      QStringLiteral(
                          "连续几个周期没有有效回复（或串口断开）后报通信中断（1 到 100000）。"),
                      QStringLiteral("N")}},
         .run = alarmSettings},
        {.name = QStringLiteral("monitor"),
         .syntax = QStringLiteral("--every S [--on-alarm COMMAND] [--logger NAME]"),
         .summary = QStringLiteral("无人值守监测：定时读实时值存入历史并按 alarm.set 报警"),
         .description = QStringLiteral(
             "每隔 S 秒读一次记录仪的实时值存入历史，按 alarm.set 判断报警，报警事件也"
             "存入历史；串口断开（或 TCP 连接断开）时每 2 秒重连，没有有效回复达到 "
             "comm 的周期数时报通信中断。程序文件夹中有 loggers.set 且没有 --port "
             "时，监测其中每一台记录仪（每行 名称,端口,地址）：同一条线上的记录仪依次"
             "询问，不同的线同时进行。一个周期在 S 秒内没做完会在标准错误上说明，"
             "周期不会重叠。SIGTERM 或 SIGINT 时存好最后一批读数后结束。需要 --user。"),
         .options = {{QStringLiteral("every"),
                      QStringLiteral("每隔几秒读一次实时值（1 到 86400）。"), QStringLiteral("S")},
                     {QStringLiteral("on-alarm"),
                      QStringLiteral(
                          "每次报警开始、结束、通信中断与恢复时由 /bin/sh -c 执行的命令；"
                          "报警内容只在环境变量 TQ_EVENT、TQ_LOGGER、TQ_VALUE_NAME、"
                          "TQ_VALUE、TQ_LIMIT、TQ_TIME 中。超过 30 秒即连同它启动的进程一起"
                          "终止。"),
                      QStringLiteral("COMMAND")},
                     {QStringLiteral("values"),
                      QStringLiteral("从第一个寄存器起读几个值。默认：ModSet.set 的第三项。"),
                      QStringLiteral("N")},
                     kLogger},
         .run = monitor},
        {.name = QStringLiteral("scan"),
         .syntax = QStringLiteral("[--from A] [--to B] [--format F]"),
         .summary = QStringLiteral("串口上哪些地址有应答"),
         .description =
             QStringLiteral("向从 A 到 B 的每个地址询问波特率代码；每个应答的地址一行，带代码和"
                            "记录条数。没有任何地址应答时退出状态为 4。"),
         .talksToLogger = true,
         .options = {{QStringLiteral("from"), QStringLiteral("起始地址，1-249（默认 1）。"),
                      QStringLiteral("A"), QStringLiteral("1")},
                     {QStringLiteral("to"), QStringLiteral("结束地址，1-249（默认 249）。"),
                      QStringLiteral("B"), QStringLiteral("249")},
                     kFormat},
         .run = scan},
        {.name = QStringLiteral("clear"),
         .syntax = QStringLiteral("--count|--pointer --yes"),
         .summary = QStringLiteral("把记录条数或记录指针清零"),
         .description = QStringLiteral(
             "像窗口的 清条数 和 清指针 一样复位记录存储，然后读回条数和指针（不为 0 "
             "时退出状态为 5）。没有 --yes 时拒绝执行。"),
         .talksToLogger = true,
         .options = {{QStringLiteral("count"),
                      QStringLiteral("把记录条数清零（与 清条数 相同：先写寄存器，再写线圈）。")},
                     {QStringLiteral("pointer"),
                      QStringLiteral("把记录指针清零（与 清指针 相同）。")},
                     {QStringLiteral("yes"), QStringLiteral("确认：没有它什么也不发送。")}},
         .run = clear},
    };
    // The same object on every call, built on the first and not changed afterwards. Pointers to
    // its commands and subcommands, such as those an Invocation carries, rely on that: were a
    // fresh list returned by value, they would dangle as soon as the search that found them was
    // over.
    return list;
}

} // namespace tq::cli
