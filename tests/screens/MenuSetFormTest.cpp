// "菜单控制器" offscreen on a fresh shop database, driven as an operator would.
#include "ScreensDatabaseTest.h"
#include "core/data/DBPkg.h"
#include "core/shell/Forms.h"
#include "core/shell/MainMenu.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/GridView.h"
#include "screens/MenuSet.h"
#include "support/FormDriver.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixture that adds two actions, one head-bar row, one left-bar row and two style rows to the base
// data. It then shows the menu form non-modally at 1100x600 so that its pages can be driven
// directly.
class MenuSetFormTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // The first test compares the action panel with grid rows 0 and 1, which these rows fill.
        Run("insert into T_L_ACTION(NAME, FORMCLASS, FORMTYPE) values('A1', 'TfrmF_A1', 'MODAL')");
        Run("insert into T_L_ACTION(NAME, FORMCLASS, FORMTYPE) values('A2', 'TfrmF_A2', 'MDI')");
        Run("insert into T_L_HEADBAR(CODE, NAME, SEQ, HIDE) values('H1', 'h1', 1, 0)");
        Run("insert into T_L_LEFTBAR(CODE, NAME, SEQ, HIDE) values('L1', 'l1', 1, 0)");
        Run("insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ) values('S1', 'T_L_SHOP', 'NAME', 'n', 80, 0, "
            "1)");
        Run("insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ) values('S2', 'T_L_EMPLOY', 'NAME', 'n', 80, 0, "
            "1)");
        // The form is created by its registered class name without a parent, so TearDown owns it.
        form = FindFormClass("TfrmF_MenuSet").create(nullptr);
        form->resize(1100, 600);
        form->show();
    }
    void TearDown() override
    {
        // form is a QPointer, so if the form was already destroyed, data() is null and the delete
        // does nothing.
        delete form.data();
        ScreensDatabaseTest::TearDown();
    }

    GridView *Grid(const QString &name) const { return Find<GridView>(form, name); }
    QString Box(const QString &name) const { return Find<QLineEdit>(form, name)->text(); }
    void ShowPage(const QString &tab) const
    {
        auto *pages = Find<QTabWidget>(form, "pgcMain");
        pages->setCurrentWidget(Find<QWidget>(form, tab));
    }
    static void SelectRow(GridView *grid, int row)
    {
        // Setting the current index is what moves the record and refills the edit boxes, as the
        // Box checks show.
        grid->Table()->setCurrentIndex(grid->Table()->model()->index(row, 0));
    }
    static QString Cell(GridView *grid, int row, const QString &field)
    {
        // Compares against the text the grid displays, not the raw field value.
        return grid->DisplayText(row, grid->Layout().FindColumn(field));
    }
    void Shot(const char *name) const
    {
        // Screenshots are saved only when this environment variable names a folder. Otherwise Shot
        // does nothing.
        const QString folder = qEnvironmentVariable("TESSVIK_SHOTS");
        if (folder.isEmpty())
            return;
        // Skips the grab when the window is never exposed.
        if (!QTest::qWaitForWindowExposed(form))
            return;
        form->grab().save(QDir(folder).filePath(QLatin1String(name)));
    }
    // Every row filled here goes under MNU_SYS at level 2 and is shown. Code, name, seq and action
    // come from the caller unchecked, so that the form's own checks can be tested.
    void FillMenuPanel(const QString &code, const QString &name, const QString &seq, const QString &action)
    {
        SetText(form, "edtCODE", code);
        SetText(form, "edtNAME", name);
        SetText(form, "edtSEQ", seq);
        SetText(form, "edtPARENT", "MNU_SYS");
        SetText(form, "edtHIDE", "0");
        SetText(form, "edtMENULEVEL", "2");
        SetText(form, "edtACTNAME", action);
    }
    QString WritePng(const QString &name, Qt::GlobalColor color) const
    {
        // A 24x24 solid PNG is written to the test's home folder, and its path is returned.
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = home.file(name);
        image.save(path, "PNG");
        return path;
    }

    QPointer<QDialog> form;
};

}   // namespace

TEST_F(MenuSetFormTest, NinePagesWithTheActionsFirstAndPanelsFollowingTheRow)
{
    auto *pages = Find<QTabWidget>(form, "pgcMain");
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    EXPECT_EQ(captions,
              (QStringList{"事件设计器", "程序主菜单", "顶部快捷栏菜单", "左侧快捷栏菜单", "DD_MOD模块编辑",
                           "DD_COL字段编辑", "BASEEDIT编辑界面设计", "LISTFIND查询条件", "DD_STYLE样式编辑"}));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(Grid("grdAction")->Table()->verticalHeader()->width(), 40);

    GridView *actions = Grid("grdAction");
    // Selecting row 1 and then row 0 checks that the action boxes follow the current row in both
    // directions.
    SelectRow(actions, 1);
    EXPECT_EQ(Box("edtNAME3"), Cell(actions, 1, "NAME"));
    EXPECT_EQ(Box("edtFORMCLASS3"), Cell(actions, 1, "FORMCLASS"));
    SelectRow(actions, 0);
    EXPECT_EQ(Box("edtFORMTYPE3"), Cell(actions, 0, "FORMTYPE"));
    Shot("menuset-actions.png");

    GridView *menu = Grid("grdMain");
    // Row 3 of the main menu is read, so the menu needs more than three rows.
    ASSERT_GT(menu->Table()->model()->rowCount(), 3);
    SelectRow(menu, 3);
    EXPECT_EQ(Box("edtCODE"), Cell(menu, 3, "CODE"));
    EXPECT_EQ(Box("edtMENULEVEL"), Cell(menu, 3, "MENULEVEL"));
    SelectRow(Grid("grdHeadBar"), 0);
    // H1 is the head-bar row added by SetUp.
    EXPECT_EQ(Box("edtCODE1"), "H1");
}

TEST_F(MenuSetFormTest, AMenuRowKeepsItsApostrophesAndANonNumberIsRefusedBeforeAnySql)
{
    ShowPage("tabMain");
    const int rows = Count("select count(*) from T_L_MENU");
    // Apostrophes in code and name are stored as text. The lookup doubles the quote to find the
    // row.
    FillMenuPanel("M'1", "It's mine", "995", "");
    Click(form, "btnNew");
    EXPECT_EQ(Scalar("select NAME from T_L_MENU where CODE='M''1'"), "It's mine");
    EXPECT_EQ(Grid("grdMain")->Table()->model()->rowCount(), rows + 1);

    // A SEQ that is not an integer is refused with a warning before any statement runs, so the
    // table stays at rows+1.
    FillMenuPanel("M2", "two", "1);delete from T_L_MENU;--", "");
    EXPECT_EQ(ClickAndAnswer(form, "btnNew"), "“顺序”请填写整数！");
    SelectRow(Grid("grdMain"), 1);
    // The same integer check guards the level on edit.
    SetText(form, "edtMENULEVEL", "1 or 1=1");
    EXPECT_EQ(ClickAndAnswer(form, "btnEdit"), "“层级”请填写整数！");
    EXPECT_EQ(Count("select count(*) from T_L_MENU"), rows + 1);
    EXPECT_EQ(Count("select count(*) from T_L_MENU where CODE='M2'"), 0);
}

TEST_F(MenuSetFormTest, AMenuRowNamingAnActionOpensItsFormFromTheBuiltMenu)
{
    ShowPage("tabAction");
    // Creates the action PASS, which opens TfrmSetPass modally, through the action page's boxes.
    for (const auto &[box, text] : QList<std::pair<QString, QString>>{{"edtNAME3", "PASS"},
                                                                      {"edtFORMCLASS3", "TfrmSetPass"},
                                                                      {"edtMODNAME3", ""},
                                                                      {"edtPARVALUE3", ""},
                                                                      {"edtPRI3", ""},
                                                                      {"edtLBL3", "改密"},
                                                                      {"edtFORMTYPE3", "MODAL"}})
        SetText(form, box, text);
    Click(form, "btnNEW3");
    EXPECT_EQ(Count("select count(*) from T_L_ACTION where NAME='PASS' and FORMCLASS='TfrmSetPass'"), 1);

    ShowPage("tabMain");
    FillMenuPanel("MYPASS", "我的密码", "996", "PASS");
    Click(form, "btnNew");

    // Builds the menu tree the way the main menu does: query, rows, then tree.
    DBPkg rows;
    rows.SetConn(MainConn);
    QString error;
    ASSERT_TRUE(rows.DBSQL(MenuQuery(), error)) << error.toStdString();
    const std::vector<MenuNode> bar = BuildMenuTree(MenuRowsFrom(*rows.GetDS()));
    const MenuRow *item = nullptr;
    // Searches the children of MNU_SYS for MYPASS.
    for (const MenuNode &top : bar)
        for (const MenuNode &child : top.children)
            if (top.row.code == "MNU_SYS" && child.row.code == "MYPASS")
                item = &child.row;
    ASSERT_NE(item, nullptr);
    // The menu row takes its form class and type from the action it names.
    EXPECT_EQ(item->formClass, "TfrmSetPass");
    EXPECT_EQ(item->type, "MODAL");
    // With a permission check that allows everything, a click on the item plans to open
    // TfrmSetPass.
    EXPECT_EQ(PlanMenuClick(*item, [](const QString &) { return true; }).formClass, "TfrmSetPass");
}

TEST_F(MenuSetFormTest, ABarPictureRoundTripsAndARowWithoutOneEmptiesTheBox)
{
    ShowPage("tabLeftBar");
    const QString path = WritePng("pic.png", Qt::red);
    // Answers the file dialog by typing the path and accepting it.
    ModalAnswer pick([path](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(files, nullptr);
        files->findChild<QLineEdit *>("fileNameEdit")->setText(path);
        static_cast<QDialog *>(files)->accept();
    });
    Click(form, "btnSelImg2");
    ASSERT_TRUE(pick.answered());
    auto *box = Find<QLabel>(form, "imgPIC2");
    // The picture box keeps the chosen path in its tooltip.
    EXPECT_EQ(box->toolTip(), path);
    ASSERT_FALSE(box->pixmap().isNull());

    SetText(form, "edtCODE2", "L2");
    SetText(form, "edtNAME2", "with picture");
    SetText(form, "edtSEQ2", "2");
    SetText(form, "edtHIDE2", "0");
    // Saving the new row L2 stores the picture in PIC as PNG bytes.
    EXPECT_EQ(ClickAndAnswer(form, "btnNEW2"), "操作成功！");
    DBPkg rows;
    rows.SetConn(MainConn);
    QString error;
    ASSERT_TRUE(rows.DBSQL("select PIC from T_L_LEFTBAR where CODE='L2'", error));
    QImage stored;
    // The stored bytes decode back to the same 24x24 red image.
    ASSERT_TRUE(stored.loadFromData(rows.GetDS()->FieldByName("PIC").AsBytes(), "PNG"));
    EXPECT_EQ(stored.size(), QSize(24, 24));
    EXPECT_EQ(stored.pixelColor(3, 3), QColor(Qt::red));

    GridView *grid = Grid("grdLeftBar");
    // L2 follows L1, so it is row 1.
    SelectRow(grid, 1);
    EXPECT_EQ(Box("edtCODE2"), "L2");
    EXPECT_FALSE(box->pixmap().isNull());
    Shot("menuset-leftbar.png");
    // L1 has no picture: the box empties, and saving L1 keeps it without one.
    SelectRow(grid, 0);
    EXPECT_EQ(Box("edtCODE2"), "L1");
    EXPECT_TRUE(box->pixmap().isNull());
    EXPECT_EQ(ClickAndAnswer(form, "btnEDIT2"), "操作成功！");
    ASSERT_TRUE(rows.DBSQL("select PIC from T_L_LEFTBAR where CODE='L1'", error));
    EXPECT_TRUE(rows.GetDS()->FieldByName("PIC").AsBytes().isEmpty());
}

TEST_F(MenuSetFormTest, DeleteRemovesTheCurrentRowOfTheActivePage)
{
    for (const MenuSetPageInfo &info : MenuSetPages()) {
        ShowPage(info.tabName);
        // Each grid is named grd plus the tab name after its first three characters, for example
        // tabMain gives grdMain.
        GridView *grid = Grid("grd" + info.tabName.mid(3));
        const int before = Count("select count(*) from " + info.table);
        // Each page's table needs at least one row from the base data or SetUp to delete.
        ASSERT_GT(before, 0) << info.table.toStdString();
        SelectRow(grid, 0);
        // mnuDelete removes only the current row of the shown page, from both the table and the
        // grid.
        Click(form, "mnuDelete");
        EXPECT_EQ(Count("select count(*) from " + info.table), before - 1) << info.table.toStdString();
        EXPECT_EQ(grid->Table()->model()->rowCount(), before - 1) << info.table.toStdString();
    }
}

TEST_F(MenuSetFormTest, NewIdsChangeEveryStyleRow)
{
    ShowPage("tabDD_STYLE");
    const int rows = Count("select count(*) from T_L_STYLE");
    // btnNEWID4 gives every style row a new ID. The row count is unchanged, S1 and S2 are gone,
    // and all IDs are distinct.
    EXPECT_EQ(ClickAndAnswer(form, "btnNEWID4"), "操作成功！");
    EXPECT_EQ(Count("select count(*) from T_L_STYLE"), rows);
    EXPECT_EQ(Count("select count(*) from T_L_STYLE where ID in ('S1', 'S2')"), 0);
    EXPECT_EQ(Count("select count(distinct ID) from T_L_STYLE"), rows);
}

TEST_F(MenuSetFormTest, AnEditedColumnRowShowsInTheColumnDictionaryAfterTheCacheRefresh)
{
    ShowPage("tabDD_COL");
    GridView *grid = Grid("grdDD_COL");
    DataSet *data = grid->Data();
    ASSERT_TRUE(data->Locate("MOD;COL", {"T_L_SHOP", "NAME"}, Qt::CaseInsensitive));
    // Record numbers start at 1, so RecNo()-1 is the located row in the grid.
    const QModelIndex cell = grid->Table()->model()->index(data->RecNo() - 1, grid->Layout().FindColumn("LBL"));
    ASSERT_TRUE(grid->Table()->model()->setData(cell, "店名'新"));
    // Two rows added in the grid, each with its own ID.
    QTest::keyClick(grid->Table(), Qt::Key_Insert);
    QTest::keyClick(grid->Table(), Qt::Key_Insert);
    // One edited row plus two inserted rows make three pending changes.
    ASSERT_EQ(data->ChangeCount(), 3);
    // The inserted rows are the last two. Each gets module T_NEW and a column name built from its
    // row index, so the two rows differ.
    for (int row : {data->RecordCount() - 2, data->RecordCount() - 1}) {
        grid->Table()->model()->setData(grid->Table()->model()->index(row, grid->Layout().FindColumn("MOD")), "T_NEW");
        grid->Table()->model()->setData(grid->Table()->model()->index(row, grid->Layout().FindColumn("COL")),
                                        QString("C%1").arg(row));
    }
    EXPECT_EQ(ClickAndAnswer(form, "btnSaveDD_COL"), "保存成功");
    // Both new rows are saved with distinct IDs.
    EXPECT_EQ(Count("select count(distinct ID) from T_DD_COL_TABLE where MOD='T_NEW'"), 2);

    // The refresh reloads the column dictionary that GetColumnDict returns, which then shows the
    // edited label.
    Click(form, "btnRefresh");
    DBPkg *columns = GetColumnDict("T_L_SHOP");
    ASSERT_NE(columns, nullptr);
    ASSERT_TRUE(columns->GetDS()->Locate("COL", {"NAME"}, Qt::CaseInsensitive));
    EXPECT_EQ(columns->GetDS()->FieldByName("LBL").AsString(), "店名'新");
}

TEST_F(MenuSetFormTest, AFailingStatementShowsItsErrorAndLeavesTheGrid)
{
    ShowPage("tabMain");
    GridView *grid = Grid("grdMain");
    const int rows = grid->Table()->model()->rowCount();
    SelectRow(grid, 2);
    const QString name = Cell(grid, 2, "NAME");
    // MNU_SYS already exists, so the insert fails. The error is shown, and the grid keeps its row
    // count, its content and its current record, RecNo 3, which is row 2.
    FillMenuPanel("MNU_SYS", "repeat", "1", "");
    EXPECT_FALSE(ClickAndAnswer(form, "btnNew").isEmpty());
    EXPECT_EQ(grid->Table()->model()->rowCount(), rows);
    EXPECT_EQ(Cell(grid, 2, "NAME"), name);
    EXPECT_EQ(grid->Data()->RecNo(), 3);

    // A quick-bar row deleted elsewhere: its save says so.
    ShowPage("tabHeadBar");
    SelectRow(Grid("grdHeadBar"), 0);
    // The row is deleted behind the form's back. Saving it then reports that the record is gone,
    // and the grid still lists it.
    Run("delete from T_L_HEADBAR");
    EXPECT_EQ(ClickAndAnswer(form, "btnEdit1"), "该记录已不存在，请刷新数据！");
    EXPECT_EQ(Grid("grdHeadBar")->Table()->model()->rowCount(), 1);
}

TEST_F(MenuSetFormTest, TheFilterRowAndTheCreationScriptOfTheCurrentModule)
{
    ShowPage("tabDD_COL");
    GridView *grid = Grid("grdDD_COL");
    // The MOD filter ignores case, and the COL filter keeps any column that contains am.
    SetText(grid, "fltMOD", "t_l_shop");
    SetText(grid, "fltCOL", "am");
    int shown = 0;
    // Hidden rows are skipped. Every visible one must match both filters.
    for (int row = 0; row < grid->Table()->model()->rowCount(); ++row) {
        if (grid->Table()->isRowHidden(row))
            continue;
        ++shown;
        EXPECT_EQ(Cell(grid, row, "MOD"), "T_L_SHOP");
        EXPECT_TRUE(Cell(grid, row, "COL").contains("AM", Qt::CaseInsensitive));
    }
    EXPECT_GT(shown, 0);
    Shot("menuset-columns-filtered.png");

    ASSERT_TRUE(grid->Data()->Locate("MOD", {"T_L_SHOP"}, Qt::CaseInsensitive));
    // btnSQL writes the creation script for the current row's module into mmo1, beginning with an
    // if exists check.
    Click(form, "btnSQL");
    const QString script = Find<QPlainTextEdit>(form, "mmo1")->toPlainText();
    EXPECT_TRUE(script.startsWith("if exists")) << script.toStdString();
    EXPECT_TRUE(script.contains("CREATE TABLE [T_L_SHOP] (")) << script.toStdString();

    // Clearing both filters shows every row again.
    SetText(grid, "fltMOD", "");
    SetText(grid, "fltCOL", "");
    for (int row = 0; row < grid->Table()->model()->rowCount(); ++row)
        EXPECT_FALSE(grid->Table()->isRowHidden(row));
}
