#pragma once

#include <QString>
#include <QStringList>

namespace millora {

// Joins the program arguments (without the program path) the way a second
// start hands them over: each behind one blank, so a non-empty result starts
// with a blank and a path with blanks split by the shell comes back whole.
QString JoinCommandLineArguments(const QStringList& argumentsWithoutProgram);

// The file a command line names for loading: the same joined text, trimmed,
// so a first start reads the same name a running instance would be handed.
QString CommandLineFileToLoad(const QStringList& argumentsWithoutProgram);

} // namespace millora
