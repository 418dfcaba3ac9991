/*
 * Wires the rig's fakes into a real main window, which is declared last and so destroyed before
 * the objects it points to.
 */
#include "TestRig.h"

#include "FileBytes.h"

#include <QTest>

TestRig::TestRig(bool openPort)
{
    tq::MainWindowServices s;
    s.folder = dir.path();
    s.line = &logger;
    s.waiter = &waiter;
    s.messages = &messages;
    s.now = [this] { return now; };
    // Lets a wait end when the fake logger's reply arrives.
    waiter.nextArrival = [this](qint64 at) { return logger.nextArrivalAfter(at); };
    window = std::make_unique<tq::MainWindow>(s);
    if (openPort)
        logger.open();
}

QByteArray TestRig::readFile(const QString &name) const
{
    return fileBytes(file(name));
}

void TestRig::writeFile(const QString &name, const QByteArray &bytes) const
{
    QVERIFY(writeFileBytes(file(name), bytes));
}
