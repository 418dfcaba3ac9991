#include "FakeLogger.h"
#include "RecordedMessages.h"

#include "core/link/EventLoopWaiter.h"
#include "core/link/Frame.h"
#include "gui/window/MainWindow.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tq;

// Closing the main window while a request waits for its reply, with the
// program's own wait: the wait ends at once, no request starts after it, and
// the window closes once the handler below the close has unwound.
class TestClosing : public QObject
{
    Q_OBJECT
private slots:
    void closeDuringWaitEndsCleanly();
};

void TestClosing::closeDuringWaitEndsCleanly()
{
    QTemporaryDir dir;
    EventLoopWaiter waiter;
    FakeLogger logger(waiter);
    logger.fault = FakeLogger::Fault::Silent;
    RecordedMessages messages;
    MainWindowServices s;
    s.folder = dir.path();
    s.line = &logger;
    s.waiter = &waiter;
    s.messages = &messages;
    QPointer<MainWindow> window = new MainWindow(s);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    logger.open();

    QTimer::singleShot(50, window, &QWidget::close);
    QElapsedTimer t;
    t.start();
    window->link().exchange(frame::read(2, 3, 0x20, 1), 20000);
    QVERIFY(t.elapsed() < 5000);
    QVERIFY(waiter.stopped());

    // A command that follows in the same handler sends nothing.
    QVERIFY(!window->link().exchange(frame::read(2, 3, 0x21, 1), 200));
    QCOMPARE(logger.sent.size(), 1);

    QTRY_VERIFY(window.isNull());
    QVERIFY(!logger.isOpen());
}

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
