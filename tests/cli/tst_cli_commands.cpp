// tq8860m-cli against the logger simulator on a pseudo-terminal: what each
// command prints, its exit status, and the frames it sent.
#include "CliProcess.h"
#include "RecordFixture.h"
#include "SimProcess.h"
#include "XlsReadBack.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The simulator's starting time in the rows that pass --clock. The patterns for it accept 08:44:20
// to 08:44:39, so a clock that runs on may be read up to 15 seconds after the start.
const QString kClock = QStringLiteral("2015-07-30 08:44:24"); // a Thursday

// The reads of info in the order they go out; the list is compared as a whole, so a change of
// order fails too. The first one goes to address FA (250), since it is the logger's own address
// that it asks for, and the rest go to address 02.
const QStringList kInfoFrames = {
    QStringLiteral("FA 03 00 21 00 01"), QStringLiteral("02 03 00 20 00 01"),
    QStringLiteral("02 03 00 2D 00 01"), QStringLiteral("02 03 00 1C 00 04"),
    QStringLiteral("02 03 00 18 00 04"), QStringLiteral("02 03 00 29 00 02"),
    QStringLiteral("02 03 00 26 00 01"), QStringLiteral("02 03 00 27 00 02")};

// Searches for the pattern anywhere in the text, so a row that means the whole output has to say
// so with ^ and $. A pattern with syntax errors matches nothing and fails the check.
bool matches(const QString &pattern, const QString &text)
{
    // The dot takes newlines as well, so one ".*" can span several lines of output. The live and
    // stats rows and the file checks rely on that.
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}
} // namespace

// Runs the real command-line program as a child process against a simulated logger and checks it
// from outside: standard output, standard error, exit status, files written and frames sent. A
// CliFolder holds the files of one test and runs the program in it; a SimProcess started on the
// same folder plays the logger. Tests that must act while the program runs, by stopping the
// simulator or sending a signal, start it through QProcess instead. The exit statuses told apart
// are 0 success, 2 command line, 3 port, 4 logger or incomplete data, 5 account, 6 files and 130
// interrupted.
class TestCliCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots and runs none of them when it fails, so an unset
    // TQ_CLI gives one clear message instead of a failure in each test.
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariable("TQ_CLI").isEmpty(), "TQ_CLI is not set");
    }

    void commands_data();
    void commands();

    void downloadOutputs();
    void downloadNamesMissingPages();
    void downloadThroughOneFault_data();
    void downloadThroughOneFault();
    void downloadEndsWhenThePortCloses();
    void downloadChecksItsFilesFirst_data();
    void downloadChecksItsFilesFirst();
    void exportOfTheRawText();
    void exportTellsWhatIsNotARecord();
    void statsOfTheRawText_data();
    void statsOfTheRawText();

    void signalEndsACommand();
    void liveWaitsForThePort();
    void liveGivesUpOnThePort();

    void portGivenAsDevice();
    void tcpPortDownloadsAsSerial();
    void tcpPortErrorsAreNamed_data();
    void tcpPortErrorsAreNamed();
    void tcpDropEndsAsAClosedPort();
    void passwordTypedOnTheTerminal_data();
    void passwordTypedOnTheTerminal();
};

// One row is one run of the program: the simulator's arguments, the command, the password, and
// what must come back. The out and err columns are patterns given to matches(), where "^$" stands
// for no output at all. The frames column is exact and ordered, so it also proves what was not
// sent: an empty list means the command ended before it used the line.
void TestCliCommands::commands_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("password"); // the password file's line
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // patterns
    QTest::addColumn<QString>("err");
    // Every frame sent, without its CRC; "*" when they are not compared.
    QTest::addColumn<QStringList>("frames");

    // Passed to the simulator and not to the program, so that rows which print the logger's time
    // know roughly what to expect.
    const QStringList clock{QStringLiteral("--clock"), kClock};
    const QByteArray good = "demo1234\n";

    // The figures hang together: 120 records of 28 bytes put the pointer at 3360, and 3360 bytes
    // at 200 a page is 16.8, hence 17 pages. The second storage figure is 1518 here and 1638 in
    // the row without records, which is 120 more.
    QTest::newRow("info") << clock << QStringList{"info"} << good << 0
                          << QStringLiteral(
                                 "^设备地址\\s+2\n波特率代码\\s+2（9600 波特）\n记录间隔\\s+60 秒\n"
                                 "时钟\\s+2015-07-30 08:44:[23]\\d 星期四\n"
                                 "开始记录时间\\s+\\S+ \\S+\n存储状态\\s+1  1518\n"
                                 "记录条数\\s+120\n记录指针\\s+3360\n页数\\s+17\n$")
                          << QStringLiteral("^$") << kInfoFrames;
    // Same frames as the text row: the format changes the printing and not the reads. The
    // recording start is matched loosely, as any string without a quote.
    QTest::newRow("info as JSON")
        << clock << QStringList{"info", "--format", "json"} << good << 0
        << QStringLiteral("^\\{\"address\":2,\"baud_code\":2,\"interval_s\":60,"
                          "\"clock\":\"2015-07-30 08:44:[23]\\d\",\"recording_start\":\"[^\"]*\","
                          "\"storage_0029\":1,\"storage_002a\":1518,\"record_count\":120,"
                          "\"pointer\":3360,\"pages\":17\\}\n$")
        << QStringLiteral("^$") << kInfoFrames;
    // A logger without records: count and pointer are 0, yet pages is 1 and not 0. No --clock is
    // passed, so the time is matched by its shape alone.
    QTest::newRow("info as CSV")
        << QStringList{"--records", "0"} << QStringList{"info", "--format", "csv"} << good << 0
        << QStringLiteral("^address,baud_code,interval_s,clock,recording_start,storage_0029,"
                          "storage_002a,record_count,pointer,pages\n2,2,60,\\d{4}-\\d\\d-\\d\\d "
                          "\\d\\d:\\d\\d:\\d\\d,[^,]*,1,1638,0,0,1\n$")
        << QStringLiteral("^$") << kInfoFrames;

    // Five channels; channel 5 has no sensor.
    QTest::newRow("live, CSV, two readings")
        << QStringList{} << QStringList{"live", "--count", "2", "--every", "300", "--format", "csv"}
        << good << 0
        << QStringLiteral(
               "^time,1#温度,1#湿度,2#温度,2#湿度,3#温度,3#湿度,4#温度,4#湿度,5#温度,5#湿度,"
               "status\n"
               "(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(,-?\\d+\\.\\d\\d){8},,,ok\n){2}$")
        << QStringLiteral("^$") << QStringList{"02 03 00 00 00 0A", "02 03 00 00 00 0A"};
    // With --values 2 the request asks for two registers instead of ten, and the object has the
    // keys of channel 1 and no others.
    QTest::newRow("live, JSON, values from --values")
        << QStringList{} << QStringList{"live", "--values", "2", "--format", "json"} << good << 0
        << QStringLiteral("^\\{\"time\":\"[^\"]+\",\"1#温度\":-?\\d+\\.\\d\\d,\"1#湿度\":-?\\d+\\."
                          "\\d\\d,\"status\":\"ok\"\\}\n$")
        << QStringLiteral("^$") << QStringList{"02 03 00 00 00 02"};
    // The text form shows "--" where CSV leaves the field empty. The reading as a whole still
    // counts as good, with exit status 0.
    QTest::newRow("live, text, a channel without a reading")
        << QStringList{} << QStringList{"live"} << good << 0
        << QStringLiteral("^\\S+ \\S+  1#温度 -?\\d+\\.\\d\\d  1#湿度 .*  5#温度 --  5#湿度 --\n$")
        << QStringLiteral("^$") << QStringList{"02 03 00 00 00 0A"};

    // Just the four clock registers from 001C are read, the same request that info sends among its
    // eight.
    QTest::newRow("clock") << clock << QStringList{"clock"} << good << 0
                           << QStringLiteral("^2015-07-30 08:44:[23]\\d\n$") << QStringLiteral("^$")
                           << QStringList{"02 03 00 1C 00 04"};
    // 2 January 2030 is a Wednesday: 4, counted from Sunday = 1.
    const QStringList clockWrite{"02 06 00 25 20 30", "02 06 00 24 04 01", "02 06 00 23 02 03",
                                 "02 06 00 22 04 05", "02 05 00 08 FF 00", "02 03 00 1C 00 04"};
    // The digits of the time go out as they are read: 20 30 for the year, 04 01 for weekday and
    // month, 02 03 for day and hour, 04 05 for minute and second. The registers are written from
    // 0025 down to 0022, then coil 0008 is set, and the last frame reads the clock back. The
    // pattern allows the clock to have run on by up to four seconds.
    QTest::newRow("clock --set, read back")
        << clock << QStringList{"clock", "--set", "2030-01-02 03:04:05"} << good << 0
        << QStringLiteral("^2030-01-02 03:04:0[5-9]\n$") << QStringLiteral("^$") << clockWrite;
    // A write the logger refuses or leaves unanswered ends the command with
    // exit status 4 and names it; nothing is read back.
    const QStringList refusing{"--clock", kClock, "--fault", "exception", "--fault-function"};
    // The first register write is refused, so only that one frame may have gone out: the later
    // registers and the coil must not follow a refused write.
    QTest::newRow("clock --set, a register refused")
        << refusing + QStringList{"6"} << QStringList{"clock", "--set", "2030-01-02 03:04:05"}
        << good << 4 << QStringLiteral("^$")
        << QStringLiteral(
               "^tq8860m-cli: 写寄存器 0025（功能码 06）被记录仪拒绝：异常码 04（设备故障）\n$")
        << clockWrite.mid(0, 1);
    // Function 06 works here and 05 fails, so the four register writes and the coil are sent, and
    // the read-back that would come sixth is not.
    QTest::newRow("clock --set, the coil refused")
        << refusing + QStringList{"5"} << QStringList{"clock", "--set", "2030-01-02 03:04:05"}
        << good << 4 << QStringLiteral("^$")
        << QStringLiteral(
               "^tq8860m-cli: 写线圈 0008（功能码 05）被记录仪拒绝：异常码 04（设备故障）\n$")
        << clockWrite.mid(0, 5);
    // The registers written depend on the moment the test runs, so the frames cannot be listed and
    // "*" turns their comparison off.
    QTest::newRow("clock --set now, the coil unanswered")
        << QStringList{"--clock", kClock, "--fault", "silent", "--fault-function", "5"}
        << QStringList{"clock", "--set", "now"} << good << 4 << QStringLiteral("^$")
        << QStringLiteral("^tq8860m-cli: 写线圈 0008（功能码 05）：记录仪没有应答\n$")
        << QStringList{"*"};
    // Month 13 is refused while the command line is read, with status 2, before a single register
    // could be changed.
    QTest::newRow("clock --set, not a time")
        << QStringList{} << QStringList{"clock", "--set", "2030-13-01 00:00:00"} << good << 2
        << QStringLiteral("^$") << QStringLiteral("^tq8860m-cli: --set 应为 now 或")
        << QStringList{};

    QTest::newRow("interval") << QStringList{} << QStringList{"interval"} << good << 0
                              << QStringLiteral("^60\n$") << QStringLiteral("^$")
                              << QStringList{"02 03 00 2D 00 01"};
    // 30 seconds is 001E in register 002D. The number printed comes from the read that follows the
    // write, not from the option.
    QTest::newRow("interval --set, read back")
        << QStringList{} << QStringList{"interval", "--set", "30"} << good << 0
        << QStringLiteral("^30\n$") << QStringLiteral("^$")
        << QStringList{"02 06 00 2D 00 1E", "02 03 00 2D 00 01"};
    // 120 is 0078. The single frame shows that a refused write is neither repeated nor followed by
    // a read, and nothing is printed that could be taken for the interval in force.
    QTest::newRow("interval --set refused")
        << QStringList{"--fault", "exception", "--fault-function", "6"}
        << QStringList{"interval", "--set", "120"} << good << 4 << QStringLiteral("^$")
        << QStringLiteral(
               "^tq8860m-cli: 写寄存器 002D（功能码 06）被记录仪拒绝：异常码 04（设备故障）\n$")
        << QStringList{"02 06 00 2D 00 78"};
    // Told in other words than a refusal, though the exit status is the same 4 and the frame is
    // the same.
    QTest::newRow("interval --set unanswered")
        << QStringList{"--fault", "silent", "--fault-function", "6"}
        << QStringList{"interval", "--set", "120"} << good << 4 << QStringLiteral("^$")
        << QStringLiteral("^tq8860m-cli: 写寄存器 002D（功能码 06）：记录仪没有应答\n$")
        << QStringList{"02 06 00 2D 00 78"};
    // 65536 is one more than a 16-bit register can hold. It is turned down and not wrapped round
    // to 0.
    QTest::newRow("interval --set out of range")
        << QStringList{} << QStringList{"interval", "--set", "65536"} << good << 2
        << QStringLiteral("^$") << QStringLiteral("--set 应为 0 到 65535 的整数") << QStringList{};

    // Each address from 1 to 3 is asked for register 0020. Only the one that answers, 2, is also
    // asked for its record count in 0026, and the scan then goes on to 3. Silent addresses are not
    // reported while one logger was found.
    QTest::newRow("scan") << QStringList{} << QStringList{"scan", "--from", "1", "--to", "3"}
                          << good << 0
                          << QStringLiteral("^地址 2  波特率代码 2（9600 波特）  记录条数 120\n$")
                          << QStringLiteral("^$")
                          << QStringList{"01 03 00 20 00 01", "02 03 00 20 00 01",
                                         "02 03 00 26 00 01", "03 03 00 20 00 01"};
    // The simulator sits at address 7 in this row; commands() hands the same --address on to the
    // program. The range of a single address costs two frames.
    QTest::newRow("scan as JSON")
        << QStringList{"--address", "7"}
        << QStringList{"scan", "--from", "7", "--to", "7", "--format", "json"} << good << 0
        << QStringLiteral("^\\{\"address\":7,\"baud_code\":2,\"record_count\":120\\}\n$")
        << QStringLiteral("^$") << QStringList{"07 03 00 20 00 01", "07 03 00 26 00 01"};
    // Silence is a failure only when the whole range is silent: exit status 4, and the message
    // names both ends of the range.
    QTest::newRow("scan, nobody answers")
        << QStringList{} << QStringList{"scan", "--from", "3", "--to", "4"} << good << 4
        << QStringLiteral("^$") << QStringLiteral("^tq8860m-cli: 地址 3 到 4 都没有应答\n$")
        << QStringList{"03 03 00 20 00 01", "04 03 00 20 00 01"};

    // Clearing cannot be undone, so without --yes the command stops at status 2 and the empty list
    // proves that no frame went out.
    QTest::newRow("clear without --yes")
        << QStringList{} << QStringList{"clear", "--count"} << good << 2 << QStringLiteral("^$")
        << QStringLiteral("^tq8860m-cli: 清除会丢掉记录仪中的记录：确认请加 --yes")
        << QStringList{};
    // The count in register 0026 is written as zero and coil 0003 is set, then the two registers
    // of the pointer from 0027 are zeroed. The last two frames read both back, and the zeros
    // printed are those readings.
    QTest::newRow("clear count and pointer")
        << QStringList{} << QStringList{"clear", "--count", "--pointer", "--yes"} << good << 0
        << QStringLiteral("^记录条数\\s+0\n记录指针\\s+0\n$") << QStringLiteral("^$")
        << QStringList{"02 10 00 26 00 01 02 00 00", "02 05 00 03 FF 00",
                       "02 10 00 27 00 02 04 00 00 00 00", "02 03 00 26 00 01",
                       "02 03 00 27 00 02"};

    // Function 16 is 10 in hexadecimal, the form the message uses. After the refused count neither
    // the coil nor the pointer is touched.
    QTest::newRow("clear, the count refused")
        << QStringList{"--fault", "exception", "--fault-function", "16"}
        << QStringList{"clear", "--count", "--pointer", "--yes"} << good << 4
        << QStringLiteral("^$")
        << QStringLiteral("^tq8860m-cli: 写寄存器 0026 起 1 个（功能码 10）被记录仪拒绝：异常码 "
                          "04（设备故障）\n$")
        << QStringList{"02 10 00 26 00 01 02 00 00"};
    // The count was written and its coil refused, so the command stops after two frames and does
    // not print a count it has not read back.
    QTest::newRow("clear, the coil refused")
        << QStringList{"--fault", "exception", "--fault-function", "5"}
        << QStringList{"clear", "--count", "--yes"} << good << 4 << QStringLiteral("^$")
        << QStringLiteral(
               "^tq8860m-cli: 写线圈 0003（功能码 05）被记录仪拒绝：异常码 04（设备故障）\n$")
        << QStringList{"02 10 00 26 00 01 02 00 00", "02 05 00 03 FF 00"};
    // A reading without a reply is shown as one, never left out.
    QTest::newRow("live, text, no reply")
        << QStringList{"--fault", "silent"} << QStringList{"live"} << good << 4
        << QStringLiteral("^\\S+ \\S+  无应答\n$")
        << QStringLiteral("^tq8860m-cli: \\S+ \\S+ 读取实时数据：记录仪没有应答\n$")
        << QStringList{"02 03 00 00 00 0A"};
    // Each failed reading still gets its row, with empty values and no_reply in the status column,
    // so the rows keep step with the readings. The second reading goes out although the first one
    // failed.
    QTest::newRow("live, CSV, no reply")
        << QStringList{"--fault", "silent"}
        << QStringList{"live", "--count", "2", "--every", "200", "--values", "2", "--format", "csv"}
        << good << 4 << QStringLiteral("^time,1#温度,1#湿度,status\n(\\S+ \\S+,,,no_reply\n){2}$")
        << QStringLiteral("2 次读取中有 2 次失败\n$")
        << QStringList{"02 03 00 00 00 02", "02 03 00 00 00 02"};
    // The values are null and not absent, so a consumer finds the same keys in each object whether
    // or not the logger replied.
    QTest::newRow("live, JSON, no reply")
        << QStringList{"--fault", "silent"}
        << QStringList{"live", "--values", "2", "--format", "json"} << good << 4
        << QStringLiteral("^\\{\"time\":\"[^\"]+\",\"1#温度\":null,\"1#湿度\":null,"
                          "\"status\":\"no_reply\"\\}\n$")
        << QStringLiteral("记录仪没有应答") << QStringList{"02 03 00 00 00 02"};

    // The line's faults: every read still goes out, the first failure is named.
    QTest::newRow("silent logger")
        << QStringList{"--fault", "silent"} << QStringList{"info"} << good << 4
        << QStringLiteral("^设备地址\\s+\\?\n")
        << QStringLiteral("^tq8860m-cli: 读取设备地址（地址 250）：记录仪没有应答\n$")
        << kInfoFrames;
    // The five bytes shown before the CRC hold the interval, 003C being 60. As the CRC does not
    // fit, the value is not printed; the bytes are quoted in the message. One frame only: this
    // command does not ask again, unlike a download.
    QTest::newRow("damaged replies")
        << QStringList{"--fault", "crc", "--fault-function", "3", "--fault-limit", "1"}
        << QStringList{"interval"} << good << 4 << QStringLiteral("^$")
        << QStringLiteral("^tq8860m-cli: 读取记录间隔：应答不完整或校验错误（收到 02 03 02 00 3C "
                          "\\S\\S \\S\\S）\n$")
        << QStringList{"02 03 00 2D 00 01"};
    // An exception reply is an answer, so the message speaks of a refusal and gives the code; the
    // silent rows speak of no answer.
    QTest::newRow("refusing logger")
        << QStringList{"--fault", "exception"} << QStringList{"clock"} << good << 4
        << QStringLiteral("^$")
        << QStringLiteral("^tq8860m-cli: 读取时钟：记录仪拒绝了请求（异常码 04）\n$")
        << QStringList{"02 03 00 1C 00 04"};
    // With --die-after 0 the simulator answers nothing from the start. The request is still sent,
    // because the port itself opens.
    QTest::newRow("dead line") << QStringList{"--die-after", "0"} << QStringList{"interval"} << good
                               << 4 << QStringLiteral("^$") << QStringLiteral("记录仪没有应答")
                               << QStringList{"02 03 00 2D 00 01"};

    // The command line and the account: nothing is sent.
    QTest::newRow("unknown command")
        << QStringList{} << QStringList{"frobnicate"} << good << 2 << QStringLiteral("^$")
        << QStringLiteral("^tq8860m-cli: 没有命令“frobnicate”（见 tq8860m-cli --help）\n$")
        << QStringList{};
    QTest::newRow("unknown option")
        << QStringList{} << QStringList{"info", "--frob"} << good << 2 << QStringLiteral("^$")
        << QStringLiteral("^tq8860m-cli: 未知的选项“frob”（见 tq8860m-cli info --help）\n$")
        << QStringList{};
    // The format is checked before the line is used, so a typing mistake does not cost eight
    // reads.
    QTest::newRow("unknown format")
        << QStringList{} << QStringList{"info", "--format", "xml"} << good << 2
        << QStringLiteral("^$") << QStringLiteral("--format 应为 text、csv 或 json")
        << QStringList{};
    // The wrong password is the right one with a character added, so a comparison that stopped at
    // the length of the right one would show up here. The port stays unused.
    QTest::newRow("wrong password")
        << QStringList{} << QStringList{"info"} << QByteArray("demo12345\n") << 5
        << QStringLiteral("^$") << QStringLiteral("^tq8860m-cli: 用户名或密码错误\n$")
        << QStringList{};
    // The name has the form of a device path, so the command line is accepted and the failure
    // comes from opening it: status 3.
    QTest::newRow("no such port")
        << QStringList{} << QStringList{"info", "--port", "/dev/tq8860m-none"} << good << 3
        << QStringLiteral("^$")
        << QStringLiteral(
               "^tq8860m-cli: 串口无法打开：/dev/tq8860m-none：设备 /dev/tq8860m-none 不存在")
        << QStringList{};
    // LPT1 does not have the form of a port name, so it is a mistake of the command line with
    // status 2, in contrast to the row above.
    QTest::newRow("not a port") << QStringList{} << QStringList{"info", "--port", "LPT1"} << good
                                << 2 << QStringLiteral("^$") << QStringLiteral("--port 应为 COMn")
                                << QStringList{};
}

// Runs one row. The simulator has to be up before the program starts, and it shares the program's
// folder. Output is checked before the exit status, so that a failing run shows its own text
// first.
void TestCliCommands::commands()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, password);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QStringList, frames);

    CliFolder folder;
    // Written for each row because the row chooses the password; only the owner may read or write
    // the file.
    folder.put(QStringLiteral("password"), password, QFile::ReadOwner | QFile::WriteOwner);
    SimProcess sim(simArgs, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    // A simulator at another address is reached only if the program is told of it. The value after
    // --address is copied from the simulator's arguments, so a row names it once.
    if (simArgs.contains(QStringLiteral("--address")))
        args << QStringLiteral("--address")
             << simArgs.at(simArgs.indexOf(QStringLiteral("--address")) + 1);

    const CliFolder::Run r = folder.run(args);
    QVERIFY(r.finished);
    QVERIFY2(matches(out, r.out), qPrintable(r.out));
    QVERIFY2(matches(err, r.err), qPrintable(r.err));
    QCOMPARE(r.exitCode, exitCode);
    // Compared as ordered lists: a frame too many, one too few or two swapped fail alike.
    if (frames != QStringList{QStringLiteral("*")})
        QCOMPARE(r.tx, frames);
    // The frames compared above come without their CRC, so this is where the CRC is checked: each
    // sent line of the trace must carry a good one. It runs for the "*" row too.
    for (const QString &line : r.trace)
        if (line.contains(QLatin1String(" TX ")))
            QVERIFY2(line.endsWith(QLatin1String("crc=ok")), qPrintable(line));
}

namespace {
// 30 records (840 bytes, 5 pages), and no more while the test runs.
const QStringList kThirtyRecords{QStringLiteral("--records"), QStringLiteral("30"),
                                 QStringLiteral("--interval"), QStringLiteral("0")};
const QRegularExpression kIsoTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
const QRegularExpression
    kTimeText(QStringLiteral("^\\d{4}年\\d\\d月\\d\\d日\\d\\d时\\d\\d分\\d\\d秒 $"));

// A record of the logger's memory, decoded here apart from the program:
// the memory from address 0 holds one record every 28 bytes for as long
// as they start with 5B 5D.
struct Decoded {
    // Built from the date and time digits of the record, with a year from 2000 on.
    QDateTime at;
    // Kept as whole hundredths, so that comparisons do not depend on floating-point rounding: 2530
    // is 25.30.
    QList<std::optional<int>> hundredths; // ten; none for FFFF
};

// Gives the tests values to compare with that do not come from the program's own decoder. A record
// is 28 bytes: 5B 5D, six bytes of time and ten words of two bytes. Decoding ends at the first
// place without 5B 5D or with fewer than 28 bytes left, so text without records gives an empty
// list.
QList<Decoded> decodeMemory(const QString &rawText)
{
    QByteArray memory;
    // The raw text puts its bytes between quotes and on several lines. Splitting at runs of blanks
    // and quotes leaves bare two-digit fields, and line ends inside a record do no harm.
    static const QRegularExpression separators(QStringLiteral("[\\s\"]+"));
    for (const QString &field : rawText.split(separators, Qt::SkipEmptyParts))
        memory.append(char(field.toInt(nullptr, 16)));
    QList<Decoded> records;
    // Goes through quint8 because char may be signed: FF would otherwise come out as -1 and spoil
    // both the sum of a word and the test for FFFF.
    const auto byte = [&memory](int at) { return int(quint8(memory.at(at))); };
    // The time is stored with one decimal digit in each half byte: 15 hexadecimal is 21, 21 / 16
    // is 1 and 21 % 16 is 5, which gives 15.
    const auto bcd = [&byte](int at) { return byte(at) / 16 * 10 + byte(at) % 16; };
    // The length is tested first, since the header and all later reads of this record rely on 28
    // bytes being there.
    for (int at = 0; at + 28 <= memory.size() && byte(at) == 0x5B && byte(at + 1) == 0x5D;
         at += 28) {
        Decoded d;
        // UTC has no change to summer time, so no time of day is skipped or moved and the text
        // made from it shows the digits of the record.
        d.at = QDateTime(QDate(2000 + bcd(at + 2), bcd(at + 3), bcd(at + 4)),
                         QTime(bcd(at + 5), bcd(at + 6), bcd(at + 7)), Qt::UTC);
        for (int i = 0; i < 10; ++i) {
            // The high byte comes first, from offset 8 up to 26 and 27 for the tenth word. 09 E2
            // is 9 * 256 + 226 = 2530, or 25.30.
            const int word = byte(at + 8 + 2 * i) * 256 + byte(at + 9 + 2 * i);
            // Has to come before the test for negative values, or FFFF would be taken as -1, that
            // is -0.01, instead of no reading. Words from 3100 up are negative: FF9C is 65436 -
            // 65536 = -100, or -1.00.
            if (word == 0xFFFF)
                d.hundredths.append(std::nullopt);
            else
                d.hundredths.append(word >= 0x3100 ? word - 0x10000 : word);
        }
        records.append(d);
    }
    return records;
}
} // namespace

// The three outputs of one download: the workbook the window exports, CSV
// and JSON, each with a row for every record, and in every row the values
// the logger's memory holds, decoded apart: channel 5 has no sensor, so its
// cells are empty, its CSV fields empty and its JSON values null.
void TestCliCommands::downloadOutputs()
{
    CliFolder folder;
    // With --interval 0 the memory does not change between the three downloads, so the raw text of
    // the first can be held against the CSV and JSON of the later ones.
    SimProcess sim(kThirtyRecords, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    const CliFolder::Run xlsRun = folder.run(
        {"download", "--out", folder.file("records.xls"), "--raw", folder.file("raw.txt")});
    QCOMPARE(xlsRun.err, QString());
    QCOMPARE(xlsRun.exitCode, 0);
    // The count and the pointer, then the five pages that hold records.
    QCOMPARE(xlsRun.tx.mid(0, 3),
             QStringList({"02 03 00 26 00 01", "02 03 00 27 00 02", "02 04 00 00 00 64"}));
    // The address counts bytes and the length counts registers: a page is 0064 = 100 registers or
    // 200 bytes, and the fifth page starts at 4 * 200 = 800, which is 0320.
    QCOMPARE(xlsRun.tx.last(), QStringLiteral("02 04 03 20 00 64"));
    // Two reads for count and pointer and five pages: 840 bytes at 200 a page is 4.2, so the fifth
    // page is needed for the last 40 bytes.
    QCOMPARE(xlsRun.tx.size(), 7);
    // Every read went to page.txt, as the window's downloads leave it.
    QCOMPARE(folder.read("page.txt").count("\r\n"), 5);

    const QList<Decoded> memory = decodeMemory(QString::fromUtf8(folder.read("raw.txt")));
    QCOMPARE(memory.size(), 30);
    // Makes sure that the memory does hold words without a reading; otherwise the checks for empty
    // cells below would pass without having tested one.
    QVERIFY(!memory.first().hundredths.at(8) && !memory.first().hundredths.at(9));

    // Read back cell by cell, with rows and columns counted from 1: row 1 is the title, row 2 the
    // headings, and the records start in row 3.
    const XlsContent xls = readXls(folder.file("records.xls"));
    QVERIFY2(xls.ok, qPrintable(xls.error));
    QCOMPARE(xls.cells.value({1, 1}), QStringLiteral("温湿度数据在线记录系统表"));
    QCOMPARE(xls.cells.value({2, 1}), QStringLiteral("日期"));
    QCOMPARE(xls.cells.value({2, 11}), QStringLiteral("5#湿度"));
    QVERIFY(!xls.cells.contains({2, 12}));
    // At least two digits stand before the point, so 5.30 has to be written as 05.30.
    static const QRegularExpression cellNumber(QStringLiteral("^-?\\d{2,}\\.\\d\\d$"));
    for (int r = 0; r < 30; ++r) {
        const int row = r + 3;
        QCOMPARE(xls.cells.value({row, 1}),
                 memory.at(r).at.toString(QStringLiteral("yyyy年MM月dd日HH时mm分ss秒 ")));
        // Goes one past the ten values on purpose: value(10) lies outside the list and gives an
        // empty optional, which checks that column 12 holds nothing.
        for (int i = 0; i < 11; ++i) {
            const auto h = memory.at(r).hundredths.value(i);
            QCOMPARE(xls.cells.contains({row, i + 2}), h.has_value());
            if (!h)
                continue;
            const QString cell = xls.cells.value({row, i + 2});
            QVERIFY2(cellNumber.match(cell).hasMatch(), qPrintable(cell));
            // Rounded back to hundredths, as a number such as 25.31 has no exact double and 25.31
            // * 100 need not be exactly 2531.
            QCOMPARE(qRound(cell.toDouble() * 100), *h);
        }
    }
    // Thirty records fill rows 3 to 32, so row 33 must be empty.
    QVERIFY(!xls.cells.contains({33, 1}));

    const CliFolder::Run csvRun = folder.run({"download", "--out", folder.file("records.csv")});
    QCOMPARE(csvRun.err, QString());
    QCOMPARE(csvRun.exitCode, 0);
    // The heading row is used twice: as the first line of the expected CSV and, further down, as
    // the source of the JSON keys.
    QStringList expected{
        "time,1#温度,1#湿度,2#温度,2#湿度,3#温度,3#湿度,4#温度,4#湿度,5#温度,5#湿度"};
    for (const Decoded &d : memory) {
        QStringList fields{d.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        for (const auto &h : d.hundredths)
            fields << (h ? QString::number(*h / 100.0, 'f', 2) : QString());
        expected << fields.join(u',');
    }
    // Compared line by line as a whole, so order, number of rows and empty fields are all covered.
    // The empty piece behind the last line end is dropped.
    QCOMPARE(QString::fromUtf8(folder.read("records.csv")).split(u'\n', Qt::SkipEmptyParts),
             expected);

    const CliFolder::Run jsonRun = folder.run({"download", "--out", folder.file("records.json")});
    QCOMPARE(jsonRun.err, QString());
    QCOMPARE(jsonRun.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(folder.read("records.json"), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.array().size(), 30);
    for (int r = 0; r < 30; ++r) {
        const QJsonObject o = doc.array().at(r).toObject();
        // The time and ten values. A channel without a sensor still has its two keys, so the size
        // is the same for each record.
        QCOMPARE(o.size(), 11);
        QCOMPARE(o.value("time").toString(),
                 memory.at(r).at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        for (int i = 0; i < 10; ++i) {
            // Field 0 of the heading is the time, so value i has its name in field i + 1.
            const QJsonValue v = o.value(expected.first().section(u',', i + 1, i + 1));
            const auto h = memory.at(r).hundredths.at(i);
            // A key that is not there gives an undefined value, which is not null, so a channel
            // left out altogether fails here as well.
            QCOMPARE(v.isNull(), !h.has_value());
            if (h)
                QCOMPARE(qRound(v.toDouble() * 100), *h);
        }
    }
}

// Pages the line went dead for are named; their records are left out, the
// others are written all the same.
void TestCliCommands::downloadNamesMissingPages()
{
    CliFolder folder;
    // The count, the pointer and two pages are answered, then nothing.
    SimProcess sim(kThirtyRecords + QStringList{"--die-after", "4"}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const CliFolder::Run r = folder.run({"download", "--out", folder.file("records.csv")});
    // Status 4 although a file was written: a script can tell a partial download from a whole one.
    QCOMPARE(r.exitCode, 4);
    QVERIFY2(r.err.endsWith(QStringLiteral("tq8860m-cli: 共 5 页，其中 3 页没有读到：第 3～5 页；"
                                           "它们的记录不在 %1 中\n")
                                .arg(folder.file("records.csv"))),
             qPrintable(r.err));
    // Two pages are 400 bytes. Fourteen records take 392 of them, and the 8 bytes left are the
    // header and time of record 15, whose values lie on page 3. It is dropped, not written with
    // invented values.
    QVERIFY2(r.err.contains(QStringLiteral("被它截断的 1 条记录已略去")), qPrintable(r.err));
    // Pages 1 and 2 hold records 1-14 whole, and the start of record 15.
    QCOMPARE(QString::fromUtf8(folder.read("records.csv")).count(u'\n'), 1 + 14);
}

// One fault on the replies of page 3, on a line paced at 9600 baud: the
// download still gets every page as the logger holds it (a second download,
// after the fault, tells), none shifted.
void TestCliCommands::downloadThroughOneFault_data()
{
    QTest::addColumn<QStringList>("fault");
    // Counts all requests for the page, the first one included: 2 is one retry, 3 is two.
    QTest::addColumn<int>("reads"); // of page 3
    // A page at 9600 baud waits 222 ms on the wire and 100 ms more. Late by
    // more than two such windows, the retry's own answer comes behind the
    // late one, after the retry's window: a second retry.
    QTest::newRow("a lost request") << QStringList{"--fault", "silent"} << 2;
    // The 222 ms are 8 bytes of request and 205 of reply at ten bits each: 2130 bits at 9600 baud.
    // With the 100 ms more a window is 322 ms and two are 644, so 160 and 480 ms fall inside two
    // windows and 1000 ms does not.
    QTest::newRow("late by 160 ms") << QStringList{"--fault", "late", "--late-ms", "160"} << 2;
    QTest::newRow("late by 480 ms") << QStringList{"--fault", "late", "--late-ms", "480"} << 2;
    QTest::newRow("late by 1000 ms") << QStringList{"--fault", "late", "--late-ms", "1000"} << 3;
    QTest::newRow("device failure (04)") << QStringList{"--fault", "exception"} << 2;
}

void TestCliCommands::downloadThroughOneFault()
{
    QFETCH(QStringList, fault);
    QFETCH(int, reads);
    CliFolder folder;
    // Pages are the requests with function 4, while count and pointer use function 3. Every third
    // request of function 4, limited to one fault, is therefore page 3 of the first download, and
    // the second download meets no fault.
    SimProcess sim(kThirtyRecords + fault +
                       QStringList{"--fault-function", "4", "--fault-every", "3", "--fault-limit",
                                   "1", "--pace", "9600"},
                   folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const CliFolder::Run faulted =
        folder.run({"download", "--out", folder.file("a.csv"), "--raw", folder.file("a.txt")});
    // A fault that a retry has made good is not reported: no message and status 0.
    QCOMPARE(faulted.err, QString());
    QCOMPARE(faulted.exitCode, 0);
    // Page 3 was asked for again.
    QCOMPARE(faulted.tx.count(QStringLiteral("02 04 01 90 00 64")), reads);
    // The reference for the comparison. A reply does not say which page it belongs to, so a late
    // page 3 could be taken for page 4 without any error; only a second look at the same memory
    // shows that.
    const CliFolder::Run clean =
        folder.run({"download", "--out", folder.file("b.csv"), "--raw", folder.file("b.txt")});
    QCOMPARE(clean.exitCode, 0);
    // Two reads and five pages without a repeat, which confirms that the fault was used up.
    QCOMPARE(clean.tx.size(), 7);
    QCOMPARE(folder.read("a.txt"), folder.read("b.txt"));
    QCOMPARE(folder.read("a.csv"), folder.read("b.csv"));
    // Two equal files could both be short, so the number of records is checked as well.
    QCOMPARE(decodeMemory(QString::fromUtf8(folder.read("a.txt"))).size(), 30);
}

// The simulator goes away in the middle of a download of the whole memory:
// the port is seen closed, and the command ends at once with exit status 3.
void TestCliCommands::downloadEndsWhenThePortCloses()
{
    CliFolder folder;
    SimProcess sim(kThirtyRecords + QStringList{"--pace", "9600"}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QProcess cli;
    // Started without waiting for its end, because the simulator has to be stopped while the
    // download runs.
    cli.start(qEnvironmentVariable("TQ_CLI"),
              {"download", "--all", "--out", folder.file("a.csv"), "--folder", folder.path(),
               "--user", "demo", "--password-file", folder.file("password")});
    QVERIFY(cli.waitForStarted());
    // The wait must time out here. If it does not, the download ended early and the rest of the
    // test would prove nothing.
    QVERIFY(!cli.waitForFinished(1500)); // some pages in
    QElapsedTimer clock;
    // Started before stop(), so the time measured below includes ending the simulator.
    clock.start();
    QVERIFY(sim.stop());
    QVERIFY(cli.waitForFinished(10000));
    QCOMPARE(cli.exitCode(), 3);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(err.endsWith(QStringLiteral("tq8860m-cli: 串口 COM1 已关闭\n")), qPrintable(err));
    // At once: not after the timeouts of the pages left.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

void TestCliCommands::downloadChecksItsFilesFirst_data()
{
    QTest::addColumn<QStringList>("files"); // --out, then --raw when given
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err"); // a pattern

    QTest::newRow("--out and --raw the same file")
        << QStringList{"old.csv", "old.csv"} << 2
        << QStringLiteral("old.csv 和 .*old.csv 是同一个文件");
    // Needs the folder "sub" to exist, as a path through a folder that is not there leads nowhere.
    // Comparing the paths as text would miss this pair.
    QTest::newRow("the same file by another path")
        << QStringList{"old.csv", "sub/../old.csv"} << 2 << QStringLiteral("是同一个文件");
    QTest::newRow("--raw a link to the --out file")
        << QStringList{"old.csv", "link.txt"} << 2 << QStringLiteral("是同一个文件");
    // page.txt is where the program itself records its reads, so it counts as an output even
    // though no option names it.
    QTest::newRow("--raw the program's page.txt")
        << QStringList{"new.csv", "page.txt"} << 2
        << QStringLiteral("page.txt 和 .*page.txt 是同一个文件");
    QTest::newRow("a missing output folder")
        << QStringList{"none/new.csv"} << 6 << QStringLiteral("文件夹 .*none 不存在");
    QTest::newRow("a missing folder for --raw")
        << QStringList{"new.csv", "none/raw.txt"} << 6 << QStringLiteral("文件夹 .*none 不存在");
    // The folder has an accepted ending, so only a look at what is there can tell that it is not a
    // file.
    QTest::newRow("--out a folder")
        << QStringList{"folder.csv"} << 6 << QStringLiteral("folder.csv 是一个文件夹");
    QTest::newRow("a folder that takes no file")
        << QStringList{"locked/new.csv"} << 6 << QStringLiteral("文件夹 .*locked 不能写（");
}

// Before the line is used: a download of 80 s must not find at its end that
// its output cannot be written, or that one output would replace another.
void TestCliCommands::downloadChecksItsFilesFirst()
{
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    CliFolder folder;
    // The three folders and the link are made for all rows, so each row differs only in its
    // arguments.
    QVERIFY(QDir(folder.path()).mkpath("sub"));
    QVERIFY(QDir(folder.path()).mkpath("folder.csv"));
    QVERIFY(QDir(folder.path()).mkpath("locked"));
    // Entering and listing are allowed and writing is not, so a new file cannot be made in it.
    QVERIFY(QFile::setPermissions(folder.file("locked"), QFile::ReadOwner | QFile::ExeOwner));
    // Root may write in spite of the permissions, so the row cannot be shown for that user. Only
    // this row is skipped; the others do not depend on it.
    if (QFileInfo(folder.file("locked")).isWritable() && files.first().startsWith("locked"))
        QSKIP("permissions do not stop root");
    // The contents stand for earlier work. The end of the test checks that both files still hold
    // these exact bytes.
    folder.put("old.csv", "yesterday's records\n");
    folder.put("page.txt", "\" 5B 5D\"\r\n");
    QVERIFY(QFile::link(folder.file("old.csv"), folder.file("link.txt")));
    SimProcess sim(kThirtyRecords, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    QStringList args{"download", "--out", folder.file(files.at(0))};
    if (files.size() > 1)
        args << "--raw" << folder.file(files.at(1));
    const CliFolder::Run r = folder.run(args);
    // Given back before the checks, because a failing check returns at once and would leave the
    // folder locked.
    QFile::setPermissions(folder.file("locked"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(matches(QStringLiteral("^tq8860m-cli: .*") + err + QStringLiteral(".*\n$"), r.err),
             qPrintable(r.err));
    // No frame at all: the refusal came before the line was used and not after the first read.
    QCOMPARE(r.tx, QStringList());
    QCOMPARE(folder.read("old.csv"), QByteArray("yesterday's records\n"));
    QCOMPARE(folder.read("page.txt"), QByteArray("\" 5B 5D\"\r\n"));
}

// The raw data text kept by --raw, and page.txt, give the same output again:
// page.txt keeps every download, and a record read twice is one record.
void TestCliCommands::exportOfTheRawText()
{
    CliFolder folder;
    {
        // Lives only inside this block, so the exports below run after the simulator object is
        // gone.
        SimProcess sim(kThirtyRecords, folder.path());
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // The second run replaces raw.txt and records.csv but adds to page.txt. That gives one raw
        // text with each record once and one with each record twice.
        for (int i = 0; i < 2; ++i) {
            const CliFolder::Run r = folder.run(
                {"download", "--out", folder.file("records.csv"), "--raw", folder.file("raw.txt")});
            QCOMPARE(r.exitCode, 0);
        }
    }
    // Five pages from each of the two downloads, one line a page.
    QCOMPARE(folder.read("page.txt").count("\r\n"), 10);
    const QByteArray downloaded = folder.read("records.csv");
    for (const QString &raw : {QStringLiteral("raw.txt"), QStringLiteral("page.txt")}) {
        // No account and no port: the logger is not asked.
        const CliFolder::Run r =
            folder.run({"export", folder.file(raw), "--out", folder.file("again.csv")}, false);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.tx, QStringList());
        // For page.txt this proves the merging: without it the file would hold 60 records instead
        // of 30.
        QCOMPARE(folder.read("again.csv"), downloaded);
    }
    // A command that fails leaves an older output as it was.
    const CliFolder::Run missing =
        folder.run({"export", folder.file("none.txt"), "--out", folder.file("again.csv")}, false);
    QCOMPARE(missing.exitCode, 6);
    QVERIFY2(missing.err.startsWith(QStringLiteral("tq8860m-cli: 原始数据文件无法读取：")),
             qPrintable(missing.err));
    QCOMPARE(folder.read("again.csv"), downloaded);
    // The ending of --out chooses the format, and .txt stands for none, so this is a command line
    // mistake with status 2, not a file error with 6.
    const CliFolder::Run badEnding =
        folder.run({"export", folder.file("raw.txt"), "--out", folder.file("x.txt")}, false);
    QCOMPARE(badEnding.exitCode, 2);
    const CliFolder::Run noFolder =
        folder.run({"export", folder.file("raw.txt"), "--out", folder.file("none/x.csv")}, false);
    QCOMPARE(noFolder.exitCode, 6);
    QVERIFY2(noFolder.err.contains(QStringLiteral("不存在")), qPrintable(noFolder.err));
    // Writing over the file being read is refused like two outputs of one name, and the file keeps
    // its content.
    const CliFolder::Run itself =
        folder.run({"export", folder.file("again.csv"), "--out", folder.file("again.csv")}, false);
    QCOMPARE(itself.exitCode, 2);
    QCOMPARE(folder.read("again.csv"), downloaded);
}

// What is not a record is told in one line on the standard error, with exit
// status 4, and the whole records are written all the same; two records of
// one time are both kept, and told, with exit status 0.
void TestCliCommands::exportTellsWhatIsNotARecord()
{
    CliFolder folder;
    const QString good = fixture::record(fixture::kTime, fixture::kTen);
    const QString other = fixture::record(QStringLiteral("15 07 30 08 49 24"), fixture::kTen);
    // Four pieces: a whole record, one dated 30 February, another whole record, and one that
    // breaks off at the end of the text. The line end between the first two is not part of any
    // record and is not complained about.
    folder.put("cut.txt", (good + QStringLiteral("\r\n") +
                           fixture::record(QStringLiteral("15 02 30 08 44 24"), fixture::kTen) +
                           other + fixture::partialRecord(fixture::kTime, {"0102"}))
                              .toUtf8());
    const CliFolder::Run cut =
        folder.run({"export", folder.file("cut.txt"), "--out", folder.file("cut.csv")}, false);
    QCOMPARE(cut.exitCode, 4);
    QCOMPARE(cut.err,
             QStringLiteral("tq8860m-cli: 有 1 条记录不完整（字节不全，夹有不是字节的内容或"
                            "另一条记录的开头，或数据源在记录中间结束），已略去；有 1 条"
                            "记录的日期时间无效（日期不存在，或时、分、秒超出范围），已略"
                            "去\n"));
    // The heading and the two whole records. The bad date in the middle does not take the record
    // behind it along.
    QCOMPARE(QString::fromUtf8(folder.read("cut.csv")).count(u'\n'), 3);

    // The third record has the time of the first but other values, and it comes after a later one,
    // which makes both one equal time and one step back. Identical records would be merged, as
    // exportOfTheRawText shows; these differ and all stay.
    folder.put("two.txt", (good + other + fixture::record(fixture::kTime, {"0102"})).toUtf8());
    const CliFolder::Run two =
        folder.run({"export", folder.file("two.txt"), "--out", folder.file("two.json")}, false);
    QCOMPARE(two.exitCode, 0);
    QCOMPARE(two.err, QStringLiteral("tq8860m-cli: 有 1 条记录与前面另一条不同的记录时间相同，记录"
                                     "时间有 1 处倒退：数据源可能含有不止一台记录仪的数据（或记录"
                                     "仪清空过、时钟调回过），这些记录都已保留\n"));
    QCOMPARE(QJsonDocument::fromJson(folder.read("two.json")).array().size(), 3);
}

void TestCliCommands::statsOfTheRawText_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a pattern
    QTest::addColumn<QString>("err");

    const QString header =
        QStringLiteral("series,unit,count,minimum,minimum_at,maximum,maximum_at,mean,mean_kinetic,"
                       "seconds_below,seconds_above\n");
    // 25.32 is the mean kinetic temperature worked out apart (25.32002).
    QTest::newRow("csv, an upper limit")
        << QStringList{"--format", "csv", "--t-high", "25.315"} << 0
        << QRegularExpression::escape(
               header +
               "1#温度,℃,4,25.30,2015-07-30 08:00:00,25.35,2015-07-30 08:15:00,25.32,25.32,0,600\n"
               "1#湿度,%RH,4,60.20,2015-07-30 08:00:00,60.20,2015-07-30 08:00:00,60.20,,0,0\n")
        << QString();
    // All four humidities of 60.20 are below 61: 4 * 300 = 1200 seconds, so the last reading
    // counts for a full interval too. The first object is matched literally through escape(), and
    // the part behind it is a pattern of its own.
    QTest::newRow("json, a lower limit on the humidities")
        << QStringList{"--format", "json", "--rh-low", "61"} << 0
        << QRegularExpression::escape(
               "{\"series\":\"1#温度\",\"unit\":\"℃\",\"count\":4,\"minimum\":25.30,"
               "\"minimum_at\":\"2015-07-30 08:00:00\",\"maximum\":25.35,"
               "\"maximum_at\":\"2015-07-30 08:15:00\",\"mean\":25.32,\"mean_kinetic\":25.32,"
               "\"seconds_below\":0,\"seconds_above\":0}\n") +
               QStringLiteral(".*\"mean_kinetic\":null,\"seconds_below\":1200,"
                              "\"seconds_above\":0\\}\n")
        << QString();
    QTest::newRow("text") << QStringList{} << 0
                          << QStringLiteral(
                                 "1#温度  读数个数 4  最小值 25.30 ℃（2015-07-30 08:00:00）.*"
                                 "平均动力学温度 25.32 ℃\n1#湿度  读数个数 4 .*平均值 60.20 %RH\n")
                          << QString();
    QTest::newRow("a limit that is no number")
        << QStringList{"--t-low", "cold"} << 2 << QString()
        << QStringLiteral("tq8860m-cli: --t-low 应为数值，而不是“cold”\n");
    // Each limit is a valid number, but the pair would leave no value between them, so the two are
    // checked together.
    QTest::newRow("limits the wrong way round")
        << QStringList{"--t-low", "30", "--t-high", "20"} << 2 << QString()
        << QStringLiteral("tq8860m-cli: --t-low 大于 --t-high\n");
}

// The statistics of a raw text, without an account or a port: two values a
// record, four records five minutes apart.
void TestCliCommands::statsOfTheRawText()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    CliFolder folder;
    QString raw;
    // In hundredths 2530, 2531, 2532 and 2535. They add up to 101.28 degrees, and a quarter of
    // that is the mean of 25.32 in the rows.
    const QStringList temperatures{"09E2", "09E3", "09E4", "09E7"}; // 25.30 … 25.35
    // Minutes 00, 05, 10 and 15, padded to two digits because the record keeps them digit by
    // digit. 1784 hexadecimal is 6020, a humidity of 60.20.
    for (int m = 0; m < 4; ++m)
        raw += fixture::record(QStringLiteral("15 07 30 08 %1 00").arg(m * 5, 2, 10, QChar(u'0')),
                               {temperatures.at(m), "1784"});
    folder.put("raw.txt", raw.toUtf8());
    const CliFolder::Run r =
        folder.run(QStringList{"stats", folder.file("raw.txt"), "--values", "2"} + args, false);
    // Compared exactly, unlike the output, so a row without a message allows no warning either.
    QCOMPARE(r.err, err);
    QCOMPARE(r.exitCode, exitCode);
    // The anchors are added here, so a row with an empty pattern demands empty output.
    QVERIFY2(matches(QStringLiteral("^") + out + QStringLiteral("$"), r.out), qPrintable(r.out));
    QCOMPARE(r.tx, QStringList());
}

// The simulator ended mid-run and a new one started on the same COM number,
// as an adapter pulled out and plugged in again: one line when the port goes,
// one when it is back, a reading without reply between, then readings again.
void TestCliCommands::liveWaitsForThePort()
{
    CliFolder folder;
    // Put in place before the simulator starts. While the simulator runs, COM1 stands for its
    // device path, as the messages checked below show.
    folder.put(QStringLiteral("ports.map"), "COM1=/dev/tq-unplugged\n");
    SimProcess sim({}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QProcess live;
    // Fourteen readings 300 ms apart span 13 * 300 = 3900 ms. The unplugging and the return both
    // have to fall into that time for the last row to be good again.
    live.start(qEnvironmentVariable("TQ_CLI"),
               {"live", "--every", "300", "--count", "14", "--values", "2", "--format", "csv",
                "--folder", folder.path(), "--user", "demo", "--password-file",
                folder.file("password")});
    QByteArray out, err;
    // Waits until one of the two outputs holds a text or the time is up, and returns whether it is
    // there. Both outputs are collected on each pass, whichever is awaited, so nothing read on the
    // way is lost to the checks at the end.
    const auto readUntil = [&](QByteArray &buffer, const QByteArray &what, int ms) {
        QDeadlineTimer deadline(ms);
        while (!buffer.contains(what) && !deadline.hasExpired()) {
            // Waits on standard output alone, so the short limit of 100 ms sets how late a message
            // on standard error may be noticed.
            live.waitForReadyRead(100);
            out += live.readAllStandardOutput();
            err += live.readAllStandardError();
        }
        return buffer.contains(what);
    };
    // One good reading first, so that the port is known to have worked before it goes.
    QVERIFY(readUntil(out, ",ok\n", 10000));
    // Kept because the simulator started again may get another device path, and the first message
    // names the old one.
    const QString before = sim.devicePath();
    QVERIFY(sim.stop());
    QVERIFY2(readUntil(err, "正在等待重新连接", 5000), err.constData());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QVERIFY2(readUntil(err, "已重新连接", 3500), err.constData());
    QVERIFY(live.waitForFinished(20000));
    // What arrived between the last pass of readUntil and the end of the program.
    out += live.readAllStandardOutput();
    err += live.readAllStandardError();
    // The port came back and the count was completed, but some readings failed, so the status is 4
    // and not 0 or 3.
    QCOMPARE(live.exitCode(), 4);
    const QStringList lines = QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0),
             QStringLiteral("tq8860m-cli: 串口 COM1（%1）已断开，正在等待重新连接…").arg(before));
    QCOMPARE(lines.at(1),
             QStringLiteral("tq8860m-cli: 串口 COM1（%1）已重新连接").arg(sim.devicePath()));
    QVERIFY2(lines.at(2).contains(QStringLiteral("14 次读取中有")), qPrintable(lines.at(2)));
    const QStringList rows = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts).mid(1);
    // Readings without a reply count towards --count, so there are 14 rows behind the heading
    // however long the port was away.
    QCOMPARE(rows.size(), 14);
    QVERIFY(rows.last().endsWith(QStringLiteral(",ok")));
    QVERIFY(rows.filter(QStringLiteral(",,,no_reply")).size() >= 1);
}

// With --count, a port that does not come back ends the run: exit status 3.
void TestCliCommands::liveGivesUpOnThePort()
{
    CliFolder folder;
    folder.put(QStringLiteral("ports.map"), "COM1=/dev/tq-unplugged\n");
    SimProcess sim({}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QProcess live;
    // A hundred readings would take about 30 seconds, far more than the 10 allowed below, so only
    // the one second of --reconnect-wait can end the run in time.
    live.start(qEnvironmentVariable("TQ_CLI"),
               {"live", "--every", "300", "--count", "100", "--reconnect-wait", "1", "--values",
                "2", "--folder", folder.path(), "--user", "demo", "--password-file",
                folder.file("password")});
    // The port goes away only after something was printed, so the run has lost a working port and
    // not failed to open one.
    QVERIFY(live.waitForReadyRead(10000));
    QVERIFY(sim.stop());
    QVERIFY(live.waitForFinished(10000));
    QCOMPARE(live.exitCode(), 3);
    const QString err = QString::fromUtf8(live.readAllStandardError());
    QVERIFY2(err.endsWith(QStringLiteral("断开后 1 秒内没有重新连接\n")), qPrintable(err));
    QVERIFY2(QString::fromUtf8(live.readAllStandardOutput()).contains(QStringLiteral("无应答")),
             "no reading marked");
}

// SIGTERM ends a command between two requests: an endless live reading
// ends as it normally does; a download ends interrupted, writing nothing.
void TestCliCommands::signalEndsACommand()
{
    CliFolder folder;
    // Paced like a 9600 baud line: the whole memory takes a minute.
    SimProcess sim({"--records", "1638", "--pace", "9600"}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const QStringList account{"--folder", folder.path(),     "--user",
                              "demo",     "--password-file", folder.file("password")};

    QProcess live;
    // Without --count the reading has no end of its own, so the status 0 checked below can only
    // come from the signal.
    live.start(qEnvironmentVariable("TQ_CLI"), QStringList{"live", "--every", "200"} + account);
    QVERIFY(live.waitForReadyRead(10000));
    live.terminate();
    QVERIFY(live.waitForFinished(5000));
    // A process killed by the signal would be reported as crashed. A normal exit shows that the
    // program caught it and finished by itself.
    QCOMPARE(live.exitStatus(), QProcess::NormalExit);
    QCOMPARE(live.exitCode(), 0);
    QVERIFY(live.readAllStandardOutput().startsWith(
        QDate::currentDate().toString(Qt::ISODate).toUtf8()));

    QProcess download;
    download.start(qEnvironmentVariable("TQ_CLI"),
                   QStringList{"download", "--all", "--out", folder.file("records.csv")} + account);
    // A fixed wait, since there is no output to wait for: the message on interruption is all that
    // this download prints on standard error.
    QTest::qWait(2000);
    download.terminate();
    QVERIFY(download.waitForFinished(5000));
    QCOMPARE(download.exitStatus(), QProcess::NormalExit);
    // 130 keeps an interrupted download apart from the failures numbered 2 to 6.
    QCOMPARE(download.exitCode(), 130);
    QCOMPARE(QString::fromUtf8(download.readAllStandardError()),
             QStringLiteral("tq8860m-cli: 已中断\n"));
    QVERIFY(!QFile::exists(folder.file("records.csv")));

    // An output that was there stays as it was.
    folder.put("records.csv", "yesterday's records\n");
    download.start(qEnvironmentVariable("TQ_CLI"),
                   QStringList{"download", "--all", "--out", folder.file("records.csv")} + account);
    QTest::qWait(2000);
    download.terminate();
    QVERIFY(download.waitForFinished(5000));
    QCOMPARE(download.exitCode(), 130);
    QCOMPARE(folder.read("records.csv"), QByteArray("yesterday's records\n"));
    // Nothing else may begin with the output's name, so a partly written file beside it, left over
    // from the interrupted run, would be found.
    QCOMPARE(QDir(folder.path()).entryList({"records.csv*"}, QDir::Files | QDir::Hidden),
             QStringList{"records.csv"});
}

void TestCliCommands::portGivenAsDevice()
{
    CliFolder folder;
    SimProcess sim({}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    // Not through the port map: COM7 has no entry.
    const CliFolder::Run r =
        folder.run({QStringLiteral("interval"), QStringLiteral("--port"), sim.devicePath()});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("60\n"));
    QCOMPARE(r.exitCode, 0);
    // With no entry in the map, COMn falls back to the serial device numbered one lower: COM7 is
    // /dev/ttyS6. The message names both.
    const CliFolder::Run com7 =
        folder.run({QStringLiteral("interval"), QStringLiteral("--port"), QStringLiteral("COM7")});
    QCOMPARE(com7.exitCode, 3);
    QVERIFY2(com7.err.startsWith(QStringLiteral("tq8860m-cli: 串口无法打开：COM7 (/dev/ttyS6)：")),
             qPrintable(com7.err));
}

// The same logger behind a serial device server: the same requests, the same
// memory, the same outputs, whether COM1 of the port map or --port names the
// TCP address.
void TestCliCommands::tcpPortDownloadsAsSerial()
{
    // One clock for both: records are dated back from it, so two simulators
    // started a second apart would otherwise hold different memories.
    const QStringList sameMemory = kThirtyRecords + QStringList{"--clock", "2026-12-18 06:00:00"};
    CliFolder serialFolder;
    SimProcess serial(sameMemory, serialFolder.path());
    QVERIFY2(serial.start(), qPrintable(serial.errorString()));
    CliFolder tcpFolder;
    // Port 0 lets the system choose a free one, so runs side by side do not collide; devicePath()
    // tells which it was. Only this simulator is paced, which must change neither the frames nor
    // the data.
    SimProcess tcp(sameMemory + QStringList{"--tcp", "0", "--pace", "9600"}, tcpFolder.path());
    QVERIFY2(tcp.start(), qPrintable(tcp.errorString()));
    QVERIFY2(tcp.devicePath().startsWith(QLatin1String("tcp://127.0.0.1:")),
             qPrintable(tcp.devicePath()));
    QVERIFY(tcpFolder.read("ports.map").contains("COM1=" + tcp.devicePath().toUtf8()));

    const QStringList download{"download", "--out", "records.csv", "--raw", "raw.txt"};
    // Turns the plain names at positions 2 and 4, the values of --out and --raw, into paths in the
    // given folder. Options added after them do not move these positions.
    auto inFolder = [](const CliFolder &f, QStringList args) {
        args[2] = f.file(args[2]);
        args[4] = f.file(args[4]);
        return args;
    };
    const CliFolder::Run s = serialFolder.run(inFolder(serialFolder, download));
    QCOMPARE(s.exitCode, 0);
    const CliFolder::Run t = tcpFolder.run(inFolder(tcpFolder, download));
    QCOMPARE(t.err, QString());
    QCOMPARE(t.exitCode, 0);
    QCOMPARE(t.tx, s.tx);
    // Two files that were never written would compare as equal, so one of them has to be shown to
    // have content.
    QVERIFY(!serialFolder.read("raw.txt").isEmpty());
    QCOMPARE(tcpFolder.read("raw.txt"), serialFolder.read("raw.txt"));
    QCOMPARE(tcpFolder.read("records.csv"), serialFolder.read("records.csv"));

    // Named outright, past the port map, with no network margin at all.
    const CliFolder::Run d =
        tcpFolder.run(inFolder(tcpFolder, download) +
                      QStringList{"--port", tcp.devicePath(), "--net-margin", "0"});
    QCOMPARE(d.err, QString());
    QCOMPARE(d.exitCode, 0);
    QCOMPARE(tcpFolder.read("raw.txt"), serialFolder.read("raw.txt"));
}

void TestCliCommands::tcpPortErrorsAreNamed_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    // A port nobody listens on: taken, then let go.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString free = QString::number(server.serverPort());
    server.close();

    // The address is well formed and the failure comes from connecting, so the status is 3. Both
    // places of %1 take the same port number.
    QTest::newRow("refused") << QStringList{"--port", "tcp://127.0.0.1:" + free} << 3
                             << QStringLiteral("网络端口无法连接：tcp://127.0.0.1:%1：主机 "
                                               "127.0.0.1 拒绝了端口 %1 上的连接")
                                    .arg(free);
    // Names ending in .invalid are reserved and never resolve, so the result does not depend on
    // the network the test runs in.
    QTest::newRow("unknown host")
        << QStringList{"--port", "tcp://no-such-host.invalid:4001"} << 3
        << QStringLiteral("网络端口无法连接：tcp://no-such-host.invalid:4001：找不到主机 "
                          "no-such-host.invalid（连接端口 4001）");
    QTest::newRow("no port") << QStringList{"--port", "tcp://127.0.0.1"} << 2
                             << QStringLiteral("--port tcp://127.0.0.1：缺少端口号");
    // 70000 is above 65535, the highest TCP port. Only the start of the message is given, which is
    // enough because the check uses startsWith.
    QTest::newRow("port out of range") << QStringList{"--port", "tcp://127.0.0.1:70000"} << 2
                                       << QStringLiteral("--port tcp://127.0.0.1:70000：");
    // The margin can stand in the address as well as in --net-margin; both are held to 0 to 60000,
    // and each message names the place of the mistake.
    QTest::newRow("bad margin in the address")
        << QStringList{"--port", "tcp://127.0.0.1:4001?margin=soon"} << 2
        << QStringLiteral("--port tcp://127.0.0.1:4001?margin=soon：margin 应为 0 到 60000");
    QTest::newRow("bad --net-margin")
        << QStringList{"--port", "tcp://127.0.0.1:" + free, "--net-margin", "-5"} << 2
        << QStringLiteral("--net-margin 应为 0 到 60000 的毫秒数，而不是“-5”");
}

// A connection that cannot be made says to what and why, and sends nothing.
void TestCliCommands::tcpPortErrorsAreNamed()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    CliFolder folder;
    const CliFolder::Run r = folder.run(QStringList{"interval"} + args);
    // Only the beginning is compared, so details behind it may differ. The count of line ends
    // below keeps the message to one line all the same.
    QVERIFY2(r.err.startsWith(QStringLiteral("tq8860m-cli: ") + error), qPrintable(r.err));
    QCOMPARE(r.err.count(u'\n'), 1);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.tx, QStringList());
}

// A server that goes away under a download closes the port: the command
// ends at once with the port's failure, not after a timeout per page.
void TestCliCommands::tcpDropEndsAsAClosedPort()
{
    CliFolder folder;
    // Paced like a 9600 baud line: the whole memory takes a minute.
    SimProcess sim({"--records", "1638", "--pace", "9600", "--tcp", "0"}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QProcess download;
    download.start(qEnvironmentVariable("TQ_CLI"),
                   QStringList{"download", "--all", "--out", folder.file("records.csv"), "--folder",
                               folder.path(), "--user", "demo", "--password-file",
                               folder.file("password")});
    QTest::qWait(2000);
    // Confirms that the download is still under way; one that had already failed would make the
    // time measured below meaningless.
    QCOMPARE(download.state(), QProcess::Running);
    // The counter starts after the kill, so the two seconds allowed cover only how the program
    // reacts to the lost connection.
    sim.kill();
    QElapsedTimer ended;
    ended.start();
    QVERIFY(download.waitForFinished(10000));
    QVERIFY2(ended.elapsed() < 2000, qPrintable(QString::number(ended.elapsed())));
    QCOMPARE(download.exitCode(), 3);
    const QString err = QString::fromUtf8(download.readAllStandardError());
    QVERIFY2(err.startsWith(QStringLiteral("tq8860m-cli: 端口 COM1 已关闭：与 %1 的连接已断开")
                                .arg(sim.devicePath())),
             qPrintable(err));
    // An unfinished download leaves no output, so a file under that name can be taken as complete.
    QVERIFY(!QFile::exists(folder.file("records.csv")));
}

void TestCliCommands::passwordTypedOnTheTerminal_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    // The terminal turns each line end into a carriage return and a line feed, so the expected
    // texts end in both.
    QTest::newRow("right") << QByteArray("demo1234\n") << 0 << QStringLiteral("60\r\n");
    QTest::newRow("wrong") << QByteArray("s3cret!\n") << 5
                           << QStringLiteral("tq8860m-cli: 用户名或密码错误\r\n");
}

// On its terminal the password is asked for and not echoed.
void TestCliCommands::passwordTypedOnTheTerminal()
{
    QFETCH(QByteArray, typed);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    CliFolder folder;
    SimProcess sim({}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    // Both texts are made before the fork, so the child only has to pass pointers on and needs no
    // memory of its own between fork and exec.
    const QByteArray program = qEnvironmentVariable("TQ_CLI").toLocal8Bit();
    const QByteArray dir = folder.path().toLocal8Bit();
    int terminal = -1;
    // Gives the child a new terminal as its input, output and error stream. No password file is
    // named on its command line, so the program has to ask.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    QVERIFY(pid >= 0);
    // The child either becomes the program or leaves through _exit, so it never runs the rest of
    // this test or the parent's clean-up at exit. Status 127 would fail the comparison of the exit
    // status below.
    if (pid == 0) {
        ::execl(program.constData(), program.constData(), "interval", "--folder", dir.constData(),
                "--user", "demo", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // Everything the terminal shows, until the program has ended.
    QByteArray shown;
    // The password is sent once. The prompt stays in the collected text, so without this flag each
    // later piece of output would send it again.
    bool typedIn = false;
    const QDeadlineTimer deadline(20000);
    for (;;) {
        pollfd p{terminal, POLLIN, 0};
        // The remaining time shrinks with each pass, so the 20 seconds hold for the whole
        // conversation. It is kept from going below 0, which poll would take as waiting without
        // end.
        if (::poll(&p, 1, int(qMax<qint64>(deadline.remainingTime(), 0))) <= 0)
            break;
        char bytes[256];
        const ssize_t n = ::read(terminal, bytes, sizeof bytes);
        if (n <= 0)
            break; // the program ended and closed the terminal
        shown.append(bytes, n);
        // Searched in all the text so far, because the prompt may arrive in several pieces. Typing
        // waits for it, so the test also shows that the prompt comes before the password is read.
        if (!typedIn && shown.contains("用户 demo 的密码：")) {
            QCOMPARE(::write(terminal, typed.constData(), size_t(typed.size())),
                     ssize_t(typed.size()));
            typedIn = true;
        }
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    ::close(terminal);
    // Without a prompt nothing was typed, and the checks below would speak of the wrong thing; the
    // failure shows what the terminal held instead.
    QVERIFY2(typedIn, shown.constData());
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), exitCode);
    const QString text = QString::fromUtf8(shown);
    // The line end is cut off first, as the search is for the password itself anywhere on the
    // screen.
    QVERIFY2(!text.contains(QString::fromUtf8(typed.trimmed())), qPrintable(text));
    // The prompt is followed directly by a line end and the result: nothing stands where the
    // password was typed, not even marks in place of its characters.
    QVERIFY2(text.endsWith(QStringLiteral("的密码：\r\n") + out), qPrintable(text));
}

// Starts the tests with an event loop but without a display, so they also run where there is no
// screen. The moc file is included below because the class with Q_OBJECT is declared in this
// source file.
QTEST_GUILESS_MAIN(TestCliCommands)
#include "tst_cli_commands.moc"
