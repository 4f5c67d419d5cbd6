// The columns a database's schema adds after its tables were made: a file
// made before gains those its tables lack when a connection opens it.
#include "EngineFixture.h"

#include <sqlite3.h>

namespace {

class AddedColumnsTest : public EngineTest {
protected:
    void Reopen(QList<AddedColumn> columns)
    {
        db.reset();
        routines.database(QStringLiteral("SHOP")).setAddedColumns(std::move(columns));
        db = server.connect(QStringLiteral("SHOP"));
    }

    // The column's stored text, read past the engine.
    QString StoredText(const char *select)
    {
        sqlite3 *raw = nullptr;
        const QByteArray path = server.databaseFile(QStringLiteral("SHOP")).toUtf8();
        sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(raw, select, -1, &statement, nullptr);
        const QString text = sqlite3_step(statement) == SQLITE_ROW
                                 ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)))
                                 : QStringLiteral("no row");
        sqlite3_finalize(statement);
        sqlite3_close_v2(raw);
        return text;
    }
};

// A column the table has (in any letter case) and a table the file lacks are
// left alone; a new date column keeps its values in the one stored form.
TEST_F(AddedColumnsTest, AnOpeningAddsWhatItsTablesLackAndKeepsEveryRow)
{
    const QString before = first(QStringLiteral("select ID, NAME, QTY, PRICE from T_ITEM order by ID"));
    const QList<AddedColumn> columns{
        {QStringLiteral("T_ITEM"), QStringLiteral("LATER"),
         QStringLiteral("ALTER TABLE T_ITEM ADD COLUMN LATER DATETIME")},
        {QStringLiteral("t_item"), QStringLiteral("kept"),
         QStringLiteral("ALTER TABLE T_ITEM ADD COLUMN KEPT INT DEFAULT 7")},
        {QStringLiteral("T_ITEM"), QStringLiteral("qty"), QStringLiteral("ALTER TABLE T_ITEM ADD COLUMN QTY INT")},
        {QStringLiteral("T_GONE"), QStringLiteral("X"), QStringLiteral("ALTER TABLE T_GONE ADD COLUMN X INT")}};
    Reopen(columns);
    EXPECT_EQ(first(QStringLiteral("select ID, NAME, QTY, PRICE from T_ITEM order by ID")), before);
    EXPECT_EQ(first(QStringLiteral("select count(*), min(KEPT), max(KEPT) from T_ITEM where LATER is null")), "3|7|7");
    EXPECT_EQ(first(QStringLiteral("select count(*) from sysobjects where name='T_GONE'")), "0");
    db->execute(QStringLiteral("update T_ITEM set LATER='2026/01/02 03:04:05' where ID='1'"));
    EXPECT_EQ(StoredText("SELECT LATER FROM T_ITEM WHERE ID='1'"), QStringLiteral("2026-01-02 03:04:05"));
    Reopen(columns);   // opened again, nothing is added twice
    EXPECT_EQ(first(QStringLiteral("select count(*) from syscolumns where id=object_id('T_ITEM')")), "11");
}

// One column that cannot be added leaves the file as it was and the
// connection unopened, with the engine's reason.
TEST_F(AddedColumnsTest, AColumnThatCannotBeAddedAddsNoneAndRefusesTheConnection)
{
    db.reset();
    routines.database(QStringLiteral("SHOP"))
        .setAddedColumns({{QStringLiteral("T_ITEM"), QStringLiteral("FIRST"),
                           QStringLiteral("ALTER TABLE T_ITEM ADD COLUMN FIRST INT")},
                          {QStringLiteral("T_ITEM"), QStringLiteral("BAD"),
                           QStringLiteral("ALTER TABLE T_ITEM ADD COLUMN BAD INT PRIMARY KEY")}});
    try {
        server.connect(QStringLiteral("SHOP"));
        ADD_FAILURE() << "opened";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("PRIMARY KEY"))) << error.text().toStdString();
    }
    routines.database(QStringLiteral("SHOP")).setAddedColumns({});
    db = server.connect(QStringLiteral("SHOP"));
    EXPECT_EQ(first(QStringLiteral("select count(*) from syscolumns where id=object_id('T_ITEM') and name='FIRST'")),
              "0");
}

}   // namespace
