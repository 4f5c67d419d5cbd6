// The menu editor's decisions and statements without a window: the creation
// script, the panel checks, and the saves and deletes on the shipped database.
#include "screens/MenuSet.h"
#include "ScreensDatabaseTest.h"
#include "core/data/DBPkg.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The head each expected script starts with: %1 takes the module as it must appear inside the
// N'...' literal, and %2, which appears twice, takes it as it must appear inside square brackets;
// the column list and the closing parenthesis follow it.
const QString kDrop = QStringLiteral(
    "if exists (select * from dbo.sysobjects where id = object_id(N'%1') and OBJECTPROPERTY(id, N'IsUserTable') = 1) "
    "drop table [%2]  CREATE TABLE [%2] (");

// Builds the full script a test expects, from the drop-and-create head, the body and a closing
// ')'. Callers pass both forms of the name already escaped: "O'Brien]x" goes in as "O''Brien]x"
// for the literal and "O'Brien]]x" for the brackets.
QString Script(const QString &quotedModule, const QString &bracketedModule, const QString &body)
{
    // With two arguments, arg fills %1 and %2 in a single pass, and %2 is filled at both of its
    // places.
    return kDrop.arg(quotedModule, bracketedModule) + body + QLatin1Char(')');
}

}   // namespace

// Type codes are matched without regard to case or surrounding spaces. INT and BOOL both become
// int. STR without a length, or with a length that is not a number, falls back to 20. An unknown
// code such as MONEY leaves the column with no type at all.
TEST(MenuSetScript, EachTypeGivesItsColumn)
{
    // Each expected column text ends in a space, so a single column is " [A] " plus the written
    // type, and MONEY gives just " [A] ".
    const QList<std::pair<QString, QString>> cases{
        {"INT", "[int] "},
        {"BOOL", "[int] "},
        {"FLOAT", "[decimal](18,6) "},
        {"DT", "[datetime] "},
        {"IMG", "[image] "},
        {"STR(50)", "[NVARCHAR](50) "},
        {"str(20)", "[NVARCHAR](20) "},
        {" STR(20) ", "[NVARCHAR](20) "},
        {"STR", "[NVARCHAR](20) "},
        {"STR(abc)", "[NVARCHAR](20) "},
        {"MONEY", ""},
    };
    // T_X needs no escaping, so its quoted and bracketed forms are the same.
    for (const auto &[type, written] : cases)
        EXPECT_EQ(CreationScript("T_X", {{"A", type, false}}), Script("T_X", "T_X", " [A] " + written))
            << type.toStdString();
}

// A key column gets " not null" after its type. The constraint is named PK_ plus the module, and
// it lists the key columns in the order they were given.
TEST(MenuSetScript, KeysFollowTheColumnOrder)
{
    EXPECT_EQ(CreationScript("T_X", {{"ID", "STR(36)", true}, {"NAME", "STR(50)", false}}),
              Script("T_X", "T_X",
                     " [ID] [NVARCHAR](36)  not null, [NAME] [NVARCHAR](50) ,CONSTRAINT [PK_T_X] PRIMARY KEY  "
                     "CLUSTERED ([ID])"));
    // The key columns are not adjacent here: B and A skip the non-key C, and the constraint lists
    // ([B],[A]) in input order rather than sorted.
    EXPECT_EQ(CreationScript("T_X", {{"B", "INT", true}, {"C", "DT", false}, {"A", "STR", true}}),
              Script("T_X", "T_X",
                     " [B] [int]  not null, [C] [datetime] , [A] [NVARCHAR](20)  not null"
                     ",CONSTRAINT [PK_T_X] PRIMARY KEY  CLUSTERED ([B],[A])"));
}

TEST(MenuSetScript, NoColumnsNoScriptAndNamesStayNames)
{
    // An empty column list gives an empty string, not a CREATE TABLE with no columns.
    EXPECT_EQ(CreationScript("T_X", {}), QString());
    // Apostrophes are doubled only in the literal. Closing brackets are doubled in every bracketed
    // name, the column "a]b" included.
    EXPECT_EQ(CreationScript("O'Brien]x", {{"a]b", "INT", false}}),
              Script("O''Brien]x", "O'Brien]]x", " [a]]b] [int] "));
}

using MenuSetDatabaseTest = ScreensDatabaseTest;

TEST_F(MenuSetDatabaseTest, ScriptColumnsComeFromTheModuleRowsInOrderEvenWithAnApostrophe)
{
    // A separate DBPkg on the main connection; DBSQL fills the dataset that GetDS hands to
    // ScriptColumnsFrom.
    DBPkg scratch;
    scratch.SetConn(MainConn);
    QString error;
    ASSERT_TRUE(scratch.DBSQL(ScriptColumnsQuery("T_L_SHOP"), error)) << error.toStdString();
    const QList<ScriptColumn> columns = ScriptColumnsFrom(*scratch.GetDS());
    ASSERT_FALSE(columns.isEmpty());
    // The first column returned must be the one with the lowest SEQ, which shows the rows arrive
    // in SEQ order.
    EXPECT_EQ(columns.first().col, Scalar("select COL from T_DD_COL_TABLE where MOD='T_L_SHOP' order by SEQ"));
    EXPECT_EQ(columns.size(), Count("select count(*) from T_DD_COL_TABLE where MOD='T_L_SHOP'"));
    // A module name carrying quotes and an always-true condition must still run, and must match no
    // rows. This shows the name is compared as one quoted literal.
    ASSERT_TRUE(scratch.DBSQL(ScriptColumnsQuery("x' or '1'='1"), error)) << error.toStdString();
    EXPECT_TRUE(ScriptColumnsFrom(*scratch.GetDS()).isEmpty());
}

TEST(MenuSetPanel, NumbersMustBeWhole)
{
    const PanelValues good{{"CODE", "X"}, {"SEQ", "10"}, {"MENULEVEL", "2"}, {"HIDE", "0"}};
    EXPECT_EQ(PanelRefusal(MenuSetPage::Main, good), QString());
    const QList<std::pair<QString, QString>> bad{
        {"SEQ", "1);delete from T_L_MENU;--"}, {"SEQ", ""}, {"SEQ", "1.5"}, {"MENULEVEL", "two"}, {"HIDE", "0x1"}};
    // Each case changes one column of a copy of the accepted values, so a refusal can only come
    // from that column.
    for (const auto &[column, text] : bad) {
        PanelValues values = good;
        values.insert(column, text);
        EXPECT_FALSE(PanelRefusal(MenuSetPage::Main, values).isEmpty())
            << column.toStdString() << " " << text.toStdString();
    }
    // The refusal names the column by its label, not by its column name SEQ.
    EXPECT_EQ(PanelRefusal(MenuSetPage::Main, {{"CODE", "X"}, {"SEQ", "x"}, {"MENULEVEL", "2"}, {"HIDE", "0"}}),
              "“顺序”请填写整数！");
    // The HeadBar page checks HIDE as a whole number too, even with no CODE or MENULEVEL given.
    EXPECT_FALSE(PanelRefusal(MenuSetPage::HeadBar, {{"SEQ", "1"}, {"HIDE", "y"}}).isEmpty());
    // On the Action page NAME is free text, so text with SQL in it is not refused there.
    EXPECT_EQ(PanelRefusal(MenuSetPage::Action, {{"NAME", "1);--"}}), QString());
}

TEST(MenuSetPanel, BoxNamesCarryThePageDigit)
{
    // The Main page adds no digit. HeadBar, LeftBar and Action add 1, 2 and 3 to "edt" plus the
    // column.
    EXPECT_EQ(PanelBoxName(MenuSetPage::Main, "CODE"), "edtCODE");
    EXPECT_EQ(PanelBoxName(MenuSetPage::HeadBar, "CODE"), "edtCODE1");
    EXPECT_EQ(PanelBoxName(MenuSetPage::LeftBar, "ACTNAME"), "edtACTNAME2");
    EXPECT_EQ(PanelBoxName(MenuSetPage::Action, "FORMTYPE"), "edtFORMTYPE3");
}

TEST_F(MenuSetDatabaseTest, MenuRowsKeepApostrophesAndTakeTheNamedActionsForm)
{
    // The MODNAME M'1 is doubled in this literal. The test checks that it comes back into the menu
    // row with a single apostrophe.
    Run("insert into T_L_ACTION(NAME, FORMCLASS, MODNAME, FORMTYPE) values('ACT_PASS', 'TfrmSetPass', 'M''1', "
        "'MODAL')");
    QString error;
    PanelValues row{{"CODE", "X'1"}, {"NAME", "It's"},   {"SEQ", "5"},   {"PARENT", "MNU_SYS"},
                    {"HIDE", "0"},   {"MENULEVEL", "2"}, {"ACTNAME", ""}};
    // An empty id makes SaveMenuRow insert. The new row's ID is then read back by its CODE.
    ASSERT_TRUE(SaveMenuRow(*WorkDB, row, {}, error)) << error.toStdString();
    // isnull turns a null FormClass into an empty string, so "It's|" means the empty ACTNAME left
    // the form class unset.
    EXPECT_EQ(Scalar("select NAME + '|' + isnull(FormClass, '') from T_L_MENU where CODE='X''1'"), "It's|");
    const QString id = Scalar("select ID from T_L_MENU where CODE='X''1'");
    EXPECT_FALSE(id.isEmpty());

    row.insert("ACTNAME", "ACT_PASS");
    // The same values saved under the row's id update that row. Naming ACT_PASS copies its
    // FORMTYPE, FORMCLASS and MODNAME into TYPE, FormClass and Mod.
    ASSERT_TRUE(SaveMenuRow(*WorkDB, row, id, error)) << error.toStdString();
    EXPECT_EQ(Scalar("select TYPE + '|' + FormClass + '|' + Mod from T_L_MENU where ID='" + id + "'"),
              "MODAL|TfrmSetPass|M'1");

    // An action name that names nothing leaves the form columns alone.
    row.insert("ACTNAME", "NONE");
    // Changing SEQ proves this save still wrote the row, even though the form columns kept their
    // earlier values.
    row.insert("SEQ", "7");
    ASSERT_TRUE(SaveMenuRow(*WorkDB, row, id, error)) << error.toStdString();
    EXPECT_EQ(Scalar("select cast(SEQ as varchar(10)) + '|' + FormClass from T_L_MENU where ID='" + id + "'"),
              "7|TfrmSetPass");
}

TEST_F(MenuSetDatabaseTest, ActionRowsAreQuotedAndGetTheirIdFromTheDatabase)
{
    const PanelValues row{{"NAME", "a'b"}, {"FORMCLASS", "F"}, {"MODNAME", ""},      {"PARVALUE", "x=1"},
                          {"PRI", ""},     {"LBL", "l"},       {"FORMTYPE", "MODAL"}};
    QString error;
    // An empty id makes an insert.
    ASSERT_TRUE(WorkDB->doSQL(ActionSaveSql(row, {}), error)) << error.toStdString();
    ASSERT_TRUE(WorkDB->doSQL(ActionSaveSql(row, {}), error)) << error.toStdString();
    // Running the same row twice must give two rows with distinct, non-empty IDs, so the name does
    // not key T_L_ACTION.
    EXPECT_EQ(Count("select count(distinct ID) from T_L_ACTION where NAME='a''b' and ID <> ''"), 2);
}

TEST_F(MenuSetDatabaseTest, BarRowsStoreThePngOrNothing)
{
    // Real PNG bytes built in memory, so the test can compare PIC byte for byte.
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    DBPkg scratch;
    scratch.SetConn(MainConn);
    QString error;
    const PanelValues row{{"CODE", "B1"}, {"NAME", "n'1"}, {"SEQ", "1"}, {"HIDE", "0"}, {"ACTNAME", "A"}};
    ASSERT_TRUE(SaveBarRow(scratch, MenuSetPage::LeftBar, row, png, {}, error)) << error.toStdString();
    ASSERT_TRUE(
        SaveBarRow(scratch, MenuSetPage::LeftBar, {{"CODE", "B2"}, {"SEQ", "2"}, {"HIDE", "1"}}, {}, {}, error));
    ASSERT_TRUE(scratch.DBSQL("select * from T_L_LEFTBAR order by SEQ", error));
    DataSet &rows = *scratch.GetDS();
    ASSERT_EQ(rows.RecordCount(), 2);
    // 36 characters is the text form of a GUID, so the new row was given a full identifier.
    EXPECT_EQ(rows.FieldByName("ID").AsString().size(), 36);
    EXPECT_EQ(rows.FieldByName("NAME").AsString(), "n'1");
    EXPECT_EQ(rows.FieldByName("PIC").AsBytes(), png);
    const QString id = rows.FieldByName("ID").AsString();
    rows.Next();
    EXPECT_TRUE(rows.FieldByName("PIC").AsBytes().isEmpty());
    // Saving on the LeftBar page touches only T_L_LEFTBAR.
    EXPECT_EQ(Count("select count(*) from T_L_HEADBAR"), 0);

    // An update that passes no image empties PIC rather than keeping the earlier bytes.
    ASSERT_TRUE(SaveBarRow(scratch, MenuSetPage::LeftBar, {{"CODE", "B1"}, {"NAME", "m"}, {"SEQ", "3"}, {"HIDE", "0"}},
                           {}, id, error));
    ASSERT_TRUE(scratch.DBSQL("select NAME, PIC from T_L_LEFTBAR where ID='" + id + "'", error));
    EXPECT_EQ(scratch.GetDS()->FieldByName("NAME").AsString(), "m");
    EXPECT_TRUE(scratch.GetDS()->FieldByName("PIC").AsBytes().isEmpty());
    Run("delete from T_L_LEFTBAR where ID='" + id + "'");
    // Once the row is deleted, saving under its id fails with an error text. An update that
    // reaches no row is not reported as success.
    EXPECT_FALSE(SaveBarRow(scratch, MenuSetPage::LeftBar, row, png, id, error));
    EXPECT_FALSE(error.isEmpty());
}

// DeleteSql reads the key from the dataset's current row. Most pages delete by ID. DdMod deletes
// by MOD, and DdCol by MOD and COL together. Every value has its apostrophes doubled.
TEST(MenuSetDelete, EachPageDeletesByItsKeyQuoted)
{
    DataSet rows;
    QString error;
    // One row whose ID and MOD both hold apostrophes, so each page's quoting is visible.
    ASSERT_TRUE(rows.Load({{"ID", FieldType::String}, {"MOD", FieldType::String}, {"COL", FieldType::String}},
                          {{QString("1'x"), QString("M'"), QString("C")}}, error));
    const QList<std::pair<MenuSetPage, QString>> cases{
        {MenuSetPage::Main, "delete from T_L_MENU where ID='1''x'"},
        {MenuSetPage::HeadBar, "delete from T_L_HEADBAR where ID='1''x'"},
        {MenuSetPage::LeftBar, "delete from T_L_LEFTBAR where ID='1''x'"},
        {MenuSetPage::Action, "delete from T_L_ACTION where ID='1''x'"},
        {MenuSetPage::DdMod, "delete from T_DD_MOD_TABLE where MOD='M'''"},
        {MenuSetPage::DdCol, "delete from T_DD_COL_TABLE where MOD='M''' AND COL='C'"},
        {MenuSetPage::DdEdit, "delete from T_DD_BASEEDIT where ID='1''x'"},
        {MenuSetPage::ListFind, "delete from T_DD_LISTFIND where ID='1''x'"},
        {MenuSetPage::DdStyle, "delete from T_L_STYLE where ID='1''x'"},
    };
    for (const auto &[page, sql] : cases)
        EXPECT_EQ(DeleteSql(page, rows), sql);
    DataSet empty;
    ASSERT_TRUE(empty.Load({{"MOD", FieldType::String}}, {}, error));
    // A dataset with no rows gives an empty string instead of a statement.
    EXPECT_EQ(DeleteSql(MenuSetPage::DdMod, empty), QString());
}

TEST(MenuSetNewIds, OnlyTheFourPagesKeyedById)
{
    // These updates have no where clause, so they give every row in the table a new ID.
    EXPECT_EQ(NewIdSql(MenuSetPage::DdCol), "update T_DD_COL_TABLE set ID=NEWID()");
    EXPECT_EQ(NewIdSql(MenuSetPage::DdStyle), "update T_L_STYLE set ID=NEWID()");
    // Pages outside this set get an empty string.
    EXPECT_EQ(NewIdSql(MenuSetPage::DdMod), QString());
    EXPECT_EQ(NewIdSql(MenuSetPage::Main), QString());
}

TEST(MenuSetRows, RowsAddedInTheGridGetTheirOwnIds)
{
    DataSet rows;
    QString error;
    ASSERT_TRUE(rows.Load({{"ID", FieldType::String}, {"MOD", FieldType::String}}, {}, error));
    // Each appended row gets a fresh 36-character ID in column 0. The second call does not repeat
    // the first.
    AppendDictRow(rows, MenuSetPage::DdStyle);
    AppendDictRow(rows, MenuSetPage::DdStyle);
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.ValueAt(0, 0).toString().size(), 36);
    EXPECT_NE(rows.ValueAt(0, 0), rows.ValueAt(1, 0));
}
