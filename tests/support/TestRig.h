#pragma once

#include "FakeLogger.h"
#include "RecordedMessages.h"
#include "VirtualWaiter.h"

#include "gui/window/MainWindow.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <memory>

// The real main window on a fake logger, a virtual clock, recorded message
// boxes and a fresh program folder. The port starts open unless told not to.
struct TestRig {
    explicit TestRig(bool openPort = true);

    QTemporaryDir dir;
    VirtualWaiter waiter;
    FakeLogger logger{waiter};
    RecordedMessages messages;
    QDateTime now = QDateTime(QDate(2015, 7, 30), QTime(8, 44, 24));
    std::unique_ptr<tq::MainWindow> window;

    tq::MainForm &form() { return *window; }
    tq::AppContext &ctx() { return window->context(); }
    QString file(const QString &name) const { return dir.filePath(name); }
    QByteArray readFile(const QString &name) const;
    // The whole of a file in the program folder; the test fails if it cannot be written.
    void writeFile(const QString &name, const QByteArray &bytes) const;
};
