// alarm.set: what is read from it or why not, what is written, and the
// settings' own rules.
#include "FileBytes.h"

#include "core/alarms/AlarmSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace tq::alarms;

namespace {
using Limits = std::optional<double>;
} // namespace

// Covers the way from text to settings and back, the refusals with their exact wording, and the
// rules that set() applies without a file. Files are read and written in temporary folders that
// are removed when the test function ends.
class TstAlarmSettings : public QObject
{
    Q_OBJECT
private slots:
    void valueNames();
    void roundTrip();
    void missingFileHasNoLimits();
    void unwritableFolderNamed();
    void goodFiles_data();
    void goodFiles();
    void badFiles_data();
    void badFiles();
    void setRules_data();
    void setRules();
    void changes();
};

// An index is twice the channel number less one, plus 1 for humidity: 3#湿度 is 2 * 2 + 1 = 5. The
// other tests use these bare indexes, so a new order would change what they check.
void TstAlarmSettings::valueNames()
{
    const QStringList names{"1#温度", "1#湿度", "2#温度", "2#湿度", "3#温度",
                            "3#湿度", "4#温度", "4#湿度", "5#温度", "5#湿度"};
    for (int i = 0; i < kValueCount; ++i) {
        QCOMPARE(valueName(i), names[i]);
        QCOMPARE(valueIndex(names[i]), i);
    }
    // Channels end at 5, and a number without its quantity is no name. Both give an empty result,
    // not some default index.
    QCOMPARE(valueIndex(u"6#温度"), std::nullopt);
    QCOMPARE(valueIndex(u"1#"), std::nullopt);
}

void TstAlarmSettings::roundTrip()
{
    AlarmSettings s;
    QVERIFY(s.set(0, {2, 8, 3}));
    QVERIFY(s.set(1, {std::nullopt, 75.5, 1}));
    // A negative limit with a zero in its first decimal place, which must come back as -25.05 and
    // not as -25.5.
    QVERIFY(s.set(4, {-25.05, std::nullopt, 12}));
    // Equal limits and the longest delay are both still allowed.
    QVERIFY(s.set(9, {40, 40, kMaxDelay}));
    // The whole part is zero here, so a sign taken from the whole part alone would be lost and
    // -0.01 would come back as 0.01.
    QVERIFY(s.set(6, {-0.01, 0.01, 1}));
    QVERIFY(s.setCommDelay(7));

    QTemporaryDir dir;
    const QString path = dir.filePath(kAlarmFile);
    QString error;
    QVERIFY2(s.writeFile(path, &error), qPrintable(error));
    // Nothing but the settings file may remain in the folder, so a helper file used while writing
    // has to be gone by now.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{kAlarmFile});

    const auto read = AlarmSettings::readFile(path, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(*read, s);

    // What a person finds in the file.
    const QStringList lines = QString::fromUtf8(s.bytes()).split(u'\n');
    // Values without settings get a line too: 2#湿度 was not touched and is written with its default
    // delay of 1. Limits that are not set are left out of the line, and numbers carry no trailing
    // zeros.
    for (const char *line :
         {"1#温度 low=2 high=8 delay=3", "1#湿度 high=75.5 delay=1", "2#湿度 delay=1",
          "3#温度 low=-25.05 delay=12", "4#温度 low=-0.01 high=0.01 delay=1",
          "5#湿度 low=40 high=40 delay=100000", "comm delay=7"})
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);

    // Written again whole, it holds the new settings only.
    AlarmSettings fewer;
    QVERIFY(fewer.writeFile(path, &error));
    // Reading back the defaults proves that the longer first text was replaced, since a left-over
    // line would bring an old limit back.
    QCOMPARE(AlarmSettings::readFile(path, &error), fewer);
}

// A file that does not exist is no error but stands for the defaults. A caller can tell it from a
// bad file, for which the result is empty.
void TstAlarmSettings::missingFileHasNoLimits()
{
    QTemporaryDir dir;
    QString cause;
    const auto read = AlarmSettings::readFile(dir.filePath(kAlarmFile), &cause);
    QVERIFY(read);
    QCOMPARE(*read, AlarmSettings{});
    QCOMPARE(read->commDelay(), kDefaultCommDelay);
    QCOMPARE(read->limits(3), ValueLimits{});
    QCOMPARE(read->limits(3).delay, kDefaultDelay);
}

void TstAlarmSettings::unwritableFolderNamed()
{
    QTemporaryDir dir;
    // The folder in this path is not there, and writeFile is expected to fail rather than create
    // it.
    const QString path = dir.filePath(QStringLiteral("gone/") + kAlarmFile);
    QString error;
    QVERIFY(!AlarmSettings{}.writeFile(path, &error));
    QVERIFY2(error.contains(path), qPrintable(error));
}

// A row names the one value its text may change, with the limits and delay expected for it.
// goodFiles checks that the other values keep their defaults.
void TstAlarmSettings::goodFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("index");
    QTest::addColumn<Limits>("low");
    QTest::addColumn<Limits>("high");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("commDelay");

    QTest::newRow("one line") << QByteArray("1#温度 low=2 high=8 delay=3") << 0 << Limits(2)
                              << Limits(8) << 3 << kDefaultCommDelay;
    // Tabs and runs of blanks separate words just as one blank does, and the CR must not end up in
    // the last number of a line.
    QTest::newRow("keys in any order, CR LF, tabs")
        << QByteArray("2#湿度\tdelay=2  high=70\tlow=30\r\ncomm delay=5\r\n") << 3 << Limits(30)
        << Limits(70) << 2 << 5;
    // The byte-order mark comes right before the comment sign. If it were not taken off, the first
    // line would not be seen as a comment.
    QTest::newRow("comments, blank lines, byte-order mark")
        << QByteArray("\xEF\xBB\xBF# limits\n\n   # indented comment\n5#湿度 high=60\n") << 9
        << Limits() << Limits(60) << kDefaultDelay << kDefaultCommDelay;
    // An empty limit is accepted and means no limit. An empty delay is refused, as badFiles_data
    // shows, because a delay must have a value.
    QTest::newRow("an empty limit is none") << QByteArray("3#温度 low= high=8") << 4 << Limits()
                                            << Limits(8) << kDefaultDelay << kDefaultCommDelay;
    QTest::newRow("a name alone") << QByteArray("4#温度\n") << 6 << Limits() << Limits()
                                  << kDefaultDelay << kDefaultCommDelay;
    // Digits may be missing on one side of the point, and a plus sign is allowed. An exponent is
    // not.
    QTest::newRow("number forms") << QByteArray("1#温度 low=-.5 high=+3.") << 0 << Limits(-0.5)
                                  << Limits(3) << kDefaultDelay << kDefaultCommDelay;
    QTest::newRow("hundredths and leading zeros")
        << QByteArray("1#温度 low=-025.05 high=0023.45 delay=007") << 0 << Limits(-25.05)
        << Limits(23.45) << 7 << kDefaultCommDelay;
    QTest::newRow("equal limits") << QByteArray("1#温度 low=5 high=5") << 0 << Limits(5)
                                  << Limits(5) << kDefaultDelay << kDefaultCommDelay;
    // The ends of both ranges belong to them; 10000 and 100001 are refused in badFiles_data.
    QTest::newRow("widest") << QByteArray("1#温度 low=-9999.99 high=9999.99 delay=100000") << 0
                            << Limits(-9999.99) << Limits(9999.99) << kMaxDelay
                            << kDefaultCommDelay;
    QTest::newRow("empty file") << QByteArray() << 0 << Limits() << Limits() << kDefaultDelay
                                << kDefaultCommDelay;
}

void TstAlarmSettings::goodFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, index);
    QFETCH(Limits, low);
    QFETCH(Limits, high);
    QFETCH(int, delay);
    QFETCH(int, commDelay);
    QTemporaryDir dir;
    const QString path = dir.filePath(kAlarmFile);
    QVERIFY(writeFileBytes(path, bytes));
    QString cause;
    const auto s = AlarmSettings::readFile(path, &cause);
    QVERIFY2(s, qPrintable(cause));
    QCOMPARE(s->limits(index), (ValueLimits{low, high, delay}));
    QCOMPARE(s->commDelay(), commDelay);
    // A line may change its own value and no other, so the nine others must still equal the
    // defaults.
    for (int i = 0; i < kValueCount; ++i) {
        if (i != index)
            QCOMPARE(s->limits(i), ValueLimits{});
    }
}

void TstAlarmSettings::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // after "<path> "

    QTest::newRow("unknown value")
        << QByteArray("6#温度 high=3")
        << "第1行：“6#温度”不是值的名称（应为 1#温度、1#湿度 … 5#湿度，或 comm）";
    // The name runs to the first blank, so the whole word is quoted as the unknown name.
    QTest::newRow("no blank after the name")
        << QByteArray("1#温度high=3")
        << "第1行：“1#温度high=3”不是值的名称（应为 1#温度、1#湿度 … 5#湿度，或 comm）";
    QTest::newRow("line counted past comments and CR LF")
        << QByteArray("# c\r\n\r\n1#温度 high=abc\r\n") << "第3行：high 的值“abc”不是数";
    QTest::newRow("exponent") << QByteArray("1#温度 high=1e3") << "第1行：high 的值“1e3”不是数";
    QTest::newRow("nan") << QByteArray("1#温度 low=nan") << "第1行：low 的值“nan”不是数";
    QTest::newRow("decimal comma") << QByteArray("1#温度 low=2,5") << "第1行：low 的值“2,5”不是数";
    // A third decimal is refused and not rounded, so the limit in use is the one that was typed.
    QTest::newRow("three decimals")
        << QByteArray("1#温度 high=23.456") << "第1行：high 的值“23.456”最多两位小数";
    QTest::newRow("beyond the range") << QByteArray("1#温度 high=10000")
                                      << "第1行：high 的值“10000”超出范围（-9999.99 到 9999.99）";
    QTest::newRow("lower above upper")
        << QByteArray("1#温度 low=8 high=2") << "第1行：下限 8 高于上限 2";
    QTest::newRow("lower above upper by a hundredth")
        << QByteArray("\n2#温度 high=-3.5 low=-3.49") << "第2行：下限 -3.49 高于上限 -3.5";
    // A second line for the same value is refused even when it sets a different key; the two are
    // not merged. The message names the earlier line so that both can be found.
    QTest::newRow("value twice") << QByteArray("1#温度 high=1\n1#湿度\n1#温度 low=0")
                                 << "第3行：1#温度 已在第1行设置过";
    // Repeating the very same setting is refused as well.
    QTest::newRow("comm twice") << QByteArray("comm delay=2\ncomm delay=2")
                                << "第2行：comm 已在第1行设置过";
    QTest::newRow("key twice") << QByteArray("1#温度 high=3 high=4") << "第1行：high 写了两次";
    QTest::newRow("unknown key") << QByteArray("1#温度 top=3")
                                 << "第1行：未知的设置“top”（应为 low、high 或 delay）";
    QTest::newRow("a word without a value")
        << QByteArray("1#温度 high")
        << "第1行：“high”应写成 设置=值（low、high 或 delay），等号两边不留空格";
    // Blanks split this into the words low, = and 30, and the first of them already fails for want
    // of an equals sign.
    QTest::newRow("blanks around the equals sign")
        << QByteArray("1#湿度 low = 30")
        << "第1行：“low”应写成 设置=值（low、high 或 delay），等号两边不留空格";
    QTest::newRow("a value without a key")
        << QByteArray("1#温度 =3")
        << "第1行：“=3”应写成 设置=值（low、high 或 delay），等号两边不留空格";
    QTest::newRow("delay zero") << QByteArray("1#温度 delay=0")
                                << "第1行：delay 的值“0”应为 1 到 100000 的整数";
    QTest::newRow("delay a fraction")
        << QByteArray("1#温度 delay=1.5") << "第1行：delay 的值“1.5”应为 1 到 100000 的整数";
    QTest::newRow("delay too long")
        << QByteArray("1#温度 delay=100001") << "第1行：delay 的值“100001”应为 1 到 100000 的整数";
    // Larger than a 32-bit int can hold. It must be refused as typed, not wrapped round to some
    // number within the range.
    QTest::newRow("delay beyond int") << QByteArray("1#温度 delay=99999999999")
                                      << "第1行：delay 的值“99999999999”应为 1 到 100000 的整数";
    QTest::newRow("delay empty") << QByteArray("comm delay=")
                                 << "第1行：delay 的值“”应为 1 到 100000 的整数";
    // comm takes a delay and nothing else, so its message offers a shorter list of keys than that
    // of a value.
    QTest::newRow("limits on comm")
        << QByteArray("comm high=3") << "第1行：未知的设置“high”（应为 delay）";
    QTest::newRow("not UTF-8") << QByteArray("1#温度 high=3\n1#湿度 high=\xff\xfe")
                               << "第2行：不是 UTF-8 文本";
    // The length is given because the constructor would otherwise stop at the first NUL. The 17
    // bytes are 15 of text, the NUL written here and the one that ends the literal.
    QTest::newRow("a NUL byte") << QByteArray("1#温度 high=3\0", 17) << "第1行：不是 UTF-8 文本";
    // The file's text is quoted as it stands, whatever it holds.
    QTest::newRow("text like placeholders")
        << QByteArray("1#温度 high=%1%2") << "第1行：high 的值“%1%2”不是数";
}

void TstAlarmSettings::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(kAlarmFile);
    QVERIFY(writeFileBytes(path, bytes));
    QString cause;
    QVERIFY(!AlarmSettings::readFile(path, &cause));
    // The whole message is compared, path first, so a change of wording in the settings code has
    // to be made in these rows too.
    QCOMPARE(cause, path + u' ' + message);
}

void TstAlarmSettings::setRules_data()
{
    QTest::addColumn<Limits>("low");
    QTest::addColumn<Limits>("high");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("why"); // empty: accepted

    // NaN is a limit that was given but is no number, which differs from the empty Limits(). It
    // compares false with everything, so a range check has to be written in a way that still
    // refuses it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("both") << Limits(2) << Limits(8) << 3 << "";
    QTest::newRow("equal") << Limits(8) << Limits(8) << 1 << "";
    QTest::newRow("none") << Limits() << Limits() << 1 << "";
    QTest::newRow("crossed") << Limits(8.5) << Limits(8.49) << 1 << "下限 8.5 高于上限 8.49";
    QTest::newRow("delay zero") << Limits() << Limits(8) << 0 << "延时 0 应为 1 到 100000 的整数";
    QTest::newRow("three decimals") << Limits(2.005) << Limits() << 1 << "限值 2.005 最多两位小数";
    QTest::newRow("not a number") << Limits() << Limits(nan) << 1
                                  << "限值 nan 超出范围（-9999.99 到 9999.99）";
    QTest::newRow("infinite") << Limits(-inf) << Limits() << 1
                              << "限值 -inf 超出范围（-9999.99 到 9999.99）";
}

void TstAlarmSettings::setRules()
{
    QFETCH(Limits, low);
    QFETCH(Limits, high);
    QFETCH(int, delay);
    QFETCH(QString, why);

    AlarmSettings s;
    // Gives the value settings other than the defaults, so that a refused change can be told from
    // one that reset the value.
    QVERIFY(s.set(2, {1, 2, 5}));
    QString got;
    QCOMPARE(s.set(2, {low, high, delay}, &got), why.isEmpty());
    // For an accepted change the message must still be empty.
    QCOMPARE(got, why);
    // A refused change leaves the settings as they were.
    const ValueLimits kept = why.isEmpty() ? ValueLimits{low, high, delay} : ValueLimits{1, 2, 5};
    QCOMPARE(s.limits(2), kept);

    // The delay for comm follows the same range, with a message of its own. It was not set before,
    // so the default must still be there after the refusal.
    QVERIFY(!s.setCommDelay(0, &got));
    QCOMPARE(got, QStringLiteral("通信中断的延时 0 应为 1 到 100000 的整数"));
    QCOMPARE(s.commDelay(), kDefaultCommDelay);
}

void TstAlarmSettings::changes()
{
    AlarmSettings before;
    QVERIFY(before.set(0, {2, 8, 1}));
    QVERIFY(before.set(5, {std::nullopt, 70, 2}));
    AlarmSettings after = before;
    QCOMPARE(AlarmSettings::changes(before, after), QList<SettingChange>{});

    QVERIFY(after.set(0, {2, 9.5, 3}));
    // Clearing puts the value back to no limits and the default delay, which the list below shows
    // as delay=1.
    after.clear(5);
    QVERIFY(after.set(8, {-20, std::nullopt, 1}));
    QVERIFY(after.setCommDelay(10));
    // The changes come in the order of the value indexes with comm last, and an untouched value
    // does not appear. Texts give the full settings before and after, so value 0 repeats low=2
    // although only its high and delay changed.
    QCOMPARE(AlarmSettings::changes(before, after),
             (QList<SettingChange>{{"1#温度", "low=2 high=8 delay=1", "low=2 high=9.5 delay=3"},
                                   {"3#湿度", "high=70 delay=2", "delay=1"},
                                   {"5#温度", "delay=1", "low=-20 delay=1"},
                                   {"comm", "delay=3", "delay=10"}}));
}

QTEST_GUILESS_MAIN(TstAlarmSettings)
#include "tst_alarmsettings.moc"
