#include "gui/form/Messages.h"
#include "gui/login/LoginWindow.h"
#include "gui/window/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tq8860m"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("TQ8860M temperature and humidity data logger"));
    parser.addHelpOption();
    QCommandLineOption folderOption(
        QStringLiteral("folder"), QStringLiteral("Program folder (settings, accounts, downloads)."),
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

    // The main window lives until the program ends; it exists only once a
    // login has succeeded and its start-up has run through.
    std::unique_ptr<tq::MainWindow> mainWindow;
    auto openMainWindow = [&](const QString &loggedInName, QString *cause) {
        tq::MainWindowServices services;
        services.folder = folder;
        auto window = std::make_unique<tq::MainWindow>(services);
        window->state().loggedInName = loggedInName;
        if (!window->load(cause))
            return false;
        window->show();
        mainWindow = std::move(window);
        return true;
    };

    tq::DialogMessages loginMessages;
    tq::LoginWindow login(tq::ProgramFolder(folder), loginMessages, openMainWindow);
    loginMessages.setParent(&login);
    login.show();
    login.load();
    // The program ends when its last window closes: the login window by
    // "Cancle", or the main window.
    return app.exec();
}
