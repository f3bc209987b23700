#include "command_line.h"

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

} // namespace millora
