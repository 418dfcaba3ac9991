#include "core/settings/ProgramFolderChoice.h"
#include "gui/form/Messages.h"
#include "gui/login/LoginWindow.h"
#include "gui/window/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
// --help needs no display, so it can be read over a remote shell too.
bool onlyHelp(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all")
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    std::unique_ptr<QCoreApplication> application =
        onlyHelp(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv)
                             : std::make_unique<QApplication>(argc, argv);
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("tq8860m"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TQ_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tq8860m"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption folderOption(
        QStringLiteral("folder"), QStringLiteral("Program folder (settings, accounts, downloads)."),
        QStringLiteral("DIR"));
    parser.addOption(folderOption);
    // Parsed once before --help is answered, so that the help names the
    // folder in use and why.
    parser.parse(app.arguments());
    const QString executableDir = QCoreApplication::applicationDirPath();
    const auto choice = tq::ProgramFolderChoice::choose(
        {parser.value(folderOption), executableDir,
         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)});
    parser.setApplicationDescription(
        QStringLiteral("TQ8860M temperature and humidity data logger\n\n"
                       "Program folder: %1\n  %2")
            .arg(QDir::toNativeSeparators(choice.path), choice.why));
    parser.process(app);

    QString error;
    if (!choice.prepare(tq::ProgramFolderChoice::defaultsDirs(executableDir), &error)) {
        std::fprintf(stderr, "tq8860m: %s\n", qPrintable(error));
        // Started from a menu, nobody reads standard error.
        if (!isatty(STDERR_FILENO))
            QMessageBox::critical(nullptr, QStringLiteral("tq8860m"), error);
        return 2;
    }
    const QString folder = choice.path;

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
