// tq8860m-cli: what the window does, for scripts and scheduled runs. Data
// goes to the standard output, a failure to the standard error as one line
// that names the cause, with a non-zero exit status.
#include "cli/Cli.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tq8860m-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TQ_VERSION));
    return tq::cli::run(QCoreApplication::arguments());
}
