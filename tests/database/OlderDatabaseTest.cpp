// A database file made by an older program, before a schema script added its
// columns, gains them when the program opens it, and keeps every row.
#include "support/ShopDatabaseFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/StandaloneConnect.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <mutex>
#include <thread>

namespace {

// The columns the procedure kit's schema script adds.
const QStringList kKitColumns{QStringLiteral("T_L_BACK.CLOSEDAMT"), QStringLiteral("T_L_BACK.FORFEITAMT"),
                              QStringLiteral("T_L_CHARGEJCD.PREVENDDATE"), QStringLiteral("T_L_CHARGEJCD.PREVKEPT"),
                              QStringLiteral("T_L_JF.NEWJF")};

std::string KitColumnsOf(SqlConnection &db)
{
    QStringList found;
    for (const QString &column : kKitColumns) {
        const QStringList parts = column.split(QLatin1Char('.'));
        if (!db.query(QStringLiteral("select 1 from [syscolumns] where id=object_id(:t) and name=:c"),
                      {{QStringLiteral("t"), parts[0]}, {QStringLiteral("c"), parts[1]}})
                 .rows.isEmpty())
            found << column;
    }
    return found.join(QLatin1Char(' ')).toStdString();
}

void CopyFolder(const QString &from, const QString &to, const QString &leftOut)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        if (name != leftOut) {
            ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
                << name.toStdString();
        }
    }
}

// The shop database as a program made it before the kit's schema script,
// with members, a top-up, a returned card, a count balance and top-up line and a points
// row saved then; the engine of that program added no column on opening.
QString MakeOlderDatabase(const QString &folder)
{
    const QString sources = folder + QStringLiteral("/sources");
    const QString shipped = QStringLiteral(TESSVIK_SOURCE_DIR "/database/");
    for (const char *kind : {"schema", "views", "seed", "templates"})
        CopyFolder(shipped + QLatin1String(kind), sources + QLatin1Char('/') + QLatin1String(kind),
                   QStringLiteral("95-procedurekit.sql"));
    RoutineCatalog olderProgram;
    ShopDatabase::RegisterRoutines(olderProgram);
    olderProgram.database(QLatin1String(ShopDatabase::kName)).setAddedColumns({});
    const SqlServer server(folder + QStringLiteral("/data"), &olderProgram);
    QDir().mkpath(server.dataFolder());
    ShopDatabase::Build(server, sources);
    auto db = server.connect(QLatin1String(ShopDatabase::kName));
    EXPECT_EQ(KitColumnsOf(*db), "");
    db->execute(QStringLiteral(
        "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', '001', 'Ann', 0.26, 40) "
        "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, BBACK) values('c0', '000', 'Old', 0, 0, 1) "
        "insert into T_L_BACK(ID, T_L_CLIENT_ID, AMT, REMARK) values('TK0', 'c0', 12.5, 'before') "
        "insert into T_L_CLIENT(ID, CODE, NAME) values('c2', '002', 'Bea') "
        "insert into T_L_GOODS_JC(ID, CODE, NAME) values('J1', 'j1', 'Massage') "
        "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'J1', 'ten', 100, 10) "
        "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES, ENDDATE) values('b2', 'c2', 'J1', 5, "
        "'2027-01-31') "
        "insert into T_L_CHARGEJCD(ID, MID, T_L_GOODS_JC_ID, TIMES, ENDDATE) values('JC0-1', 'JC0', 'J1', 5, "
        "'2030-01-31') "
        "insert into T_L_JF(ID, T_L_CLIENT_ID, JFTYPE, JF) values('JF0', 'c1', 'before', 40)"));
    db->execute(QStringLiteral("exec PRO_SAVECHARGEAMT 'CZ0','c1','-1','-1',10,0,10,'',10,10,0,'',0,'',0"));
    db.reset();   // its journal folded back into the file
    return server.dataFolder() + QLatin1Char('/') + QLatin1String(ShopDatabase::kShippedFile);
}

// Every row of the query on MainConn, its values joined by blanks, each followed by " | ".
std::string Rows(const QString &sql)
{
    QString text;
    for (const QVariantList &row : MainConn->Direct().query(sql).rows) {
        QStringList values;
        for (const QVariant &value : row)
            values << value.toString();
        text += values.join(QLatin1Char(' ')) + QStringLiteral(" | ");
    }
    return text.toStdString();
}

// Copies the shipped scripts with the columns as older programs declared them.
void CopyOlderScripts(const QString &from, const QString &to)
{
    const QList<std::pair<QString, QString>> older{
        {QStringLiteral("JFGET      INT DEFAULT 0,"), QStringLiteral("JFGET      MONEY DEFAULT 0,")},
        {QStringLiteral("ENDQTY     INT,"), QStringLiteral("ENDQTY     NVARCHAR(20) COLLATE NOCASE,")},
        {QStringLiteral("ADD COLUMN DHJF INT DEFAULT 0"), QStringLiteral("ADD COLUMN DHJF FLOAT DEFAULT 0")},
        {QStringLiteral("JF         INT DEFAULT 0,"), QStringLiteral("JF         FLOAT DEFAULT 0,")}};
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        QFile in(from + QLatin1Char('/') + name);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        for (const auto &[now, before] : older)
            text.replace(now, before);
        QFile out(to + QLatin1Char('/') + name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
}

// The shop database as a program made it that kept points and counts as a
// float, money or text, with rows saved then.
QString MakeDatabaseOfOlderNumbers(const QString &folder)
{
    const QString sources = folder + QStringLiteral("/sources");
    for (const char *kind : {"schema", "views", "seed", "templates"})
        CopyOlderScripts(QStringLiteral(TESSVIK_SOURCE_DIR "/database/") + QLatin1String(kind),
                         sources + QLatin1Char('/') + QLatin1String(kind));
    const SqlServer server(folder + QStringLiteral("/data"));
    QDir().mkpath(server.dataFolder());
    ShopDatabase::Build(server, sources);
    // The older program's engine changed no column type on opening.
    const RoutineCatalog olderProgram;
    const SqlServer older(server.dataFolder(), &olderProgram);
    auto db = older.connect(QLatin1String(ShopDatabase::kName));
    db->execute(QStringLiteral(
        "insert into T_L_GOODS(ID, CODE, NAME, DHJF) values('g1', 'G1', 'towel', 50), ('g2', 'G2', 'soap', 5.5), "
        "('g3', 'G3', 'comb', -3.7), ('g4', 'G4', 'brush', 1e12), ('g5', 'G5', 'pen', 0.5), ('g6', 'G6', 'cup', 1.5) "
        "insert into T_L_CLIENTLEVEL(ID, CODE, NAME, JFCOST, JFGET, ENDQTY) values('l1', 'L1', 'gold', 0, 3.5, '2'), "
        "('l2', 'L2', 'silver', 1, 1, 'abc'), ('l3', 'L3', 'bronze', 1, 0.5, 1), ('l4', 'L4', 'tin', 0.3, 0.5, 1), "
        "('l5', 'L5', 'iron', 1, 0.001, 1) "
        "insert into T_L_GOODS_JS(ID, CODE, NAME, JF) values('t1', 'T1', 'room', 1000), ('t2', 'T2', 'lane', 2.5)"));
    db.reset();
    return server.dataFolder() + QLatin1Char('/') + QLatin1String(ShopDatabase::kShippedFile);
}

class OlderDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShopDatabase::RegisterRoutines();
        older = MakeOlderDatabase(work.path());
    }
    void TearDown() override
    {
        if (MainConn)
            MainConn->Close();
    }

    QTemporaryDir work;
    QString older;
    TempProgramFolder home;
};

// The program's own start: the file in its Data folder, attached and opened by
// the standalone connect.
TEST_F(OlderDatabaseTest, OpenedByTheProgramItGainsTheColumnsKeepsItsRowsAndTheKitSavesIntoThem)
{
    QDir().mkpath(home.file(QStringLiteral("Data")));
    ASSERT_TRUE(QFile::copy(older, home.file(QStringLiteral("Data/PV_TESSVIK.mdf"))));
    ClearProcessPackages();
    CreateGlobals();
    ASSERT_TRUE(ConnectStandalone(kDatabaseName));
    EXPECT_EQ(KitColumnsOf(MainConn->Direct()), kKitColumns.join(QLatin1Char(' ')).toStdString());

    // Nothing saved before is lost; a row saved before reads as having none.
    EXPECT_EQ(Rows(QStringLiteral("select ID, AMT, JF from T_L_CLIENT where ID in ('c0','c1') order by ID")),
              "c0 0 0 | c1 10.26 40 | ");
    EXPECT_EQ(Rows(QStringLiteral("select ID, AMT, CLOSEDAMT, FORFEITAMT, REMARK from T_L_BACK")),
              "TK0 12.5 0 0 before | ");
    EXPECT_EQ(Rows(QStringLiteral("select ID, TIMES, PREVKEPT, isnull(PREVENDDATE,'-') from T_L_CHARGEJCD")),
              "JC0-1 5 0 - | ");
    EXPECT_EQ(Rows(QStringLiteral("select ID, JF, isnull(NEWJF,-1) from T_L_JF")), "JF0 40 -1 | ");
    EXPECT_EQ(Rows(QStringLiteral("select ID, AMT from T_L_CHARGE")), "CZ0 10 | ");

    // The kit's procedures write the new columns.
    MainConn->Direct().execute(QStringLiteral("exec PRO_SAVERETURNCARD 'TK3','c1','-1','-1',10.20,0,'partial'"));
    EXPECT_EQ(Rows(QStringLiteral("select AMT, CLOSEDAMT, FORFEITAMT from T_L_BACK where ID='TK3'")),
              "10.2 10.26 0.06 | ");
    MainConn->Direct().execute(QStringLiteral("exec PRO_SAVECLEARJF 'JF1','c1','-1','-1',40,0,-40,'clear'"));
    EXPECT_EQ(Rows(QStringLiteral("select JF, NEWJF from T_L_JF where ID='JF1'")), "-40 0 | ");
    MainConn->Direct().execute(
        QStringLiteral("exec PRO_SAVECHARGEJC 'JC1','c2','-1','-1','J1','r1',100,1,10,'',100,0,0,"
                       "100,0,'',0,'',0,'',0,0,'',0,'2028-06-30'"));
    EXPECT_EQ(Rows(QStringLiteral("select PREVKEPT, convert(varchar(10), PREVENDDATE, 120) from T_L_CHARGEJCD where "
                                  "MID='JC1'")),
              "1 2027-01-31 | ");

    // Opened again, nothing is added twice.
    MainConn->Close();
    ASSERT_TRUE(ConnectStandalone(kDatabaseName));
    EXPECT_EQ(KitColumnsOf(MainConn->Direct()), kKitColumns.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from T_L_BACK")), "2 | ");
}

// Two tills starting at once on the same older file: one adds the columns,
// the other waits and finds them.
TEST_F(OlderDatabaseTest, TwoConnectionsOpeningItAtOnceBothGetTheColumns)
{
    const SqlServer server(QFileInfo(older).absolutePath());
    QString failures;
    std::mutex failuresLock;
    const auto open = [&] {
        try {
            auto db = server.connect(QLatin1String(ShopDatabase::kName));
            if (KitColumnsOf(*db) != kKitColumns.join(QLatin1Char(' ')).toStdString())
                throw SqlError(QStringLiteral("columns missing"));
        } catch (const SqlError &error) {
            const std::lock_guard lock(failuresLock);
            failures += error.text();
        }
    };
    std::thread first(open);
    std::thread second(open);
    first.join();
    second.join();
    EXPECT_EQ(failures.toStdString(), "");
}

}   // namespace

// Points and counts a file made by an older program keeps as a float, money
// or text become whole-number columns as the program opens it: a points
// price up, a level's points rate as the smallest whole pair of its ratio
// (rounded up when that pair would stretch its step past a hundredfold), a
// count toward zero, what is no number or beyond the column 0; each change
// is written to ErrorLog.txt and kept for the administrator, and the screens'
// dictionary names the columns INT.
TEST(WholeNumberColumns, AnOlderFilesPointsBecomeWholeWithoutLoweringAPriceOrARate)
{
    ShopDatabase::RegisterRoutines();
    QTemporaryDir work;
    TempProgramFolder home;
    const QString older = MakeDatabaseOfOlderNumbers(work.path());
    QDir().mkpath(home.file(QStringLiteral("Data")));
    ASSERT_TRUE(QFile::copy(older, home.file(QStringLiteral("Data/PV_TESSVIK.mdf"))));
    ClearProcessPackages();
    CreateGlobals();
    ASSERT_TRUE(ConnectStandalone(kDatabaseName));

    EXPECT_EQ(Rows(QStringLiteral("select ID, DHJF from T_L_GOODS order by ID")),
              "g1 50 | g2 6 | g3 -3 | g4 0 | g5 1 | g6 2 | ");
    EXPECT_EQ(Rows(QStringLiteral("select ID, JFCOST, JFGET, ENDQTY from T_L_CLIENTLEVEL where ID like 'l%' order by "
                                  "ID")),
              "l1 0 4 2 | l2 1 1 0 | l3 2 1 1 | l4 3 5 1 | l5 1 1 1 | ");
    EXPECT_EQ(Rows(QStringLiteral("select ID, JF from T_L_GOODS_JS order by ID")), "t1 1000 | t2 3 | ");
    for (const char *table : {"T_L_GOODS", "T_L_CLIENTLEVEL", "T_L_GOODS_JS"}) {
        const ResultSet read = MainConn->Direct().query(QStringLiteral("select * from ") + QLatin1String(table));
        for (const ResultColumn &column : read.columns) {
            if (QStringList{"DHJF", "JFGET", "ENDQTY", "JF"}.contains(column.name)) {
                EXPECT_EQ(column.type, ColumnType::Integer) << table << "." << column.name.toStdString();
            }
        }
    }
    EXPECT_EQ(Rows(QStringLiteral("select COL, TYPE from T_DD_COL_TABLE where (MOD='T_L_GOODS' and COL='DHJF') or "
                                  "(MOD='T_L_CLIENTLEVEL' and COL in ('JFGET','ENDQTY')) order by COL")),
              "DHJF INT | ENDQTY INT | JFGET INT | ");

    const QStringList changes{"T_L_GOODS.DHJF ID=g2：5.5 改为整数 6",
                              "T_L_GOODS.DHJF ID=g3：-3.7 改为整数 -3",
                              "T_L_GOODS.DHJF ID=g4：1000000000000 改为整数 0",
                              "T_L_GOODS.DHJF ID=g5：0.5 改为整数 1",
                              "T_L_GOODS.DHJF ID=g6：1.5 改为整数 2",
                              "T_L_CLIENTLEVEL.JFGET ID=l1：3.5 改为整数 4",
                              "T_L_CLIENTLEVEL.JFCOST/JFGET ID=l3：1/0.5 改为整数 2/1",
                              "T_L_CLIENTLEVEL.JFCOST/JFGET ID=l4：0.3/0.5 改为整数 3/5",
                              "T_L_CLIENTLEVEL.JFGET ID=l5：0.001 改为整数 1",
                              "T_L_CLIENTLEVEL.ENDQTY ID=l2：abc 改为整数 0",
                              "T_L_GOODS_JS.JF ID=t2：2.5 改为整数 3"};
    const QString log = home.readText(QStringLiteral("ErrorLog.txt"));
    for (const QString &line : changes)
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("改为整数")), changes.size()) << log.toStdString();
    QStringList kept = MainConn->Direct()
                           .query(QStringLiteral("select VALUE from T_F_ACCOPT where NAME='WholeNumberNote'"))
                           .rows.value(0)
                           .value(0)
                           .toString()
                           .split(QLatin1Char('\n'));
    kept.sort();
    QStringList sorted = changes;
    sorted.sort();
    EXPECT_EQ(kept.join(QLatin1Char('|')).toStdString(), sorted.join(QLatin1Char('|')).toStdString());

    // Opened again, nothing is converted twice and a goods saves whole points.
    MainConn->Close();
    ASSERT_TRUE(ConnectStandalone(kDatabaseName));
    MainConn->Direct().execute(QStringLiteral("update T_L_GOODS set DHJF=50 where ID='g2'"));
    EXPECT_EQ(Rows(QStringLiteral("select DHJF from T_L_GOODS where ID='g2'")), "50 | ");
    EXPECT_EQ(home.readText(QStringLiteral("ErrorLog.txt")).count(QStringLiteral("改为整数")), changes.size());
    MainConn->Close();
}
