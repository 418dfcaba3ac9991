// The request boxes and the interval box of the live reading, read as the
// window reads them.
#include "gui/live/LiveBoxes.h"

#include <QTest>

using namespace tq::live;

// Qt Test calls a slot ending in _data first and then runs its partner once per row, so a new case
// is a new row and needs no new code.
class TstLiveBoxes : public QObject
{
    Q_OBJECT
private slots:
    void request_data();
    void request();
    void interval_data();
    void interval();
};

void TstLiveBoxes::request_data()
{
    QTest::addColumn<QStringList>("boxes"); // address, function, start, count
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("badCaption");
    QTest::addColumn<QList<int>>("bytes");

    QTest::newRow("design texts") << QStringList{"2", "3", "1", "24"} << true << QString()
                                  << QList<int>{2, 3, 1, 24};
    QTest::newRow("fractions rounded down") << QStringList{"2.9", "3.5", "10.99", "24.2"} << true
                                            << QString() << QList<int>{2, 3, 10, 24};
    // Function 0 and count 0 are accepted, while the start box begins at 1, as the "start 0" row
    // further down shows.
    QTest::newRow("limits") << QStringList{"255", "0", "255", "0"} << true << QString()
                            << QList<int>{255, 0, 255, 0};
    QTest::newRow("address text") << QStringList{"abc", "3", "1", "24"} << false
                                  << QStringLiteral("设备地址") << QList<int>{};
    QTest::newRow("address 256") << QStringList{"256", "3", "1", "24"} << false
                                 << QStringLiteral("设备地址") << QList<int>{};
    // Rounding goes down and not toward zero: -0.5 becomes -1, where cutting off the fraction
    // would give 0.
    QTest::newRow("address -0.5 rounds to -1") << QStringList{"-0.5", "3", "1", "24"} << false
                                               << QStringLiteral("设备地址") << QList<int>{};
    QTest::newRow("function empty")
        << QStringList{"2", "", "1", "24"} << false << QStringLiteral("功能号") << QList<int>{};
    QTest::newRow("start 0") << QStringList{"2", "3", "0", "24"} << false
                             << QStringLiteral("起始地址") << QList<int>{};
    QTest::newRow("start 0.9 rounds to 0") << QStringList{"2", "3", "0.9", "24"} << false
                                           << QStringLiteral("起始地址") << QList<int>{};
    QTest::newRow("count 300") << QStringList{"2", "3", "1", "300"} << false
                               << QStringLiteral("数据长度") << QList<int>{};
}

void TstLiveBoxes::request()
{
    QFETCH(QStringList, boxes);
    QFETCH(bool, ok);
    QFETCH(QString, badCaption);
    QFETCH(QList<int>, bytes);
    BadBox bad;
    const auto r = parseRequest(boxes[0], boxes[1], boxes[2], boxes[3], &bad);
    // QCOMPARE leaves the function when it fails, so the reads through r below happen only when a
    // request was parsed.
    QCOMPARE(r.has_value(), ok);
    if (ok) {
        QCOMPARE((QList<int>{r->device, r->function, r->start, r->count}), bytes);
    } else {
        QCOMPARE(bad.caption, badCaption);
        // The wording of the expected range is left open; it just has to be there for the message.
        QVERIFY(!bad.expected.isEmpty());
    }
}

void TstLiveBoxes::interval_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms"); // -1: refused
    QTest::newRow("design 1000") << "1000" << 1000;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("timer limit") << "65535" << 65535;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("negative") << "-5" << -1;
    // An interval with a fraction is refused, whereas the request boxes round theirs down.
    QTest::newRow("fraction") << "100.5" << -1;
    QTest::newRow("too long") << "65536" << -1;
    QTest::newRow("text") << "1s" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TstLiveBoxes::interval()
{
    QFETCH(QString, text);
    QFETCH(int, ms);
    // A refusal comes back empty and is mapped to -1, so "-5" passes by being refused and would
    // fail if it were parsed to -5.
    QCOMPARE(parseInterval(text).value_or(-1), ms);
}

// The parsers work on plain strings, so no application object is created.
QTEST_APPLESS_MAIN(TstLiveBoxes)
#include "tst_liveboxes.moc"
