// Builds a shipped database file from the text files of database/: the shop
// database, or with "directory" the cloud directory:
//   make-shop-database <database source folder> <output .mdf file> [directory]
#include "database/DirectoryDatabase.h"
#include "database/ShopDatabase.h"

#include "platform/sqlengine/SqlTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Reads a source folder and an output path, plus an optional third argument "directory". Any other
// argument count prints usage and exits with 2. It builds the chosen database in a fresh temporary
// folder through an SqlServer rooted there; the shop procedures are registered first, and only for
// the shop database. It then makes the output's folder, removes any old output file and copies the
// engine's database file there. A SqlError from any step, a failed copy included, prints its
// message and exits with 1, and success exits with 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool directory = args.size() == 4 && args[3] == QLatin1String("directory");
    if (args.size() != 3 && !directory) {
        std::fprintf(stderr, "usage: make-shop-database SOURCE_FOLDER OUTPUT_FILE [directory]\n");
        return 2;
    }
    try {
        QTemporaryDir work;
        if (!work.isValid())
            throw SqlError(QStringLiteral("No temporary folder"));
        const SqlServer server(work.path());
        if (directory) {
            DirectoryDatabase::Build(server, args[1]);
        } else {
            ShopDatabase::RegisterRoutines();
            ShopDatabase::Build(server, args[1]);
        }
        const QString output = args[2];
        QDir().mkpath(QFileInfo(output).absolutePath());
        QFile::remove(output);
        const char *name = directory ? DirectoryDatabase::kName : ShopDatabase::kName;
        if (!QFile::copy(server.databaseFile(QLatin1String(name)), output))
            throw SqlError(QStringLiteral("Cannot write \"%1\"").arg(output));
    } catch (const SqlError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
