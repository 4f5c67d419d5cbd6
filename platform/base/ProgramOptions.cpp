/*
 * Answers the shared --help and --version options and prints refusals; each caller returns the
 * given status from main.
 */
#include "platform/base/ProgramOptions.h"

#include <cstdio>

std::optional<int> AnswerHelpOrVersion(const QStringList &arguments, const char *usage, const char *nameAndVersion)
{
    // When both options are given, --help wins because it is checked first.
    if (arguments.contains(QLatin1String("--help"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (arguments.contains(QLatin1String("--version"))) {
        std::printf("%s\n", nameAndVersion);
        return 0;
    }
    return std::nullopt;
}

int RefuseOptions(const QString &reason, const char *usage)
{
    std::fprintf(stderr, "%s\n%s", qPrintable(reason), usage);
    return 2;
}
