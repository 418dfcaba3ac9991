// tq8860m-cli: what the window does, for scripts and scheduled runs. Data
// goes to the standard output, a failure to the standard error as one line
// that names the cause, with a non-zero exit status.
#include "cli/Cli.h"
#include "cli/CommandLine.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace {
QtMessageHandler g_defaultHandler = nullptr;

// The standard error holds the one line that names a failure: what the
// platform says on its way (no runtime folder, a font it skipped) is none,
// and the report names any cause it fails by itself.
void onlySevere(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        g_defaultHandler(type, context, message);
}
} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Only a report paints, and painting needs the fonts of a QGuiApplication.
    // It shows no window, so it needs no display either: on a server the
    // offscreen platform does.
    std::unique_ptr<QCoreApplication> app;
    if (tq::cli::paints(tq::cli::commandName(arguments))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        g_defaultHandler = qInstallMessageHandler(onlySevere);
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("tq8860m-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TQ_VERSION));
    tq::cli::installParserTexts();
    return tq::cli::run(QCoreApplication::arguments());
}
