#pragma once
#include <QStringList>

#include <optional>

// The command-line conventions of the programs: --help prints the usage,
// --version the name and version, both on standard output with status 0;
// a refused option prints the reason and the usage on standard error with
// status 2.

// The status to end with when the arguments ask for the help or the version.
std::optional<int> AnswerHelpOrVersion(const QStringList &arguments, const char *usage, const char *nameAndVersion);
// Prints the reason and the usage; the status to end with.
int RefuseOptions(const QString &reason, const char *usage);
