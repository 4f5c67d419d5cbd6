// tessvik-sql: the database engine's command-line tool, as sqlcmd is to SQL
// Server. Runs one T-SQL batch and prints every result set as tab-separated
// text with a header line; an error goes to standard error, exit status 1.
//   tessvik-sql [-d DATA_FOLDER] [-D DATABASE] [-Q "T-SQL"]
// Without -Q the batch is read from standard input. The data folder defaults
// to the Data folder of the program folder, the database to master.
// --help and --version answer; an unknown option gets the usage, status 2.
#include "database/DirectoryDatabase.h"
#include "database/ShopDatabase.h"
#include "platform/base/ProgramFolder.h"
#include "platform/base/TimeZone.h"
#include "platform/sqlengine/DateText.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <cstdio>

namespace {

QString cellText(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex().toUpper());
    case QMetaType::QDateTime:
        return FormatSqlDateTime(value.toDateTime());
    case QMetaType::QDate:
        return FormatSqlDate(value.toDate());
    case QMetaType::QTime:
        return FormatSqlTime(value.toTime());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        break;
    }
    // Keep one row per line and one cell per column.
    QString text = value.toString();
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return text;
}

void print(QTextStream &out, const QList<ResultSet> &sets)
{
    for (int s = 0; s < sets.size(); ++s) {
        if (s > 0)
            out << '\n';
        QStringList header;
        for (const ResultColumn &column : sets[s].columns)
            header.append(column.name);
        out << header.join(QLatin1Char('\t')) << '\n';
        for (const QVariantList &row : sets[s].rows) {
            QStringList cells;
            for (const QVariant &value : row)
                cells.append(cellText(value));
            out << cells.join(QLatin1Char('\t')) << '\n';
        }
    }
}

}   // namespace

int main(int argc, char **argv)
{
    CacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral(TESSVIK_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs a T-SQL batch on the Tessvik database engine."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataOption(QStringLiteral("d"), QStringLiteral("Data folder of the server."),
                                        QStringLiteral("DATA_FOLDER"));
    const QCommandLineOption databaseOption(QStringLiteral("D"), QStringLiteral("Database (default master)."),
                                            QStringLiteral("DATABASE"));
    const QCommandLineOption queryOption(
        QStringLiteral("Q"), QStringLiteral("The T-SQL batch (default: standard input)."), QStringLiteral("T-SQL"));
    parser.addOptions({dataOption, databaseOption, queryOption});
    if (!parser.parse(app.arguments()) || !parser.positionalArguments().isEmpty()) {
        const QString reason = parser.errorText().isEmpty()
                                   ? QStringLiteral("Unexpected argument: %1")
                                         .arg(parser.positionalArguments().join(QLatin1Char(' ')))
                                   : parser.errorText();
        std::fprintf(stderr, "%s\n\n%s", qPrintable(reason), qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    QTextStream out(stdout);
    try {
        ShopDatabase::RegisterRoutines();
        DirectoryDatabase::RegisterRoutines();
        const QString database = parser.value(databaseOption);
        // A cloud account's database is a copy of the shop database under another name.
        if (!database.isEmpty() && database.compare(QLatin1String("master"), Qt::CaseInsensitive) != 0
            && database.compare(QLatin1String(DirectoryDatabase::kName), Qt::CaseInsensitive) != 0)
            ShopDatabase::RegisterRoutines(RoutineCatalog::global(), database);
        const QString dataFolder = parser.isSet(dataOption) ? parser.value(dataOption)
                                                            : ProgramPath(QStringLiteral("Data"));
        const SqlServer server(dataFolder);
        const QString batch = parser.isSet(queryOption) ? parser.value(queryOption) : QTextStream(stdin).readAll();
        auto connection = server.connect(database);
        connection->setMaintenanceAllowed(true);
        print(out, connection->execute(batch).resultSets);
    } catch (const SqlError &error) {
        out.flush();
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
