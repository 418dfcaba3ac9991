/*
 * Checks how request frames are built and how the bytes that come back are judged, by comparing
 * the code under test with byte strings written out by hand. Most tests are pairs: a table of
 * rows, then a function that runs once per row, makes the call and compares. The first half covers
 * the parts: checksum, request bytes, hex renderings and number parsing. The second half builds on
 * them, deriving from a request the shape its reply must have and searching the received bytes for
 * a frame that fits. No port is opened, and the tests share no state, so their order does not
 * matter.
 */
#include "HexBytes.h"
#include "core/link/Crc16.h"
#include "core/link/Frame.h"
#include "core/link/Hex.h"
#include "core/link/NumberText.h"
#include "core/link/ReplyMatch.h"

#include <QTest>

using namespace tq;

namespace {
// Takes its argument by value because appendCrc works in place; the caller's bytes stay as they
// were. It lets the tables spell out a reply without its two checksum bytes.
QByteArray withCrc(QByteArray bytes)
{
    appendCrc(bytes);
    return bytes;
}
} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills the table for the slot
// without that ending, which then runs once per row. Renaming one of a pair without the other cuts
// the test off from its rows.
class TestFrames : public QObject
{
    Q_OBJECT
private slots:
    void crc_data();
    void crc();
    void crcCoversOnlyUpToJ();
    void frames_data();
    void frames();
    void crcMatchesReply_data();
    void crcMatchesReply();
    void renderings_data();
    void renderings();
    void formatHex();
    void numbers_data();
    void numbers();
    void replyShapes_data();
    void replyShapes();
    void answers_data();
    void answers();
    void writeAnswers_data();
    void writeAnswers();
};

void TestFrames::crc_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The low byte goes out first on the wire, so a register value of 0x0A84 ends a frame as 84
    // 0A.
    QTest::addColumn<int>("crc"); // register value: high byte = CrcH
    QTest::newRow("digits 1-9") << QByteArray("123456789") << 0x4B37;
    // With no input the register keeps its starting value, 0xFFFF.
    QTest::newRow("nothing") << QByteArray() << 0xFFFF;
    QTest::newRow("01 03 00 00 00 01") << hex("010300000001") << 0x0A84;
    QTest::newRow("02 03 00 21 00 01") << hex("020300210001") << 0x33D4;
    QTest::newRow("address read") << hex("FA0300210001") << 0x8BC1;
    QTest::newRow("coil 0 on") << hex("02050000FF00") << 0x098C;
    QTest::newRow("coil 8 on") << hex("02050008FF00") << 0xCB0D;
    QTest::newRow("coil 3 off") << hex("020500030000") << 0xF93D;
    QTest::newRow("function 16") << hex("0210002600010200 00") << 0xA6B5;
    QTest::newRow("live read") << hex("020300000018") << 0xF345;
    QTest::newRow("interval write") << hex("0206002D003C") << 0xE119;
    QTest::newRow("clock read") << hex("0203001C0004") << 0xFC85;
    QTest::newRow("storage state") << hex("020300290002") << 0xF015;
    QTest::newRow("start time read") << hex("020300180004") << 0x3DC4;
    QTest::newRow("address change") << hex("02060B020005") << 0x1EEA;
    QTest::newRow("baud change") << hex("02060A020003") << 0xE06B;
}

void TestFrames::crc()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    // The second argument is the index of the last byte covered, not a length, hence the minus
    // one. For the empty row it becomes -1, which must be accepted and mean no bytes at all.
    const CrcBytes r = Crc16(bytes, int(bytes.size()) - 1);
    QCOMPARE(int(r.CrcL), crc & 0xFF);
    QCOMPARE(int(r.CrcH), crc >> 8);
}

void TestFrames::crcCoversOnlyUpToJ()
{
    // Eight bytes, of which indexes 0 to 5 are the request; the trailing FF FF must not influence
    // the result. Taking 5 as a length would leave out the final 01 and give another checksum.
    const QByteArray frame = hex("010300000001FFFF");
    QCOMPARE(Crc16(frame, 5), (CrcBytes{0x84, 0x0A}));
    QCOMPARE(Crc16(frame, -1), (CrcBytes{0xFF, 0xFF}));
    QCOMPARE(Crc16(hex("0103"), 40), Crc16(hex("0103"), 1)); // never reads past the end
}

void TestFrames::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("read 01 03 0000 1") << frame::read(1, 3, 0, 1) << hex("01 03 00 00 00 01 84 0A");
    QTest::newRow("address read to 250")
        << frame::read(250, 3, 0x21, 1) << hex("FA 03 00 21 00 01 C1 8B");
    QTest::newRow("live read") << frame::read(2, 3, 0, 24) << hex("02 03 00 00 00 18 45 F3");
    // mid(1, 5) cuts away the station and the checksum, leaving function, start and count: 0x1234
    // is sent high byte first, and 100 becomes 00 64.
    QTest::newRow("page read bytes 1-5")
        << frame::read(2, 4, 0x1234, 100).mid(1, 5) << hex("04 12 34 00 64");
    // The register address and the value are each passed as a high and a low byte, so 0x00, 0x2D,
    // 0x00, 0x3C appear in the frame in that same order.
    QTest::newRow("register write")
        << frame::writeRegister(2, 0x00, 0x2D, 0x00, 0x3C) << hex("02 06 00 2D 00 3C 19 E1");
    // A coil write carries FF 00 for on and 00 00 for off; the coil number sits in the two bytes
    // before that.
    QTest::newRow("coil on") << frame::writeCoil(2, 0, 0, true) << hex("02 05 00 00 FF 00 8C 09");
    QTest::newRow("coil 8 on") << frame::writeCoil(2, 0, 8, true) << hex("02 05 00 08 FF 00 0D CB");
    QTest::newRow("coil off") << frame::writeCoil(2, 0, 3, false) << hex("02 05 00 03 00 00 3D F9");
    // The caller passes only the data; register count and byte count follow from its length. Two
    // bytes give count 00 01 and byte count 02, four bytes give 00 02 and 04.
    QTest::newRow("function 16, one register")
        << frame::writeRegisters(2, 0x26, hex("0000")) << hex("02 10 00 26 00 01 02 00 00 B5 A6");
    // left(11) keeps the seven header bytes and four data bytes, so this row does not look at the
    // checksum.
    QTest::newRow("function 16, two registers")
        << frame::writeRegisters(2, 0x27, hex("00000000")).left(11)
        << hex("02 10 00 27 00 02 04 00 00 00 00");
}

void TestFrames::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // Compared as spaced hex text rather than raw bytes, so a failure prints both frames in
    // readable form.
    QCOMPARE(frame.toHex(' ').toUpper(), expected.toHex(' ').toUpper());
}

void TestFrames::crcMatchesReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("matches");
    QTest::newRow("good") << hex("02 04 02 00 1E 7D 38") << true;
    QTest::newRow("flipped data bit") << hex("02 04 02 00 1F 7D 38") << false;
    // The same two checksum bytes in the wrong order must fail, which pins the low byte first on
    // the receiving side too.
    QTest::newRow("crc bytes swapped") << hex("02 04 02 00 1E 38 7D") << false;
    // One byte or none cannot hold a checksum; the answer has to be false, without reading outside
    // the array.
    QTest::newRow("one byte") << hex("02") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestFrames::crcMatchesReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, matches);
    QCOMPARE(crcMatches(reply), matches);
}

void TestFrames::renderings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("showHex");
    QTest::addColumn<QString>("dataHex");
    // The two echoes differ only in where the blank goes: showHex has one before each byte, echo
    // has one after each byte.
    QTest::addColumn<QString>("echo");
    QTest::newRow("empty") << QByteArray() << ""
                           << ""
                           << "";
    // The data rendering drops three bytes in front and two behind. Five bytes therefore leave
    // nothing, and six leave exactly one.
    QTest::newRow("five bytes") << hex("02 03 02 00 1E") << " 02 03 02 00 1E"
                                << ""
                                << "02 03 02 00 1E ";
    QTest::newRow("register reply") << hex("02 04 02 00 1E 7D 38") << " 02 04 02 00 1E 7D 38"
                                    << " 00 1E"
                                    << "02 04 02 00 1E 7D 38 ";
    // The byte count field says 02 but a single data byte is present. Expecting just 0A shows that
    // the cut goes by position, not by that field.
    QTest::newRow("six bytes") << hex("02 04 02 0A 7D 38") << " 02 04 02 0A 7D 38"
                               << " 0A"
                               << "02 04 02 0A 7D 38 ";
    // A request has no byte count, yet the same cut applies: from eight bytes the three in the
    // middle remain, 21 00 01.
    QTest::newRow("request echo") << hex("02 03 00 21 00 01 D4 33") << " 02 03 00 21 00 01 D4 33"
                                  << " 21 00 01"
                                  << "02 03 00 21 00 01 D4 33 ";
}

void TestFrames::renderings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, showHex);
    QFETCH(QString, dataHex);
    QFETCH(QString, echo);
    QCOMPARE(replyEcho(bytes), showHex);
    QCOMPARE(replyDataHex(bytes), dataHex);
    QCOMPARE(requestEcho(bytes), echo);
}

void TestFrames::formatHex()
{
    // Two digits with a leading zero and capital letters, whatever the value.
    QCOMPARE(FormatHex(0x0A), QStringLiteral("0A"));
    QCOMPARE(FormatHex(0x00), QStringLiteral("00"));
    QCOMPARE(FormatHex(0xFF), QStringLiteral("FF"));
    QCOMPARE(FormatHex(0x5B), QStringLiteral("5B"));
}

void TestFrames::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rounding");
    QTest::addColumn<qint64>("lo");
    QTest::addColumn<qint64>("hi");
    // The marker must lie outside the lo to hi range of each row, otherwise a refusal could pass
    // for a result. A new row with a wider range needs that checked.
    QTest::addColumn<qint64>("expected"); // -999 = not accepted
    using R = number::Rounding;
    QTest::newRow("plain") << "2" << int(R::HalfEven) << 0LL << 255LL << 2LL;
    QTest::newRow("blanks around") << " 17 " << int(R::HalfEven) << 0LL << 255LL << 17LL;
    // A tie goes to the even neighbour: 2.5 gives 2 while 3.5 gives 4. Rounding halves upwards
    // would fail the first of these rows.
    QTest::newRow("half to even down") << "2.5" << int(R::HalfEven) << 0LL << 255LL << 2LL;
    QTest::newRow("half to even up") << "3.5" << int(R::HalfEven) << 0LL << 255LL << 4LL;
    QTest::newRow("floor") << "2.9" << int(R::Floor) << 0LL << 255LL << 2LL;
    // Floor and Truncate part ways below zero: -0.5 becomes -1 with one and 0 with the other.
    QTest::newRow("floor negative") << "-0.5" << int(R::Floor) << -5LL << 5LL << -1LL;
    QTest::newRow("truncate negative") << "-0.5" << int(R::Truncate) << -5LL << 5LL << 0LL;
    QTest::newRow("exact refuses fraction") << "2.5" << int(R::Exact) << 0LL << 255LL << -999LL;
    QTest::newRow("above range") << "256" << int(R::HalfEven) << 0LL << 255LL << -999LL;
    // The range is applied after rounding: 255.4 lies above 255 but rounds to 255 and is accepted.
    QTest::newRow("rounds into range") << "255.4" << int(R::HalfEven) << 0LL << 255LL << 255LL;
    QTest::newRow("below range") << "-1" << int(R::HalfEven) << 0LL << 255LL << -999LL;
    QTest::newRow("empty") << "" << int(R::HalfEven) << 0LL << 255LL << -999LL;
    QTest::newRow("letters") << "abc" << int(R::HalfEven) << 0LL << 255LL << -999LL;
    QTest::newRow("trailing letters") << "12a" << int(R::HalfEven) << 0LL << 255LL << -999LL;
    QTest::newRow("hex prefix") << "0x10" << int(R::HalfEven) << 0LL << 255LL << -999LL;
    QTest::newRow("infinity") << "inf" << int(R::HalfEven) << 0LL << 255LL << -999LL;
    // Parses as a number but is far larger than a qint64 can hold, so it has to be refused before
    // any conversion to an integer.
    QTest::newRow("huge") << "1e300" << int(R::HalfEven) << 0LL << 255LL << -999LL;
    QTest::newRow("exponent") << "1e2" << int(R::HalfEven) << 0LL << 255LL << 100LL;
}

void TestFrames::numbers()
{
    QFETCH(QString, text);
    QFETCH(int, rounding);
    QFETCH(qint64, lo);
    QFETCH(qint64, hi);
    QFETCH(qint64, expected);
    const auto v = number::whole(text, lo, hi, number::Rounding(rounding));
    // A refused text yields an empty optional, which value_or turns into the table's marker.
    QCOMPARE(v.value_or(-999), expected);
}

void TestFrames::replyShapes_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("dataBytes");
    // Registers take two bytes each, so 1 gives 2 and 100 give 200. Coils and inputs are packed
    // eight to a byte and rounded up: 10 need 2 bytes, 8 need 1.
    QTest::newRow("function 3, 1 register") << frame::read(2, 3, 0x20, 1) << 2;
    QTest::newRow("function 4, a page") << frame::read(2, 4, 200, 100) << 200;
    QTest::newRow("function 1, 10 coils") << frame::read(2, 1, 0, 10) << 2;
    QTest::newRow("function 2, 8 inputs") << frame::read(2, 2, 0, 8) << 1;
    // 200 registers would need 400 bytes, more than the one-byte count of a reply can state. The
    // expected 256 is just past what a byte holds, so no reply can match it.
    QTest::newRow("function 3, 200 registers cannot be answered")
        << frame::read(2, 3, 0, 200) << 256;
    // -1 means the length cannot be worked out from the request.
    QTest::newRow("another function: as the reply says") << frame::read(2, 65, 0, 3) << -1;
}

void TestFrames::replyShapes()
{
    QFETCH(QByteArray, request);
    QFETCH(int, dataBytes);
    const auto shape = ReplyShape::ofRead(request);
    // Has to come before the lines that dereference the shape; on failure QVERIFY leaves the
    // function.
    QVERIFY(shape);
    QCOMPARE(shape->station, quint8(request[0]));
    QCOMPARE(shape->function, quint8(request[1]));
    QCOMPARE(shape->dataBytes, dataBytes);
}

// Which frame among the bytes that came answers a read of one register at
// station 2 (function 3): station, function, byte count and CRC.
void TestFrames::answers_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("earlier"); // another read just before, unanswered
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("frame");

    using K = Answer::Kind;
    const QByteArray reply = withCrc(hex("02 03 02 00 2D"));
    const QByteArray other = withCrc(hex("02 03 02 00 02"));
    // A refusal repeats the function with its top bit set, 03 becoming 83, followed by one code
    // byte in place of the data.
    const QByteArray refusal = withCrc(hex("02 83 02"));
    const QByteArray none;
    // Also one register at station 2 with function 3. A reply does not name the register it
    // answers, so replies to this read and to the tested one look alike.
    const QByteArray baud = frame::read(2, 3, 0x20, 1); // the same shape
    QTest::newRow("nothing") << none << none << int(K::None) << none;
    QTest::newRow("the reply") << reply << none << int(K::Reply) << reply;
    QTest::newRow("the refusal") << refusal << none << int(K::Exception) << refusal;
    QTest::newRow("CRC wrong") << hex("02 03 02 00 2D 00 00") << none << int(K::None) << none;
    // The full reply has seven bytes; six leave it without its last checksum byte.
    QTest::newRow("cut short") << reply.left(6) << none << int(K::None) << none;
    QTest::newRow("another station")
        << withCrc(hex("07 03 02 55 02")) << none << int(K::None) << none;
    QTest::newRow("another function")
        << withCrc(hex("02 04 02 00 2D")) << none << int(K::None) << none;
    QTest::newRow("another function's refusal")
        << withCrc(hex("02 84 02")) << none << int(K::None) << none;
    // Station, function and checksum are all right here; the byte count of 4 against the expected
    // 2 is the sole reason to turn it down.
    QTest::newRow("the byte count of two registers")
        << withCrc(hex("02 03 04 00 2D 00 00")) << none << int(K::None) << none;
    QTest::newRow("after noise and a stray frame")
        << hex("00 FF") + withCrc(hex("07 03 02 55 02")) + reply << none << int(K::Reply) << reply;
    QTest::newRow("with bytes after it") << reply + hex("FF FF") << none << int(K::Reply) << reply;
    // A logger answers in order: a late answer comes first, this one last.
    QTest::newRow("two that fit: the last") << other + reply << none << int(K::Reply) << reply;
    QTest::newRow("two that fit, after an unanswered read: the last")
        << other + reply << baud << int(K::Reply) << reply;
    // With one fitting frame and two reads that could have caused it, the owner cannot be told.
    // The frame is still handed back, marked Ambiguous.
    QTest::newRow("one that fit, after an unanswered read: whose?")
        << other << baud << int(K::Ambiguous) << other;
    QTest::newRow("a refusal, after an unanswered read of the same function: whose?")
        << refusal << baud << int(K::Ambiguous) << refusal;
    // The earlier read asked for two registers and would bring four data bytes, so a reply with
    // two can belong only to the current one.
    QTest::newRow("after an unanswered read of another shape")
        << reply << frame::read(2, 3, 0x27, 2) << int(K::Reply) << reply;
}

void TestFrames::answers()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, earlier);
    QFETCH(int, kind);
    QFETCH(QByteArray, frame);
    const ReplyShape shape = *ReplyShape::ofRead(frame::read(2, 3, 0x2D, 1));
    // In most rows the earlier request is empty, which stands for no read left unanswered.
    const Answer a = findAnswer(received, shape, ReplyShape::ofRead(earlier));
    QCOMPARE(int(a.kind), kind);
    QCOMPARE(a.frame, frame);
}

// What came after a write: its acknowledgement, a refusal with its code,
// nothing, or bytes that are neither (another station's refusal among them).
void TestFrames::writeAnswers_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    using K = WriteAnswer::Kind;
    const QByteArray interval = frame::writeRegister(2, 0x00, 0x2D, 0x00, 0x78);
    const QByteArray coil = frame::writeCoil(2, 0x00, 0x08, true);
    // Two registers, so four data bytes. Its acknowledgement repeats just the address and the
    // register count, not the data, unlike functions 05 and 06, where the whole request comes
    // back.
    const QByteArray block = frame::writeRegisters(2, 0x27, hex("00000000"));
    const auto withCrc = [](QByteArray b) {
        appendCrc(b);
        return b;
    };
    QTest::newRow("06 echoed") << interval << interval << int(K::Acknowledged) << 0;
    QTest::newRow("05 echoed after noise")
        << coil << hex("00 FF") + coil << int(K::Acknowledged) << 0;
    QTest::newRow("16 acknowledged")
        << block << withCrc(hex("02 10 00 27 00 02")) << int(K::Acknowledged) << 0;
    // The refused function again has its top bit set: 06 becomes 86, 05 becomes 85 and 16, which
    // is hex 10, becomes 90. The byte after it is the expected code.
    QTest::newRow("06 refused, illegal data value")
        << interval << withCrc(hex("02 86 03")) << int(K::Refused) << 3;
    QTest::newRow("05 refused, device failure")
        << coil << withCrc(hex("02 85 04")) << int(K::Refused) << 4;
    QTest::newRow("16 refused, busy") << block << withCrc(hex("02 90 06")) << int(K::Refused) << 6;
    // Silence and unusable bytes are kept apart: nothing received is NoReply, while bytes that
    // hold neither an acknowledgement nor a refusal for this request are Damaged.
    QTest::newRow("no reply") << interval << QByteArray() << int(K::NoReply) << 0;
    QTest::newRow("another station's refusal")
        << interval << withCrc(hex("03 86 02")) << int(K::Damaged) << 0;
    QTest::newRow("refusal with a bad CRC")
        << interval << hex("02 86 02 00 00") << int(K::Damaged) << 0;
    QTest::newRow("echo cut short") << interval << interval.left(6) << int(K::Damaged) << 0;
}

void TestFrames::writeAnswers()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, received);
    QFETCH(int, kind);
    QFETCH(int, code);
    const WriteAnswer w = judgeWrite(request, received);
    QCOMPARE(int(w.kind), kind);
    // Checked for the other outcomes as well, where the code has to be 0.
    QCOMPARE(int(w.code), code);
}

// Runs without a graphical session. As the Q_OBJECT class is defined in a .cpp file, its moc
// output must be included below.
QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
