/*
 * Answers the command line before any application object exists, then caches the local time zone,
 * creates the application and runs its event loop, unless start-up found another instance.
 */
#include "ProgramStart.h"
#include "platform/base/ProgramOptions.h"
#include "platform/base/TimeZone.h"

namespace {

const char kUsage[] = "Usage: tessvik\n"
                      "  Starts the program on the folder it is installed in (Config.ini, Data/).\n"
                      "  --help, --version\n";

// Before the application exists: these must answer without a display.
std::optional<int> AnswerOptions(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const auto status = AnswerHelpOrVersion(arguments, kUsage, "tessvik " TESSVIK_VERSION))
        return status;
    // Help and version are already answered here, so any argument left is unknown; only the first
    // is named.
    if (!arguments.isEmpty())
        return RefuseOptions(QStringLiteral("tessvik: unknown option: ") + arguments.first(), kUsage);
    return std::nullopt;
}

}

int main(int argc, char **argv)
{
    if (const auto status = AnswerOptions(argc, argv))
        return *status;
    CacheLocalTimeZone();
    TessvikApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tessvik"));
    app.setApplicationVersion(QStringLiteral(TESSVIK_VERSION));
    const auto program = StartProgram(app);
    // Another instance was running, so this start ends with status 0.
    if (!program)
        return 0;
    return app.exec();
}
