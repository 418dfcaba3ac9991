// The main window's start-up from comm.set and ModSet.set, the frame
// "串口设置" and the hidden frame "模块设置", on the real window with a fake
// logger standing in for the port.
#include "Clicks.h"
#include "FileBytes.h"
#include "RecordedMessages.h"
#include "TestRig.h"

#include "ui_frmMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tq;

namespace {
// A login.set with a single account. After load() it is accounts[0], and the entry that follows it
// has an empty name.
const QByteArray kLoginSet("\"operator\",\"Passw0rd\"\r\n");
// These message texts and titles are compared whole, so rewording one in the program means
// changing it here too. kPrompted is the title of a successful save of the port, kInformation that
// of a refusal or failure.
const QString kSaved = QStringLiteral("Save successfully");
const QString kPrompted = QStringLiteral("System Prompted");
const QString kInformation = QStringLiteral("System Information");
const QString kModuleSaved = QStringLiteral("设备初始设置保存成功");
const QString kChannels = QStringLiteral("模块通道数最大为1，最大为10，请检查后再保存");
const QString kAddress = QStringLiteral("设备地址最小值为1，最大为250，请检查后再保存");
const QString kSensors = QStringLiteral("一个通道最多接传感器数为100，最少为1，请检查后再保存");

// Writes the three files start-up reads ("-" leaves one out) and runs it.
bool start(TestRig &rig, const QByteArray &comm, const QByteArray &modset = "1,1,2,2\r\n",
           const QByteArray &login = kLoginSet, QString *cause = nullptr)
{
    // An empty array is not the same as "-": it writes a file of no bytes, which start-up refuses
    // for its first field rather than as a missing file.
    if (comm != "-")
        rig.writeFile(QStringLiteral("comm.set"), comm);
    if (modset != "-")
        rig.writeFile(QStringLiteral("ModSet.set"), modset);
    if (login != "-")
        rig.writeFile(QStringLiteral("login.set"), login);
    // A caller that passes "cause" expects a failure and checks the text itself. For the others
    // the reason goes to the test log, so an unexpected failure can be understood.
    QString why;
    const bool ok = rig.window->load(&why);
    if (cause)
        *cause = why;
    else if (!ok)
        qWarning("start-up failed: %s", qPrintable(why));
    return ok;
}

// Chooses an entry of the port list as the operator does: the selection
// runs the choose-port handler.
void choosePort(TestRig &rig, const QString &entry)
{
    QComboBox *combo = rig.form().ui->Combo1;
    // findText() returns -1 for an unknown entry, and setCurrentIndex(-1) would quietly clear the
    // choice. Selecting the entry that is already current changes nothing and runs no handler, so
    // callers choose a different port.
    const int i = combo->findText(entry);
    QVERIFY(i >= 0);
    combo->setCurrentIndex(i);
}

void typeInto(QLineEdit *box, const QString &text)
{
    // The selection makes the first key replace the old text. An empty text sends no keys, so the
    // selection has to be removed with Delete instead.
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

// Another start of the program on the same folder, on a port of its own.
struct Restart {
    // Shares nothing with the first window but the folder, so whatever the second start shows was
    // read from the files. The outcome is kept in "started" and "cause" because a constructor
    // cannot return it.
    explicit Restart(const QString &folder)
    {
        MainWindowServices s;
        s.folder = folder;
        s.line = &logger;
        s.waiter = &waiter;
        s.messages = &messages;
        window = std::make_unique<MainWindow>(s);
        started = window->load(&cause);
    }
    // The order of these members matters. The logger is built on the waiter, so the waiter comes
    // first; the window holds pointers to the waiter, the logger and the messages, so it is
    // declared after them and destroyed before them.
    VirtualWaiter waiter;
    FakeLogger logger{waiter};
    RecordedMessages messages;
    std::unique_ptr<MainWindow> window;
    QString cause;
    bool started = false;
};
} // namespace

// The tests build their own folder, so files saved by one do not reach another. Those that run
// start-up on a rig pass false to begin with a closed port, which makes an open port the work of
// start-up or of the click under test.
class TstSettings : public QObject
{
    Q_OBJECT
private slots:
    // Start-up
    void startup_data();
    void startup();
    void startupRequestsGoToSavedAddress();
    void startupFailures_data();
    void startupFailures();
    void startupPortThatDoesNotOpen();

    // Serial port settings
    void openAndSave_data();
    void openAndSave();
    void openAndSaveBaudRate_data();
    void openAndSaveBaudRate();
    void openAndSaveKeepsRateOutsideTheList();
    void openAndSaveWhenPortCannotOpen();
    void openFailureNamesPortMapLines();
    void choosePortReopens_data();
    void choosePortReopens();
    void retypeBaudRate_data();
    void retypeBaudRate();
    void closePort();

    // Module settings
    void moduleSave_data();
    void moduleSave();
    void moduleSettingsTakeEffectAtNextStart();

    void saveFailuresAreReported();
};

// ---------------------------------------------------------------- start-up

void TstSettings::startup_data()
{
    QTest::addColumn<QByteArray>("comm");
    QTest::addColumn<QByteArray>("modset");
    QTest::addColumn<int>("port");         // CommPort
    QTest::addColumn<QString>("settings"); // Settings
    // Whether the port is open after start-up. Start-up itself succeeds in every row, also where
    // this is false.
    QTest::addColumn<bool>("open");
    // The list starts at COM1, so the index is the port number less one, or -1 for a port that is
    // not listed.
    QTest::addColumn<int>("portEntry");    // Combo1's current index
    QTest::addColumn<int>("baudEntry");    // Combo2's current index
    QTest::addColumn<QString>("baudText"); // what the baud box shows
    QTest::addColumn<QString>("station");  // txtStationID
    QTest::addColumn<QString>("length");   // txtDataLength

    // Fields 2 and 3 of ModSet.set become the station and the data length: 1,5,2,2 gives station 5
    // and length 2. Rate 19200 is entry 3, counted from 0.
    QTest::newRow("saved port and listed rate")
        << QByteArray("3,19200\r\n") << QByteArray("1,5,2,2\r\n") << 3 << "19200,N,8,1" << true << 2
        << 3 << "19200"
        << "5"
        << "2";
    // With no matching entry the index is -1, but the box still shows 14400, and that rate is in
    // force on the port.
    QTest::newRow("rate outside the list") << QByteArray("1,14400\r\n") << QByteArray("1,1,2,2\r\n")
                                           << 1 << "14400,N,8,1" << true << 0 << -1 << "14400"
                                           << "1"
                                           << "2";
    // The two module values differ here, 2 and 10, so a mix-up of station and data length would
    // show.
    QTest::newRow("installed files") << QByteArray("1,9600\r\n") << QByteArray("1,2,10,1\r\n") << 1
                                     << "9600,N,8,1" << true << 0 << 2 << "9600"
                                     << "2"
                                     << "10";
    // Neither file ends with a line break; the last field must be read all the same. COM25 is
    // entry 24, the end of the port list.
    QTest::newRow("last entry of the list") << QByteArray("25,57600") << QByteArray("1,1,2,2") << 25
                                            << "57600,N,8,1" << true << 24 << 5 << "57600"
                                            << "1"
                                            << "2";
    // Entry 0 is the boundary with "nothing chosen": a test for index > 0 in the program would
    // lose this rate.
    QTest::newRow("lowest rate") << QByteArray("7,2400\r\n") << QByteArray("1,1,2,2\r\n") << 7
                                 << "2400,N,8,1" << true << 6 << 0 << "2400"
                                 << "1"
                                 << "2";
    // COM30 is past the end of the list, so nothing is chosen and the port does not open. The
    // number is still kept, in the line as well as in the program's state.
    QTest::newRow("port beyond the list") << QByteArray("30,4800\r\n") << QByteArray("1,1,2,2\r\n")
                                          << 30 << "4800,N,8,1" << false << -1 << 1 << "4800"
                                          << "1"
                                          << "2";
}

void TstSettings::startup()
{
    QFETCH(QByteArray, comm);
    QFETCH(QByteArray, modset);
    QFETCH(int, port);
    QFETCH(QString, settings);
    QFETCH(bool, open);
    QFETCH(int, portEntry);
    QFETCH(int, baudEntry);
    QFETCH(QString, baudText);
    QFETCH(QString, station);
    QFETCH(QString, length);

    TestRig rig(false);
    QVERIFY(start(rig, comm, modset));
    auto *ui = rig.form().ui;
    QCOMPARE(rig.logger.commPort(), port);
    QCOMPARE(rig.logger.settings(), settings);
    QCOMPARE(rig.logger.isOpen(), open);
    QCOMPARE(ui->Combo1->currentIndex(), portEntry);
    // Without a chosen entry there is no COM name to compare, as in the row for port 30.
    if (portEntry >= 0)
        QCOMPARE(ui->Combo1->currentText(), QStringLiteral("COM%1").arg(port));
    QCOMPARE(ui->Combo2->count(), 6);
    QCOMPARE(ui->Combo2->itemText(0), QStringLiteral("2400"));
    QCOMPARE(ui->Combo2->itemText(5), QStringLiteral("57600"));
    QCOMPARE(ui->Combo2->currentIndex(), baudEntry);
    QCOMPARE(ui->Combo2->currentText(), baudText);
    QCOMPARE(ui->txtStationID->text(), station);
    QCOMPARE(ui->txtDataLength->text(), length);

    const ProgramState &state = rig.window->state();
    QCOMPARE(int(state.portNumber), port);
    QCOMPARE(state.baudRate, baudText.toInt());
    QCOMPARE(int(state.valuesPerRecord), length.toInt());
    // True for port 30 as well, which did not open. The flag says that start-up got through the
    // port step, not that the port is open; ask the line for that.
    QVERIFY(state.portReady);
    // The table has a fixed 101 places, although login.set holds one account.
    QCOMPARE(state.accounts.size(), 101);
    QCOMPARE(state.accounts[0].name, QStringLiteral("operator"));
    QCOMPARE(state.accounts[1].name, QString());
    // Start-up saves nothing, reports nothing and leaves the red lamp.
    QCOMPARE(rig.readFile(QStringLiteral("comm.set")), comm);
    QVERIFY(rig.messages.shown.isEmpty());
    QCOMPARE(rig.form().lampInFront(), Lamp::Red);
}

void TstSettings::startupRequestsGoToSavedAddress()
{
    TestRig rig(false);
    // The same number as in field 2 of ModSet.set below. It has to match for the reading to be
    // answered and counted.
    rig.logger.address = 5;
    QVERIFY(start(rig, "1,9600\r\n", "1,5,2,2\r\n"));
    click(rig.form().ui->comDoOnce);
    QCOMPARE(rig.logger.frames().size(), 1);
    // The first byte of a Modbus RTU frame is the station. at() gives a char, which may be signed,
    // hence the cast before comparing.
    QCOMPARE(quint8(rig.logger.frames().first().at(0)), quint8(5));
    QCOMPARE(rig.form().ui->lblCounter->text(), QStringLiteral("1"));
}

void TstSettings::startupFailures_data()
{
    QTest::addColumn<QByteArray>("comm"); // "-": no such file
    QTest::addColumn<QByteArray>("modset");
    QTest::addColumn<QByteArray>("login");
    QTest::addColumn<QString>("file");   // named in the cause
    // Rows for a missing file ask for the file name alone. The others also want the number of the
    // refused field, counted from 1.
    QTest::addColumn<QString>("detail"); // and this

    // Valid contents for the three files. A row replaces one of them, so the failure can be traced
    // to that file.
    const QByteArray c("1,9600\r\n"), m("1,1,2,2\r\n"), l(kLoginSet);
    QTest::newRow("comm.set missing") << QByteArray("-") << m << l << "comm.set"
                                      << "";
    QTest::newRow("ModSet.set missing") << c << QByteArray("-") << l << "ModSet.set"
                                        << "";
    QTest::newRow("login.set missing") << c << m << QByteArray("-") << "login.set"
                                       << "";
    // A file without content counts as one whose first field is missing.
    QTest::newRow("comm.set empty") << QByteArray() << m << l << "comm.set"
                                    << "field 1";
    QTest::newRow("port text") << QByteArray("COM1,9600\r\n") << m << l << "comm.set"
                               << "field 1";
    QTest::newRow("port beyond 16 bits") << QByteArray("70000,9600\r\n") << m << l << "comm.set"
                                         << "field 1";
    // Port numbers start at 1: 0 and negative values are refused although they are whole numbers
    // that would fit.
    QTest::newRow("port 0 refused") << QByteArray("0,9600\r\n") << m << l << "comm.set"
                                    << "field 1";
    QTest::newRow("negative port refused") << QByteArray("-2,9600\r\n") << m << l << "comm.set"
                                           << "field 1";
    QTest::newRow("baud missing") << QByteArray("1\r\n") << m << l << "comm.set"
                                  << "field 2";
    // A fraction in the file is an error, while the same kind of text typed into the baud box is
    // rounded (see retypeBaudRate).
    QTest::newRow("baud a fraction") << QByteArray("1,9600.5\r\n") << m << l << "comm.set"
                                     << "field 2";
    QTest::newRow("baud 0 refused") << QByteArray("1,0\r\n") << m << l << "comm.set"
                                    << "field 2";
    QTest::newRow("negative baud refused") << QByteArray("1,-9600\r\n") << m << l << "comm.set"
                                           << "field 2";
    // 40000 would fit an unsigned 16-bit number but not a signed one, whose top is 32767. The
    // module count is read as signed.
    QTest::newRow("module count beyond 16 bits")
        << c << QByteArray("1,5,2,40000\r\n") << l << "ModSet.set"
        << "field 4";
    // All four fields are required; a short line is reported by the number of the first field it
    // lacks.
    QTest::newRow("three module fields") << c << QByteArray("1,5,2\r\n") << l << "ModSet.set"
                                         << "field 4";
    QTest::newRow("address text") << c << QByteArray("1,x,2,2\r\n") << l << "ModSet.set"
                                  << "field 2";
}

void TstSettings::startupFailures()
{
    QFETCH(QByteArray, comm);
    QFETCH(QByteArray, modset);
    QFETCH(QByteArray, login);
    QFETCH(QString, file);
    QFETCH(QString, detail);

    TestRig rig(false);
    QString cause;
    QVERIFY(!start(rig, comm, modset, login, &cause));
    // The cause must hold the full path in the rig's folder and not just the bare file name.
    QVERIFY2(cause.contains(rig.file(file)) && cause.contains(detail), qPrintable(cause));
    // It stops there and the window tells nothing itself (the login window
    // reports the failure). The account table is read after the port has
    // been chosen and opened; every other failure comes before.
    const bool portChosen = file == QLatin1String("login.set");
    // A failure on login.set leaves the port open, as start-up does not undo the steps it has
    // already taken.
    QCOMPARE(rig.logger.isOpen(), portChosen);
    QCOMPARE(rig.window->state().portReady, portChosen);
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstSettings::startupPortThatDoesNotOpen()
{
    // Not reported and not a failure of start-up; the red lamp stays.
    TestRig rig(false);
    rig.logger.failOpen = true;
    // start() returns true here: load() treats a port that cannot be opened as a normal outcome,
    // so the operator can still reach the window and choose another one.
    QVERIFY(start(rig, "3,9600\r\n"));
    QVERIFY(!rig.logger.isOpen());
    QCOMPARE(rig.logger.commPort(), 3);
    QCOMPARE(rig.form().ui->Combo1->currentText(), QStringLiteral("COM3"));
    QVERIFY(rig.messages.shown.isEmpty());
    QCOMPARE(rig.form().lampInFront(), Lamp::Red);
}

// ---------------------------------------------------------------- serial port

void TstSettings::openAndSave_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("port");
    // An index into the baud list, counted from 0: 0 is 2400, 2 is 9600 and 5 is 57600.
    QTest::addColumn<int>("baudEntry");
    QTest::addColumn<QByteArray>("saved");
    // This row and the next differ in the button alone and expect the same result, since both
    // buttons open the port and save.
    QTest::newRow("打开串口 COM3 9600") << "CmdOpenCom"
                                        << "COM3" << 2 << QByteArray("3,9600\r\n");
    QTest::newRow("保存 COM3 9600") << "cmdCom"
                                    << "COM3" << 2 << QByteArray("3,9600\r\n");
    QTest::newRow("打开串口 COM25 57600") << "CmdOpenCom"
                                          << "COM25" << 5 << QByteArray("25,57600\r\n");
    QTest::newRow("保存 COM1 2400") << "cmdCom"
                                    << "COM1" << 0 << QByteArray("1,2400\r\n");
}

void TstSettings::openAndSave()
{
    QFETCH(QString, button);
    QFETCH(QString, port);
    QFETCH(int, baudEntry);
    QFETCH(QByteArray, saved);

    TestRig rig(false);
    // Neither COM2 nor 19200 occurs in the rows, so port and rate both have to change, and
    // choosing the port does run its handler.
    QVERIFY(start(rig, "2,19200\r\n"));
    auto *ui = rig.form().ui;
    choosePort(rig, port);
    ui->Combo2->setCurrentIndex(baudEntry);
    click(rig.window->findChild<QPushButton *>(button));

    // Drops the three letters "COM", leaving the number that comm.set stores.
    const int n = port.mid(3).toInt();
    const qint32 baud = ui->Combo2->itemText(baudEntry).toInt();
    QCOMPARE(rig.readFile(QStringLiteral("comm.set")), saved);
    QVERIFY(rig.logger.isOpen());
    QCOMPARE(rig.logger.commPort(), n);
    QCOMPARE(rig.logger.settings(), QStringLiteral("%1,N,8,1").arg(baud));
    QCOMPARE(int(rig.window->state().portNumber), n);
    QCOMPARE(rig.window->state().baudRate, baud);
    // One message in all: neither start-up nor the choice of the port may have added another.
    QCOMPARE(rig.messages.shown.size(), 1);
    QCOMPARE(rig.messages.shown.first().text, kSaved);
    QCOMPARE(rig.messages.shown.first().title, kPrompted);
    QCOMPARE(rig.messages.shown.first().icon, MessageIcon::None);

    // The next start of the program comes back on the saved port and rate.
    Restart again(rig.dir.path());
    QVERIFY2(again.started, qPrintable(again.cause));
    QCOMPARE(again.logger.commPort(), n);
    QCOMPARE(again.logger.settings(), QStringLiteral("%1,N,8,1").arg(baud));
    QVERIFY(again.logger.isOpen());
    QCOMPARE(again.window->ui->Combo2->currentIndex(), baudEntry);
}

void TstSettings::openAndSaveBaudRate_data()
{
    // Which rate open and save takes from the baud box. Texts are put in
    // the box without typing, so the retype handler stays out of it.
    QTest::addColumn<int>("entry");     // Combo2's index before the click
    // Null and empty mean different things: a null text leaves the box showing the chosen entry,
    // an empty one clears it.
    QTest::addColumn<QString>("text");  // then the box's text; null: left as it is
    QTest::addColumn<int>("rate");      // used and saved; 0: refused
    QTest::addColumn<QString>("shown"); // the box afterwards

    QTest::newRow("entry chosen") << 3 << QString() << 19200 << "19200";
    QTest::newRow("no entry, a rate typed") << -1 << "14400" << 14400 << "14400";
    QTest::newRow("no entry, a listed rate typed") << -1 << "38400" << 38400 << "38400";
    // Entry 2 is 9600, but the box reads 19200. The text wins over the index.
    QTest::newRow("another rate over the chosen entry") << 2 << "19200" << 19200 << "19200";
    // An empty or blank box falls back to the first entry, 2400, and the box is filled in to show
    // the rate that was used.
    QTest::newRow("no entry, box empty") << -1 << "" << 2400 << "2400";
    QTest::newRow("no entry, only blanks") << -1 << "  " << 2400 << "2400";
    QTest::newRow("not a number") << -1 << "abc" << 0 << "abc";
    QTest::newRow("zero") << -1 << "0" << 0 << "0";
    QTest::newRow("negative") << -1 << "-9600" << 0 << "-9600";
    // A signed 32-bit number ends at 2147483647, so this rate is refused rather than wrapped
    // around.
    QTest::newRow("beyond 32 bits") << -1 << "3000000000" << 0 << "3000000000";
}

void TstSettings::openAndSaveBaudRate()
{
    QFETCH(int, entry);
    QFETCH(QString, text);
    QFETCH(int, rate);
    QFETCH(QString, shown);

    TestRig rig(false);
    QVERIFY(start(rig, "1,9600\r\n"));
    QComboBox *box = rig.form().ui->Combo2;
    // The entry is set before the text because choosing an entry writes its own text into the box
    // and would overwrite the other.
    box->setCurrentIndex(entry);
    if (!text.isNull())
        box->setEditText(text);
    click(rig.form().ui->CmdOpenCom);

    QCOMPARE(box->currentText(), shown);
    QCOMPARE(rig.messages.shown.size(), 1);
    const auto &message = rig.messages.shown.first();
    if (rate > 0) {
        QCOMPARE(message.text, kSaved);
        QCOMPARE(rig.logger.settings(), QStringLiteral("%1,N,8,1").arg(rate));
        QCOMPARE(rig.window->state().baudRate, rate);
        QCOMPARE(rig.readFile(QStringLiteral("comm.set")),
                 QStringLiteral("1,%1\r\n").arg(rate).toLatin1());
        QVERIFY(rig.logger.isOpen());
    } else {
        // Refused with a message naming the box; nothing changes or is saved.
        QCOMPARE(message.title, kInformation);
        QCOMPARE(message.icon, MessageIcon::Warning);
        QVERIFY2(message.text.contains(QStringLiteral("波特率")), qPrintable(message.text));
        // After a refusal the port goes on at the rate from start-up, still open, so a typing
        // error does not interrupt the connection.
        QCOMPARE(rig.logger.settings(), QStringLiteral("9600,N,8,1"));
        QCOMPARE(rig.window->state().baudRate, 9600);
        QCOMPARE(rig.readFile(QStringLiteral("comm.set")), QByteArray("1,9600\r\n"));
        QVERIFY(rig.logger.isOpen());
    }
}

void TstSettings::openAndSaveKeepsRateOutsideTheList()
{
    // Start-up left no entry chosen and shows the saved rate in the box: open
    // and save goes on at that rate rather than at the first entry.
    TestRig rig(false);
    // 14400 is not in the list, so the index is -1 while the box has text. Going by the index
    // alone would lose the rate.
    QVERIFY(start(rig, "4,14400\r\n"));
    click(rig.form().ui->cmdCom);
    QCOMPARE(rig.messages.lastText(), kSaved);
    QCOMPARE(rig.logger.settings(), QStringLiteral("14400,N,8,1"));
    QCOMPARE(rig.readFile(QStringLiteral("comm.set")), QByteArray("4,14400\r\n"));
    QCOMPARE(rig.form().ui->Combo2->currentText(), QStringLiteral("14400"));
}

void TstSettings::openAndSaveWhenPortCannotOpen()
{
    TestRig rig(false);
    // Only COM1 can be opened: start-up succeeds, and the later change to COM7 fails.
    rig.logger.openablePorts = {1};
    QVERIFY(start(rig, "1,9600\r\n"));
    QVERIFY(rig.logger.isOpen());
    rig.form().showLamp(Lamp::Green); // a reading has just succeeded

    // This already tries COM7 and fails without a message. The one message counted below therefore
    // comes from the button.
    choosePort(rig, QStringLiteral("COM7"));
    // Entry 3 is 19200. The failed attempt must leave this choice in the box, for the later save
    // on COM1 uses it.
    rig.form().ui->Combo2->setCurrentIndex(3);
    click(rig.form().ui->CmdOpenCom);

    // Told which port failed and why, and not that anything was saved.
    QCOMPARE(rig.messages.shown.size(), 1);
    const auto &message = rig.messages.shown.first();
    QVERIFY(message.text != kSaved);
    QVERIFY2(message.text.contains(QStringLiteral("COM7")), qPrintable(message.text));
    QVERIFY2(message.text.contains(QStringLiteral("Permission denied")), qPrintable(message.text));
    QCOMPARE(message.title, kInformation);
    QCOMPARE(message.icon, MessageIcon::Warning);
    QCOMPARE(rig.readFile(QStringLiteral("comm.set")), QByteArray("1,9600\r\n"));
    // The program does not return to COM1 by itself. The old port was given up when COM7 was
    // chosen, so the line stays closed until the operator picks another port.
    QVERIFY(!rig.logger.isOpen());
    QCOMPARE(rig.form().lampInFront(), Lamp::Red);

    // The window works on: back on COM1 the port opens and is saved.
    rig.messages.shown.clear();
    choosePort(rig, QStringLiteral("COM1"));
    click(rig.form().ui->cmdCom);
    QCOMPARE(rig.messages.lastText(), kSaved);
    // COM1 with 19200, not the 9600 from start-up: the rate picked before the failure is what gets
    // saved.
    QCOMPARE(rig.readFile(QStringLiteral("comm.set")), QByteArray("1,19200\r\n"));
}

// On the program's own serial line: the entry meant for COM7 is misspelt in
// ports.map, so COM7 is looked for elsewhere and does not open. The message
// names the line that was skipped.
void TstSettings::openFailureNamesPortMapLines()
{
    QTemporaryDir dir;
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("comm.set")), "7,9600\r\n"));
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("ModSet.set")), "1,1,2,2\r\n"));
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("login.set")), kLoginSet));
    QVERIFY(writeFileBytes(dir.filePath(QStringLiteral("ports.map")),
                           "# COMn=device\nCOM7 = \nCOM7=/dev/tq-no-such-device\n"));

    RecordedMessages messages;
    MainWindowServices services;
    // No line is handed over, unlike in Restart, so the window opens its own. That is what brings
    // ports.map into play.
    services.folder = dir.path();
    services.messages = &messages;
    MainWindow window(services);
    QString cause;
    QVERIFY2(window.load(&cause), qPrintable(cause));
    QVERIFY(!window.context().line.isOpen());
    QVERIFY(messages.shown.isEmpty()); // choosing a port that does not open is quiet

    click(window.ui->CmdOpenCom);
    QCOMPARE(messages.shown.size(), 1);
    const QString text = messages.shown.first().text;
    QVERIFY2(text.contains(QStringLiteral("COM7")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("/dev/tq-no-such-device")), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("ports.map"))) +
                           QStringLiteral(" 第2行")),
             qPrintable(text));
    // The blank at the end of the line in the file is gone from the quoted text.
    QVERIFY2(text.contains(QStringLiteral("“COM7 =”")), qPrintable(text));
    QCOMPARE(messages.shown.first().title, kInformation);
    QFile saved(dir.filePath(QStringLiteral("comm.set")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("7,9600\r\n"));
    window.close();
}

void TstSettings::choosePortReopens_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("port opens") << true;
    QTest::newRow("port cannot be opened") << false;
}

void TstSettings::choosePortReopens()
{
    QFETCH(bool, opens);
    TestRig rig(false);
    // Start-up on COM1 must still work in this row; just the change to COM7 is meant to fail.
    if (!opens)
        rig.logger.openablePorts = {1};
    QVERIFY(start(rig, "1,19200\r\n"));
    rig.form().showLamp(Lamp::Green);

    choosePort(rig, QStringLiteral("COM7"));
    // Quiet either way, at the line settings in force, and nothing saved.
    QVERIFY(rig.messages.shown.isEmpty());
    // The line keeps the new number even when the port did not open, so the next attempt goes to
    // COM7 and not back to COM1.
    QCOMPARE(rig.logger.commPort(), 7);
    QCOMPARE(rig.logger.settings(), QStringLiteral("19200,N,8,1"));
    QCOMPARE(rig.readFile(QStringLiteral("comm.set")), QByteArray("1,19200\r\n"));
    QCOMPARE(rig.logger.isOpen(), opens);
    // A port that did not open must not look connected.
    QCOMPARE(rig.form().lampInFront(), opens ? Lamp::Green : Lamp::Red);
}

void TstSettings::retypeBaudRate_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("settings");
    QTest::newRow("open port reopens at once") << true << "19200"
                                               << "19200,N,8,1";
    // The settings are taken over, but typing must not open a port the operator has closed.
    QTest::newRow("closed port takes the settings") << false << "4800"
                                                    << "4800,N,8,1";
    // Exact halves go to the even neighbour: 2400.5 becomes 2400 here, and 2401.5 becomes 2402 in
    // the next row.
    QTest::newRow("half to even, down") << true << "2400.5"
                                        << "2400,N,8,1";
    QTest::newRow("half to even, up") << true << "2401.5"
                                      << "2402,N,8,1";
    // A single 4 is taken as rate 4. The box must not complete it to 4800 while the operator is
    // still typing.
    QTest::newRow("start of a listed rate") << true << "4"
                                            << "4,N,8,1";
    // The text stays in the box, but the last valid rate, 9600, remains on the line.
    QTest::newRow("not a number is ignored") << true << "abc"
                                             << "9600,N,8,1";
    QTest::newRow("emptied box is ignored") << true << ""
                                            << "9600,N,8,1";
}

void TstSettings::retypeBaudRate()
{
    QFETCH(bool, open);
    QFETCH(QString, typed);
    QFETCH(QString, settings);

    TestRig rig(false);
    QVERIFY(start(rig, "1,9600\r\n"));
    // Uses the program's own button, so the port is closed the way an operator would leave it.
    if (!open)
        click(rig.form().ui->CmdCloseCom);
    // Typed as the operator does: into the shown window, with the focus in
    // the box.
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    // lineEdit() exists because the baud box is editable; for a plain list it would be null.
    QLineEdit *edit = rig.form().ui->Combo2->lineEdit();
    edit->setFocus();
    typeInto(edit, typed);

    // The box shows what was typed, and that is the rate in force.
    QCOMPARE(rig.form().ui->Combo2->currentText(), typed);
    QCOMPARE(rig.logger.settings(), settings);
    // Takes the part before the first comma: "19200,N,8,1" gives 19200.
    QCOMPARE(rig.window->state().baudRate, settings.section(u',', 0, 0).toInt());
    QCOMPARE(rig.logger.isOpen(), open);
    QVERIFY(rig.messages.shown.isEmpty());
    // Typing a rate changes the line and the program's state but not the file; saving is left to
    // the two buttons.
    QCOMPARE(rig.readFile(QStringLiteral("comm.set")), QByteArray("1,9600\r\n"));
}

void TstSettings::closePort()
{
    TestRig rig(false);
    QVERIFY(start(rig, "1,9600\r\n"));
    // Green is set by hand so that the red lamp checked below must come from closing the port. The
    // yellow one further down serves the same purpose.
    rig.form().showLamp(Lamp::Green);
    click(rig.form().ui->CmdCloseCom);
    QVERIFY(!rig.logger.isOpen());
    QCOMPARE(rig.form().lampInFront(), Lamp::Red);

    // Closing a closed port only brings the red lamp to the front.
    rig.form().showLamp(Lamp::Yellow);
    click(rig.form().ui->CmdCloseCom);
    QVERIFY(!rig.logger.isOpen());
    QCOMPARE(rig.form().lampInFront(), Lamp::Red);
    QVERIFY(rig.messages.shown.isEmpty());
    QCOMPARE(rig.readFile(QStringLiteral("comm.set")), QByteArray("1,9600\r\n"));
}

// ---------------------------------------------------------------- module settings

void TstSettings::moduleSave_data()
{
    // The boxes stand in the order in which ModSet.set stores them, so a row's four texts can be
    // read straight across to its saved line.
    QTest::addColumn<QStringList>("boxes"); // channels, address, sensors, module count
    QTest::addColumn<QString>("message");   // exact text...
    QTest::addColumn<QString>("names");     // ...or the box a refusal names
    QTest::addColumn<QByteArray>("saved");  // empty: nothing written

    const QString s = kModuleSaved;
    QTest::newRow("defaults") << QStringList{"1", "1", "2", "2"} << s << ""
                              << QByteArray("1,1,2,2\r\n");
    QTest::newRow("channels 0") << QStringList{"0", "1", "2", "2"} << kChannels << ""
                                << QByteArray();
    QTest::newRow("channels -3") << QStringList{"-3", "1", "2", "2"} << kChannels << ""
                                 << QByteArray();
    QTest::newRow("channels 11") << QStringList{"11", "1", "2", "2"} << kChannels << ""
                                 << QByteArray();
    // The limit is checked before the fraction is dropped. Otherwise 10.5 would become 10 and
    // pass.
    QTest::newRow("channels 10.5")
        << QStringList{"10.5", "1", "2", "2"} << kChannels << "" << QByteArray();
    QTest::newRow("channels 10") << QStringList{"10", "1", "2", "2"} << s << ""
                                 << QByteArray("10,1,2,2\r\n");
    QTest::newRow("address 250") << QStringList{"1", "250", "2", "2"} << s << ""
                                 << QByteArray("1,250,2,2\r\n");
    QTest::newRow("address 251") << QStringList{"1", "251", "2", "2"} << kAddress << ""
                                 << QByteArray();
    QTest::newRow("address 0") << QStringList{"1", "0", "2", "2"} << kAddress << "" << QByteArray();
    // The fraction is dropped and not rounded to the nearest: 2.9 is saved as 2.
    QTest::newRow("sensors 2.9") << QStringList{"1", "1", "2.9", "2"} << s << ""
                                 << QByteArray("1,1,2,2\r\n");
    QTest::newRow("sensors 100") << QStringList{"1", "1", "100", "2"} << s << ""
                                 << QByteArray("1,1,100,2\r\n");
    QTest::newRow("sensors 101") << QStringList{"1", "1", "101", "2"} << kSensors << ""
                                 << QByteArray();
    // 0.5 is below the minimum of 1 and is refused, not raised to 1.
    QTest::newRow("sensors 0.5") << QStringList{"1", "1", "0.5", "2"} << kSensors << ""
                                 << QByteArray();
    // All four boxes are wrong, yet one message appears, the one for the channels. The checks run
    // in order and stop at the first failure.
    QTest::newRow("first check wins")
        << QStringList{"0", "0", "0", "x"} << kChannels << "" << QByteArray();
    // The module count has no range of its own: negative numbers are saved, and -3.5 is written as
    // -4. It has to fit 16 bits, as the next two rows show.
    QTest::newRow("module count not checked")
        << QStringList{"1", "1", "2", "-3.5"} << s << "" << QByteArray("1,1,2,-4\r\n");
    QTest::newRow("module count 16-bit top")
        << QStringList{"1", "1", "2", "32767"} << s << "" << QByteArray("1,1,2,32767\r\n");
    QTest::newRow("module count beyond 16 bits") << QStringList{"1", "1", "2", "32768"} << ""
                                                 << "模块总数" << QByteArray();
    QTest::newRow("module count text") << QStringList{"1", "1", "2", "two"} << ""
                                       << "模块总数" << QByteArray();
    QTest::newRow("channels text") << QStringList{"one", "1", "2", "2"} << ""
                                   << "通道数" << QByteArray();
    QTest::newRow("address empty") << QStringList{"1", "", "2", "2"} << ""
                                   << "默认操作设备地址" << QByteArray();
    // The whole text has to be a number; the 2 at the front is not picked out of "2x".
    QTest::newRow("sensors text") << QStringList{"1", "1", "2x", "2"} << ""
                                  << "每个节点每个通道传感器数" << QByteArray();
}

void TstSettings::moduleSave()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    QFETCH(QString, names);
    QFETCH(QByteArray, saved);

    // Start-up is not run, so ModSet.set does not exist yet. That is why a refused save can be
    // checked by the file still being absent.
    TestRig rig;
    auto *ui = rig.form().ui;
    // Must follow the order of the "boxes" column, because the loop below pairs the two by index.
    const QList<QLineEdit *> edits{ui->txtChnnelNum, ui->txtDoADDress, ui->txtMaxofSensor,
                                   ui->txtModuleNum};
    for (int i = 0; i < 4; ++i)
        typeInto(edits[i], boxes[i]);
    click(ui->cmdSaveSet);

    QCOMPARE(rig.messages.shown.size(), 1);
    const auto &shown = rig.messages.shown.first();
    // A row fills either the exact message or the name of the box. Texts that are not usable
    // numbers get a message of which just the box name is checked.
    if (!message.isEmpty())
        QCOMPARE(shown.text, message);
    else
        QVERIFY2(shown.text.contains(names), qPrintable(shown.text));
    // A successful save has a title, the refusals have none.
    QCOMPARE(shown.title, message == kModuleSaved ? QStringLiteral("系统提示") : QString());
    QCOMPARE(shown.icon, MessageIcon::None);
    const QString path = rig.file(QStringLiteral("ModSet.set"));
    if (saved.isEmpty())
        QVERIFY(!QFile::exists(path));
    else
        QCOMPARE(rig.readFile(QStringLiteral("ModSet.set")), saved);
}

void TstSettings::moduleSettingsTakeEffectAtNextStart()
{
    TestRig rig(false);
    QVERIFY(start(rig, "1,9600\r\n", "1,5,2,2\r\n"));
    auto *ui = rig.form().ui;
    QCOMPARE(ui->txtStationID->text(), QStringLiteral("5"));
    // The frame keeps its own texts; start-up does not fill it.
    QCOMPARE(ui->txtDoADDress->text(), QStringLiteral("1"));

    typeInto(ui->txtDoADDress, QStringLiteral("7"));
    typeInto(ui->txtMaxofSensor, QStringLiteral("3"));
    click(ui->cmdSaveSet);
    QCOMPARE(rig.messages.lastText(), kModuleSaved);
    // 7 and 3 were typed; the 1 and the 2 are the texts the frame already had for channels and
    // module count. The save writes all four boxes, changed or not.
    QCOMPARE(rig.readFile(QStringLiteral("ModSet.set")), QByteArray("1,7,3,2\r\n"));
    // The station, the data length and the state keep the values from start-up, so a save does not
    // redirect requests in the middle of a session.
    QCOMPARE(ui->txtStationID->text(), QStringLiteral("5"));
    QCOMPARE(ui->txtDataLength->text(), QStringLiteral("2"));
    QCOMPARE(int(rig.window->state().valuesPerRecord), 2);

    Restart again(rig.dir.path());
    QVERIFY2(again.started, qPrintable(again.cause));
    QCOMPARE(again.window->ui->txtStationID->text(), QStringLiteral("7"));
    QCOMPARE(again.window->ui->txtDataLength->text(), QStringLiteral("3"));
    QCOMPARE(int(again.window->state().valuesPerRecord), 3);
}

void TstSettings::saveFailuresAreReported()
{
    // A folder where the file should be: no write succeeds, whoever runs this.
    TestRig rig(false);
    // Start-up has to come first, because it needs the two files that are then replaced.
    QVERIFY(start(rig, "1,9600\r\n"));
    for (const QString &name : {QStringLiteral("comm.set"), QStringLiteral("ModSet.set")}) {
        // The file must be gone before mkdir() can use its name. After that, opening the path for
        // writing fails even for a user with full rights.
        QVERIFY(QFile::remove(rig.file(name)));
        QVERIFY(QDir(rig.dir.path()).mkdir(name));
    }

    click(rig.form().ui->CmdOpenCom);
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY(rig.messages.lastText() != kSaved);
    QVERIFY2(rig.messages.lastText().contains(rig.file(QStringLiteral("comm.set"))),
             qPrintable(rig.messages.lastText()));
    // The port was opened although the save failed. The message is about the file, and the
    // operator can go on working.
    QVERIFY(rig.logger.isOpen());

    click(rig.form().ui->cmdSaveSet);
    // Both failures are told one by one, with the path of the file concerned; the first does not
    // keep the second from appearing.
    QCOMPARE(rig.messages.shown.size(), 2);
    QVERIFY(rig.messages.lastText() != kModuleSaved);
    QVERIFY2(rig.messages.lastText().contains(rig.file(QStringLiteral("ModSet.set"))),
             qPrintable(rig.messages.lastText()));
}

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
