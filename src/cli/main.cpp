// tq8860m-cli: what the window does, for scripts and scheduled runs. Data
// goes to the standard output, a failure to the standard error as one line
// that names the cause, with a non-zero exit status.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tq8860m-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TQ_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("TQ8860M temperature and humidity data logger, without a window."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("What to do. None is available yet."));
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "tq8860m-cli: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        std::fprintf(stderr, "tq8860m-cli: no command given (see --help)\n");
        return 2;
    }
    std::fprintf(stderr, "tq8860m-cli: unknown command \"%s\" (see --help)\n",
                 qPrintable(args.first()));
    return 2;
}
