#include "ProgramStart.h"
#include "platform/base/TimeZone.h"

int main(int argc, char **argv)
{
    CacheLocalTimeZone();
    TessvikApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tessvik"));
    app.setApplicationVersion(QStringLiteral(TESSVIK_VERSION));
    const auto program = StartProgram(app);
    if (!program)
        return 0;
    return app.exec();
}
