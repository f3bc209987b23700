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

// The text a second start hands to the running instance: the joined
// arguments, with a relative file name made absolute against the sender's
// working folder, since the receiver works in a folder of its own.
QString HandOffCommandLine(const QStringList& argumentsWithoutProgram, const QString& workingFolder);

} // namespace millora
