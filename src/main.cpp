#include "mainwindow/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tq8860m"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("TQ8860M temperature and humidity data logger"));
    parser.addHelpOption();
    QCommandLineOption folderOption(QStringLiteral("folder"),
                                    QStringLiteral("Program folder (settings, accounts, downloads)."),
                                    QStringLiteral("DIR"));
    parser.addOption(folderOption);
    parser.process(app);

    QString folder = QCoreApplication::applicationDirPath();
    if (parser.isSet(folderOption))
        folder = QFileInfo(parser.value(folderOption)).absoluteFilePath();
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "tq8860m: the program folder %s does not exist\n", qPrintable(folder));
        return 2;
    }

    tq::MainWindowServices services;
    services.folder = folder;
    tq::MainWindow window(services);
    QString cause;
    if (!window.load(&cause)) {
        std::fprintf(stderr, "tq8860m: start-up failed: %s\n", qPrintable(cause));
        return 1;
    }
    window.show();
    return app.exec();
}
