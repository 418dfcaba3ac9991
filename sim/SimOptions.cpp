/*
 * Turns the command line into a SimOptions. parseOptions() declares the options, lets
 * QCommandLineParser split the arguments, then checks the values in turn and stops at the first
 * bad one with a message in *error, which must not be null. The result grows in a local object and
 * reaches *out at the very end, so a failed parse leaves the caller's options as they were. Some
 * checks build on earlier ones, so their order matters.
 */
#include "SimOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <limits>

namespace tq::sim {

namespace {

// Shown by --help. The text describes behaviour that lives in other code, so a change there has to
// be repeated here. Its pacing example follows from 205 bytes at 10 bits each: 2050 bits at 9600
// baud take 213.5 ms.
const char *const kDescription =
    "Plays a TQ8860M temperature and humidity logger on a pseudo-terminal,\n"
    "answering Modbus RTU requests. Prints the device path as the first line\n"
    "of its output once it answers; ends cleanly on SIGINT or SIGTERM.\n"
    "\n"
    "With --tcp PORT it plays the logger behind a serial device server\n"
    "instead: it listens on 127.0.0.1:PORT (0: any free port) and takes the\n"
    "same RTU frames over each connection (RTU over TCP); the first line is\n"
    "then tcp://127.0.0.1:PORT. Every connection reaches the same logger,\n"
    "one request at a time, with the same pacing and faults as on a wire.\n"
    "\n"
    "It answers at its own address and at 250, and stays silent for other\n"
    "addresses and for frames with a bad CRC. Requests to address 0 are\n"
    "carried out without a reply. With --addresses A-B it answers every\n"
    "address from A to B, as several loggers on the line behind one server\n"
    "would (they share one memory and one set of live values).\n"
    "\n"
    "Registers (function 3; writes with 6 or 16 where noted):\n"
    "  0000-0009  live values: five channels, temperature then humidity, in\n"
    "             hundredths; channel 3 below zero (65536 - v), channel 5\n"
    "             without sensor (FFFF)\n"
    "  0018-001B  start-of-recording time, BCD (min|sec, day|hour,\n"
    "             weekday|month, 20|year); writable; coil 000A takes it\n"
    "             (seconds dropped; ignored unless it is today)\n"
    "  001C-001F  device clock, BCD, same layout\n"
    "  0020       baud-rate code (1-6: 4800, 9600, 14400, 19200, 38400, 57600)\n"
    "  0021       device address\n"
    "  0022-0025  new clock, BCD; coil 0008 sets the clock from it\n"
    "  0026       record count; written 0: cleared\n"
    "  0027-0028  record pointer, byte address (count x 28); written 0:\n"
    "             cleared and the record memory erased\n"
    "  0029       storage state: 0 stopped, 1 recording, 2 waiting for the\n"
    "             start time, 3 memory full\n"
    "  002A       records that still fit\n"
    "  002D       recording interval in seconds; writable, 0 stops recording\n"
    "  0Bxx       function 6 with xx = the current address: new address 1-249\n"
    "  0Axx       function 6 with xx = the current baud code: new code 1-6\n"
    "Coils (function 5): 0000 manual record, 0003 clear the record count,\n"
    "0008 set the clock, 000A take the start-of-recording time.\n"
    "Record memory (function 4): the register address is a byte address in a\n"
    "65536-byte memory; N registers return 2N bytes. Records are 28 bytes:\n"
    "5B 5D, BCD yy mm dd hh mi ss, ten big-endian values in hundredths; FF\n"
    "past the last record. A record is stored every interval, up to 1638.\n"
    "\n"
    "Pacing: without --pace a reply is written to the line at once. With\n"
    "--pace BAUD its first byte goes out --answer-ms after the request was\n"
    "complete and the others follow at 10 bits a byte (start, 8 data, stop)\n"
    "at BAUD, handed to the line in pieces about 10 ms apart, each byte once\n"
    "its stop bit is over: a 205-byte page at 9600 baud takes 213.5 ms.\n"
    "Like a logger that serves one request at a time, it reads nothing from\n"
    "the line while a reply is prepared or going out: a request sent then\n"
    "is read after the reply's last byte, and answered in its turn.\n"
    "\n"
    "Faults (--fault KIND), for every request or only those chosen by\n"
    "--fault-every and --fault-function, at most --fault-limit times:\n"
    "  silent     the request is lost: no action, no reply\n"
    "  late       the reply comes --late-ms after the request (with --pace\n"
    "             its first byte does, in place of --answer-ms)\n"
    "  truncate   only the first half of the reply is sent\n"
    "  crc        the reply's CRC is damaged\n"
    "  exception  exception reply 04 (device failure); no action\n"
    "--die-after N answers N requests and then nothing more (a dead line).";

// Reads a decimal number, with blanks around it allowed and both bounds included. Empty text,
// trailing letters as in "12x" and numbers too big for 64 bits are refused through ok. *out is
// left alone on failure.
bool toInt(const QString &text, qint64 low, qint64 high, qint64 *out)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < low || v > high)
        return false;
    *out = v;
    return true;
}

// Accepts blanks around the fields and a lower-case parity: "9600, e,8,1" gives 9600, 'E', 8 and
// 1. *out is written after all four fields have passed, so it never holds half a setting.
bool parseLine(const QString &text, LineSettings *out)
{
    const QStringList parts = text.split(u',');
    // split() keeps empty parts, so "9600,,8,1" passes this count and fails on its empty parity
    // below.
    if (parts.size() != 4)
        return false;
    qint64 baud = 0, data = 0, stop = 0;
    const QString parity = parts[1].trimmed().toUpper();
    // The length of the parity is tested as well, because contains() would also accept an empty
    // text or "NE".
    if (!toInt(parts[0], 1, 4000000, &baud) || !toInt(parts[2], 7, 8, &data) ||
        !toInt(parts[3], 1, 2, &stop) || parity.size() != 1 ||
        !QStringLiteral("NEO").contains(parity))
        return false;
    // The ranges checked above make these narrowing casts lossless.
    out->baud = int(baud);
    out->parity = char(parity.at(0).toLatin1());
    out->dataBits = int(data);
    out->stopBits = int(stop);
    return true;
}

} // namespace

// The result 0 doubles as the error mark: 115200 passes parseLine(), gets 0 here and is then
// refused by parseOptions().
int baudCode(int baud)
{
    switch (baud) {
    case 4800:
        return 1;
    case 9600:
        return 2;
    case 14400:
        return 3;
    case 19200:
        return 4;
    case 38400:
        return 5;
    case 57600:
        return 6;
    default:
        return 0;
    }
}

bool parseOptions(const QStringList &arguments, SimOptions *out, QString *error)
{
    QCommandLineParser p;
    // The text is decoded as Latin-1, so it should stay plain ASCII: a UTF-8 character would come
    // out as several wrong ones.
    p.setApplicationDescription(QString::fromLatin1(kDescription));
    p.addHelpOption();
    // An option declared with a default yields that text when the user leaves it out, so it can go
    // through the same check as a given value. Options without a default are looked at below only
    // if isSet() says so.
    const QCommandLineOption address(QStringLiteral("address"),
                                     QStringLiteral("Device address, 1-249 (default 2)."),
                                     QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption addresses(
        QStringLiteral("addresses"),
        QStringLiteral("Answers every device address from A to B, 1-249, in place of --address: "
                       "several loggers on one line."),
        QStringLiteral("A-B"));
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QStringLiteral("Line settings, baud,parity,data bits,stop bits (default 9600,N,8,1); "
                       "the baud rate must have a code (4800-57600) and sets register 0020."),
        QStringLiteral("S"), QStringLiteral("9600,N,8,1"));
    const QCommandLineOption records(
        QStringLiteral("records"), QStringLiteral("Records stored at start, 0-1638 (default 120)."),
        QStringLiteral("N"), QStringLiteral("120"));
    const QCommandLineOption interval(
        QStringLiteral("interval"),
        QStringLiteral("Recording interval in seconds, 0-65535; 0 records nothing (default 60)."),
        QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the channel values (default 1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption clock(
        QStringLiteral("clock"),
        QStringLiteral("Device clock at start, \"yyyy-MM-dd hh:mm:ss\" (default: this "
                       "computer's local time)."),
        QStringLiteral("TIME"));
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("Program folder whose ports.map gets the entry COMn=<device> "
                       "(removed again at exit)."),
        QStringLiteral("DIR"));
    // The default of 1 is not declared here but set where --folder is handled, so com stays 0,
    // meaning no entry, when there is no folder.
    const QCommandLineOption com(
        QStringLiteral("com"),
        QStringLiteral("The n of that entry, 1-255 (default 1; needs --folder)."),
        QStringLiteral("N"));
    const QCommandLineOption tcp(
        QStringLiteral("tcp"),
        QStringLiteral("Listen on 127.0.0.1:PORT, 0-65535 (0: any free port), instead of a "
                       "pseudo-terminal (see above)."),
        QStringLiteral("PORT"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Fault mode: silent, late, truncate, crc or exception (see above)."),
        QStringLiteral("KIND"));
    const QCommandLineOption every(
        QStringLiteral("fault-every"),
        QStringLiteral("Fault only every n-th qualifying request (default 1: all)."),
        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption function(
        QStringLiteral("fault-function"),
        QStringLiteral("Fault only requests with this function code."), QStringLiteral("F"));
    const QCommandLineOption limit(
        QStringLiteral("fault-limit"),
        QStringLiteral("Fault at most N requests, then answer well (default: no limit)."),
        QStringLiteral("N"));
    const QCommandLineOption lateMs(QStringLiteral("late-ms"),
                                    QStringLiteral("Delay of a late reply in ms (default 1000)."),
                                    QStringLiteral("MS"), QStringLiteral("1000"));
    const QCommandLineOption dieAfter(
        QStringLiteral("die-after"),
        QStringLiteral("Answer N requests, then none (the line goes dead)."), QStringLiteral("N"));
    const QCommandLineOption pace(
        QStringLiteral("pace"),
        QStringLiteral("Send replies at this baud rate, 10 bits a byte (default: at once; "
                       "see above)."),
        QStringLiteral("BAUD"));
    const QCommandLineOption answerMs(
        QStringLiteral("answer-ms"),
        QStringLiteral("With --pace: ms from a request to its reply's first byte (default 20)."),
        QStringLiteral("MS"), QStringLiteral("20"));
    // Declared without a value name, so it takes no argument and isSet() is all there is to ask.
    const QCommandLineOption verbose(
        QStringList{QStringLiteral("v"), QStringLiteral("verbose")},
        QStringLiteral("Log every request and reply in hex on standard error."));
    p.addOptions({address, addresses, settings, records, interval, seed, clock, folder, com, tcp,
                  fault, every, function, limit, lateMs, dieAfter, pace, answerMs, verbose});

    // parse() reports a bad option to us, where process() would print the message and end the
    // program itself. In return --help has to be handled by hand below.
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return false;
    }
    // showHelp() ends the program. As parse() comes first, an unknown option next to --help is
    // reported as an error instead.
    if (p.isSet(QStringLiteral("help")))
        p.showHelp(0);
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first());
        return false;
    }

    SimOptions o;
    // Holds the last number that number() accepted, so each use of v must directly follow its own
    // check.
    qint64 v = 0;
    // Checks one option and words the error for it. The last name is used, which is the long one
    // where there are two: "--address 300" gives "--address must be a whole number from 1 to 249".
    auto number = [&](const QCommandLineOption &opt, qint64 low, qint64 high) {
        if (toInt(p.value(opt), low, high, &v))
            return true;
        *error = QStringLiteral("--%1 must be a whole number from %2 to %3")
                     .arg(opt.names().constLast())
                     .arg(low)
                     .arg(high);
        return false;
    };

    // Checked even if --addresses replaces the value below, so a bad --address is an error either
    // way.
    if (!number(address, 1, 249))
        return false;
    o.logger.address = quint8(v);
    if (p.isSet(addresses)) {
        // "10-12" splits into two ends. "5" gives one part and "1-2-3" three, and both are
        // refused; "5-5" is a valid range of one address.
        const QStringList ends = p.value(addresses).split(u'-');
        qint64 first = 0, last = 0;
        if (ends.size() != 2 || !toInt(ends.at(0), 1, 249, &first) ||
            !toInt(ends.at(1), 1, 249, &last) || last < first) {
            *error = QStringLiteral("--addresses must be A-B with 1 <= A <= B <= 249");
            return false;
        }
        // The start of the range takes the place of --address. lastAddress is set here alone and
        // otherwise keeps the default of the model's settings.
        o.logger.address = quint8(first);
        o.logger.lastAddress = quint8(last);
    }
    if (!parseLine(p.value(settings), &o.line)) {
        *error = QStringLiteral("--settings must look like 9600,N,8,1");
        return false;
    }
    // Derived from the line's baud rate so that the two agree at the start: "19200,E,8,1" gives
    // code 4.
    o.logger.baudCode = quint16(baudCode(o.line.baud));
    if (o.logger.baudCode == 0) {
        *error = QStringLiteral("the logger has no baud-rate code for %1 "
                                "(4800, 9600, 14400, 19200, 38400, 57600)")
                     .arg(o.line.baud);
        return false;
    }
    // The bound is the model's own constant, while the help texts spell it out as a number, so a
    // change of the constant needs those texts edited too.
    if (!number(records, 0, LoggerModel::kMaxRecords))
        return false;
    o.logger.records = int(v);
    // The upper bound is the largest number a quint16 holds, so the cast below cannot wrap.
    if (!number(interval, 0, 65535))
        return false;
    o.logger.interval = quint16(v);
    bool ok = false;
    // Read as an unsigned 64-bit number, whose upper half would not fit the qint64 that number()
    // works with; hence a conversion of its own.
    o.logger.seed = p.value(seed).trimmed().toULongLong(&ok);
    if (!ok) {
        *error = QStringLiteral("--seed must be a whole number");
        return false;
    }
    if (p.isSet(clock)) {
        o.logger.clock =
            QDateTime::fromString(p.value(clock).trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // fromString() gives an invalid time for text that does not fit the pattern and for a day
        // such as 2015-02-30. The years stay within one century because the clock registers, as
        // the help text lays them out, have 20 as a fixed part.
        if (!o.logger.clock.isValid() || o.logger.clock.date().year() < 2000 ||
            o.logger.clock.date().year() > 2099) {
            *error = QStringLiteral("--clock must look like 2015-07-30 08:44:24 (years 2000-2099)");
            return false;
        }
    }

    if (p.isSet(folder)) {
        // Made absolute at once, so a relative folder does not depend on the working directory
        // later and the message below shows the full path. It also means o.folder is not empty
        // once --folder was given, which the check of --com relies on.
        o.folder = QDir(p.value(folder)).absolutePath();
        if (!QDir(o.folder).exists()) {
            *error = QStringLiteral("no folder %1").arg(o.folder);
            return false;
        }
        // The default for --com; an explicit number replaces it below.
        o.com = 1;
    }
    if (p.isSet(com)) {
        // Works only because --folder has been handled before.
        if (o.folder.isEmpty()) {
            *error = QStringLiteral("--com needs --folder");
            return false;
        }
        if (!number(com, 1, 255))
            return false;
        o.com = int(v);
    }

    if (p.isSet(tcp)) {
        // Port 0 is a valid request for a free port, so -1 is what stands for "not given".
        if (!number(tcp, 0, 65535))
            return false;
        o.tcpPort = int(v);
    }

    if (p.isSet(fault)) {
        // Case and surrounding blanks do not matter, so "CRC" is accepted. Without --fault the
        // kind stays None; the other --fault options are then still checked but change no reply.
        const QString kind = p.value(fault).trimmed().toLower();
        if (kind == QLatin1String("silent"))
            o.faults.kind = FaultKind::Silent;
        else if (kind == QLatin1String("late"))
            o.faults.kind = FaultKind::Late;
        else if (kind == QLatin1String("truncate"))
            o.faults.kind = FaultKind::Truncate;
        else if (kind == QLatin1String("crc"))
            o.faults.kind = FaultKind::Crc;
        else if (kind == QLatin1String("exception"))
            o.faults.kind = FaultKind::Exception;
        else {
            *error = QStringLiteral("unknown --fault %1").arg(kind);
            return false;
        }
    }
    // At least 1, because SimServer::faultFor() divides by this number with %.
    if (!number(every, 1, 1000000))
        return false;
    o.faults.every = int(v);
    if (p.isSet(function)) {
        // Modbus sets the top bit of the function code in exception replies, which leaves 1 to 127
        // for requests. If the option is absent the field stays -1, for all functions.
        if (!number(function, 1, 127))
            return false;
        o.faults.function = int(v);
    }
    if (p.isSet(limit)) {
        // 0 is accepted and means that no request is faulted, unlike the -1 of an absent option,
        // which sets no limit.
        if (!number(limit, 0, std::numeric_limits<qint64>::max()))
            return false;
        o.faults.limit = v;
    }
    if (!number(lateMs, 0, 600000))
        return false;
    o.faults.lateMs = int(v);
    if (p.isSet(dieAfter)) {
        // With 0 even the first request goes unanswered: the server counts it as number 1, which
        // is above 0.
        if (!number(dieAfter, 0, std::numeric_limits<qint64>::max()))
            return false;
        o.faults.dieAfter = v;
    }
    if (p.isSet(pace)) {
        // At least 1: a baud of 0 means unpaced in Pacing, and the server divides by the rate to
        // work out when bytes are due.
        if (!number(pace, 1, 4000000))
            return false;
        o.pacing.baud = int(v);
        // Since --answer-ms has a default, its value cannot tell whether the user gave it. The
        // branch below asks isSet() for that, to refuse the option when there is no --pace to use
        // it.
        if (!number(answerMs, 0, 600000))
            return false;
        o.pacing.answerMs = int(v);
    } else if (p.isSet(answerMs)) {
        *error = QStringLiteral("--answer-ms needs --pace");
        return false;
    }
    o.verbose = p.isSet(verbose);
    *out = o;
    return true;
}

} // namespace tq::sim
