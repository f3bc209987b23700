/*
 * Turns the program arguments into the text a start works with: joined behind blanks, trimmed into
 * the file name, and made absolute before a hand-off.
 */
#include "command_line.h"

#include <QDir>

namespace millora {

QString JoinCommandLineArguments(const QStringList& argumentsWithoutProgram) {
    QString joined;
    for (const QString& argument : argumentsWithoutProgram) {
        joined += QLatin1Char(' ');
        joined += argument;
    }
    return joined;
}

QString CommandLineFileToLoad(const QStringList& argumentsWithoutProgram) {
    return JoinCommandLineArguments(argumentsWithoutProgram).trimmed();
}

QString HandOffCommandLine(const QStringList& argumentsWithoutProgram, const QString& workingFolder) {
    const QString file = CommandLineFileToLoad(argumentsWithoutProgram);
    // An empty or absolute name is handed over unchanged, keeping its leading blank.
    if (file.isEmpty() || QDir::isAbsolutePath(file))
        return JoinCommandLineArguments(argumentsWithoutProgram);
    // E.g. a.nc started in /w is handed over as " /w/a.nc".
    return JoinCommandLineArguments({QDir::cleanPath(QDir(workingFolder).absoluteFilePath(file))});
}

} // namespace millora
