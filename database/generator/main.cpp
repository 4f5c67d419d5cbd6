// Builds the shipped shop database file from the text files of database/:
//   make-shop-database <database source folder> <output .mdf file>
#include "database/ShopDatabase.h"

#include "platform/sqlengine/SqlTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make-shop-database SOURCE_FOLDER OUTPUT_FILE\n");
        return 2;
    }
    try {
        QTemporaryDir work;
        if (!work.isValid())
            throw SqlError(QStringLiteral("No temporary folder"));
        ShopDatabase::RegisterRoutines();
        const SqlServer server(work.path());
        ShopDatabase::Build(server, args[1]);
        const QString output = args[2];
        QDir().mkpath(QFileInfo(output).absolutePath());
        QFile::remove(output);
        if (!QFile::copy(server.databaseFile(QLatin1String(ShopDatabase::kName)), output))
            throw SqlError(QStringLiteral("Cannot write \"%1\"").arg(output));
    } catch (const SqlError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
