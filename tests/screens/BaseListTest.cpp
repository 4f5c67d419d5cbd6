// The list form on the shipped database: its controls, the first query and
// the find panel, the category tree in both tick modes, deleting with the
// reference check, the privilege of every button and the privilege copy.
#include "ScreensDatabaseTest.h"

#include "core/data/DBPkg.h"
#include "core/shell/Forms.h"
#include "platform/base/ErrorKind.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "platform/ui/PrintService.h"
#include "platform/ui/TreeList.h"
#include "screens/forms/BaseList.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"
#include "support/Shots.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class BaseListTest : public ScreensDatabaseTest {
protected:
    void TearDown() override
    {
        // Resetting the form before the base teardown destroys it while the base fixture's state
        // still exists; the reverse order would keep the form alive past that teardown.
        form.reset();
        ScreensDatabaseTest::TearDown();
    }

    TfrmBaseList &Open(const QString &module)
    {
        // Assigning to form destroys any list opened earlier in the same test, so loops that call
        // Open once per case each work on a fresh form.
        form = OpenModuleForm<TfrmBaseList>(module);
        return *form;
    }

    // Reads one field from every record of the form's dataset, in dataset order, as strings. For
    // example, after the shop insert below, Column("NAME") gives {"总店", "分店甲", "分店乙"}, with the
    // shipped row first.
    QStringList Column(const QString &field)
    {
        QStringList values;
        DataSet *rows = form->pData->GetDS();
        for (int r = 0; r < rows->RecordCount(); ++r)
            values << rows->ValueAt(r, rows->FindField(field)).toString();
        return values;
    }

    void SelectRows(const QList<int> &rows)
    {
        // SetRecNo counts from one and grid rows count from zero, hence the +1. The current record
        // follows the first listed row, so actions that work on the current record see it. The
        // list must not be empty, since first() on an empty QList is undefined.
        form->pData->GetDS()->SetRecNo(rows.first() + 1);
        QItemSelectionModel *selection = Find<GridView>(form.get(), "grdData")->Table()->selectionModel();
        // Clearing first makes the selection exactly the given rows instead of adding them to
        // whatever was selected before.
        selection->clearSelection();
        const QAbstractItemModel *model = selection->model();
        // Each row is selected whole through the Rows flag. For example, {1, 2} selects the second
        // and third grid rows as two separate rows for a multi-row delete.
        for (int row : rows)
            selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The fixture owns the one open list, so it outlives the helper lambdas in each test body and
    // is destroyed in TearDown.
    std::unique_ptr<TfrmBaseList> form;
};

}   // namespace

// The shipped database already holds one shop, 总店, so the two inserted shops make three rows. The
// shop list shows no tree panel and no operation button.
TEST_F(BaseListTest, TheShopListShowsItsControlsAndFindsWithEnter)
{
    Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'分店甲'), ('s2', '102', N'分店乙')");
    TfrmBaseList &list = Open("T_L_SHOP");
    EXPECT_EQ(list.windowTitle(), "门店档案");
    EXPECT_FALSE(Find<QWidget>(&list, "pnlTree")->isVisible());
    const QList<std::pair<const char *, const char *>> buttons{
        {"btnNew", "新增[&A]"},     {"btnEdit", "编辑[&E]"},   {"btnDelete", "删除[&D]"},
        {"btnRefresh", "刷新[&R]"}, {"btnImport", "导入[&I]"}, {"btnExport", "导出[&D]"},
        {"btnStyle", "样式[&S]"},   {"btnPrint", "打印[&P]"},  {"btnClose", "退出[&Q]"}};
    // Each tooltip is the caption with the mnemonic ampersand removed; for example, "新增[&A]"
    // becomes "新增[A]".
    for (const auto &[name, caption] : buttons) {
        EXPECT_EQ(Find<QAbstractButton>(&list, name)->text(), QString::fromUtf8(caption)) << name;
        EXPECT_EQ(Find<QAbstractButton>(&list, name)->toolTip(), QString::fromUtf8(caption).remove('&')) << name;
    }
    EXPECT_FALSE(Find<QToolButton>(&list, "btnOpe")->isVisible());
    EXPECT_TRUE(Find<QWidget>(&list, "edtNAME")->isVisible());
    EXPECT_EQ(Find<QAbstractButton>(&list, "btnFind")->text(), "查询(&F)");
    EXPECT_EQ(Find<QWidget>(&list, "lblNAME")->property("text").toString(), "门店名称：");
    // The shipped shop comes first, then the two inserted shops in code order.
    EXPECT_EQ(Column("NAME"), (QStringList{"总店", "分店甲", "分店乙"}));

    auto *name = Find<QLineEdit>(&list, "edtNAME");
    name->setText("乙");
    // Enter in the find editor runs the query just as btnFind does. "乙" matches part of only one
    // name, so one row is left.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(Column("NAME"), QStringList{"分店乙"});
}

TEST_F(BaseListTest, TheOperatorListHasNoPasswordsAndItsOperationButtons)
{
    // The operator list reads from a view, not the table. That view carries no PASSWORD field, so
    // FindField returns a negative index.
    TfrmBaseList &list = Open("T_L_EMPLOY");
    EXPECT_EQ(list.View, "VIW_T_L_EMPLOY");
    EXPECT_LT(list.pData->GetDS()->FindField("PASSWORD"), 0);
    EXPECT_EQ(Find<QToolButton>(&list, "btnOpe")->text(), "用户权限");
    EXPECT_EQ(Find<QToolButton>(&list, "btnOpe2")->text(), "门店权限");
    EXPECT_TRUE(Find<QAction>(&list, "mnuCopy")->isVisible());
    GridView *grid = Find<GridView>(&list, "grdData");
    // The shop column is found by its composed field name, and row 0 shows the shop's name, not
    // its id.
    const int shop = grid->Layout().FindColumn("T_L_SHOP_ID_T_L_SHOP_NAME");
    ASSERT_GE(shop, 0);
    EXPECT_EQ(grid->Column(shop).caption, "所属门店");
    EXPECT_EQ(grid->DisplayText(0, shop), "总店");
}

// 停用 in the edit form the list opens: an operator is stopped, the
// administrator never (the database refuses it, so the shop keeps a login),
// and staff read why, in a stop's words, below the save's failure text; a database made before
// its triggers carried the refusal's code, or before it had them, gets them
// when the program opens it.
TEST_F(BaseListTest, TheAdministratorIsNeverStoppedFromTheOperatorListAndStaffReadWhy)
{
    // This is the trigger as an older database held it: it refuses to stop the '-1' row, but in a
    // delete's wording and with no refusal code.
    const QString oldTrigger = QStringLiteral(
        "CREATE TRIGGER T_L_EMPLOY_SYSTEM_WORKING BEFORE UPDATE OF ISSTOP ON T_L_EMPLOY WHEN OLD.ID='-1' "
        "AND ifnull(NEW.ISSTOP, 0) <> 0 BEGIN SELECT RAISE(ABORT, '系统默认数据不允许删除！'); END;");
    // Each case rewrites the triggers natively before the form opens: as shipped, refusal without
    // a code, coded refusal in delete wording, and no triggers at all. The same expectations hold
    // for all four cases.
    const struct {
        const char *database;
        QString madeBefore;   // native SQL that makes the file as an older program left it
    } ages[] = {
        {"as shipped now", {}},
        {"its refusal without the code", QStringLiteral("DROP TRIGGER T_L_EMPLOY_SYSTEM_WORKING; ") + oldTrigger},
        {"its stop refused in the words of a delete",
         QStringLiteral("DROP TRIGGER T_L_EMPLOY_SYSTEM_WORKING; DROP TRIGGER T_L_EMPLOY_SYSTEM_NUMBERED; ")
             + QString(oldTrigger).replace(QStringLiteral("'系统"), QStringLiteral("'Refusal Code: 50104 系统"))},
        {"without the triggers",
         QStringLiteral("DROP TRIGGER T_L_EMPLOY_SYSTEM_WORKING; DROP TRIGGER T_L_EMPLOY_SYSTEM_KEPT; "
                        "DROP TRIGGER T_L_EMPLOY_SYSTEM_NUMBERED;")},
    };
    Run("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID, ISSTOP) values('e1', '201', N'店员', '-1', 0)");
    for (const auto &age : ages) {
        SCOPED_TRACE(age.database);
        // e1 is reset because the previous pass stopped it, so every pass starts from the same
        // rows.
        Run("update T_L_EMPLOY set ISSTOP=0 where ID='e1'");
        if (!age.madeBefore.isEmpty()) {
            // Native SQL changes the file beneath the program's own layer. Reopening the main
            // connection then makes the program meet the altered file as it does when it opens a
            // database.
            MainConn->Direct().executeNative(age.madeBefore);
            OpenStandaloneMainConn();
        }
        Open("T_L_EMPLOY");
        // Selects a row, opens the edit form through btnEdit, ticks 停用, saves, and returns the
        // text of the message box the save raises. The inner answer catches that box, while the
        // outer one drives the edit form.
        const auto stop = [&](int row) {
            SelectRows({row});
            QString shown;
            ModalAnswer edit([&shown](QWidget *editForm) {
                Click(editForm, "edtISSTOP");
                ModalAnswer box([&shown](QWidget *w) {
                    shown = MessageBoxText(w);
                    static_cast<QDialog *>(w)->accept();
                });
                Click(editForm, "btnOK");
                box.Stop();
                // After a refused save the edit form stays open and must be cancelled; after a
                // successful save it has already closed.
                if (editForm->isVisible())
                    Click(editForm, "btnCancel");
            });
            Click(form.get(), "btnEdit");
            // The box text is awaited before the edit form's answer is stopped, so the returned
            // text is never empty by accident.
            EXPECT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
            edit.Stop();
            return shown;
        };
        // The shipped administrator, code 001 and id '-1', is row 0, and e1 is row 1.
        ASSERT_EQ(Column("CODE"), (QStringList{"001", "201"}));
        // The text is the save's general failure line, then a newline, then the refusal in a
        // stop's wording. This holds even for the cases whose old trigger used a delete's wording
        // or had no trigger.
        EXPECT_EQ(stop(0), "数据保存失败，请联系管理员\n系统默认数据不允许停用！");
        EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID='-1' and ISSTOP=0"), 1);
        EXPECT_EQ(stop(1), "恭喜，数据保存成功");
        EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID='e1' and ISSTOP=1"), 1);
        QString error;
        // Deleting the '-1' row is refused as well, and RefusalOf classifies the database error as
        // a system-row refusal.
        EXPECT_FALSE(WorkDB->doSQL("delete from T_L_EMPLOY where ID='-1'", error));
        EXPECT_EQ(RefusalOf(error), RefusalKind::SystemRow) << error.toStdString();
    }
}

// The goods list's category tree shows each category's code and name whole,
// not the codes alone with the names past the panel's edge.
TEST_F(BaseListTest, TheGoodsCategoryTreeShowsWholeCodesAndNames)
{
    // The child's long name is what would overflow the panel if the name column were squeezed.
    Run("insert into T_L_GOODSTYPE(ID, CODE, NAME, PID) values('t1', '01', N'食品饮料', ''),"
        "('t2', '0101', N'碳酸饮料及果汁', 't1')");
    Open("T_L_GOODS");
    // A fixed size makes the layout repeatable. Processing events lets the resize lay the tree out
    // before it is measured.
    form->resize(1340, 620);
    QCoreApplication::processEvents();
    TreeList *tree = Find<TreeList>(form.get(), "lstTree");
    const QRect viewport = tree->viewport()->rect();
    QStringList shown;
    // Visits the root category and its first child. Columns 1 and 2 hold the code and the name;
    // column 0 is not checked here.
    for (const QModelIndex &node : {tree->model()->index(0, 0), tree->model()->index(0, 0, tree->model()->index(0, 0))})
        for (int column = 1; column <= 2; ++column) {
            const QModelIndex cell = node.siblingAtColumn(column);
            const QString text = cell.data().toString();
            shown << text;
            const QRect rect = tree->visualRect(cell);
            // Each cell must lie inside the viewport and be at least as wide as its text's
            // advance, so neither code nor name is cut off.
            EXPECT_TRUE(viewport.contains(rect)) << text.toStdString();
            EXPECT_GE(rect.width(), tree->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        }
    EXPECT_EQ(shown, (QStringList{"01", "食品饮料", "0101", "碳酸饮料及果汁"}));
    Shot(form.get(), "goods-category-tree.png");
}

// A yes-or-no column shows a tick in every list, as the operators' 停用 does,
// never its stored 1 or 0.
TEST_F(BaseListTest, YesOrNoColumnsShowTicks)
{
    // Every yes-or-no field is set to 1, so each listed column must show a checked tick.
    Run("insert into T_L_CLIENTLEVEL(ID, CODE, NAME, NOTCHARGE) values('L1', '01', N'金卡', 1) "
        "insert into T_L_GOODS(ID, CODE, NAME, BTEJIA, CANJF, SERVICE, SHOPPRI) values('g1', 'G1', N'茶', 1, 1, 1, 1) "
        "insert into T_L_GOODS_JC(ID, CODE, NAME, SHOPPRI, ISSTOP) values('j1', 'J1', N'洗车', 1, 1) "
        "insert into T_L_GOODS_JS(ID, CODE, NAME, ISSTOP) values('t1', 'T1', N'台球', 1)");
    const struct {
        const char *module;
        QStringList captions;
    } lists[] = {
        {"T_L_CLIENTLEVEL", {"不允许充值"}},
        {"T_L_GOODS", {"启用特价", "消费积分", "服务项目", "单独门店设置"}},
        {"T_L_GOODS_JC", {"单独门店设置", "停用"}},
        {"T_L_GOODS_JS", {"停用"}},
    };
    for (const auto &list : lists) {
        SCOPED_TRACE(list.module);
        Open(list.module);
        QAbstractItemModel *model = Find<GridView>(form.get(), "grdData")->Table()->model();
        ASSERT_EQ(model->rowCount(), 1);
        for (const QString &caption : list.captions) {
            // The column is found by its header caption; if captions repeat, the last match wins.
            int column = -1;
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString() == caption)
                    column = c;
            ASSERT_GE(column, 0) << caption.toStdString();
            const QModelIndex cell = model->index(0, column);
            // The cell carries a checked state and an empty display text, so the stored 1 never
            // appears beside the tick.
            EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << caption.toStdString();
            EXPECT_EQ(cell.data().toString(), "") << caption.toStdString();
        }
    }
}

TEST_F(BaseListTest, DeletingTwoRowsOfWhichOneIsReferencedDeletesTheFreeOneWithItsDetailRows)
{
    // s1 is referenced by employee e1; s2 is referenced only by its note rows.
    Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'甲'), ('s2', '102', N'乙')");
    Run("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('e1', '201', N'店员', 's1')");
    MainConn->Direct().executeNative("create table T_SHOP_NOTE(ID nvarchar(50), MID nvarchar(50))");
    Run("insert into T_SHOP_NOTE(ID, MID) values('n1', 's2'), ('n2', 's1')");
    // Naming T_SHOP_NOTE as the shop module's CHILD makes note rows detail rows that go with their
    // shop. LoadModDict makes the changed row take effect.
    Run("update T_DD_MOD_TABLE set CHILD='T_SHOP_NOTE' where MOD='T_L_SHOP'");
    LoadModDict();
    Open("T_L_SHOP");
    // Rows 1 and 2 are s1 and s2, since the shipped row '-1' is row 0.
    SelectRows({1, 2});
    // Yes answers the confirmation, which counts one deletable row among those selected; Ok
    // answers the success box.
    const QStringList texts = ClickAnsweringAll(form.get(), "btnDelete", {QMessageBox::Yes, QMessageBox::Ok});
    EXPECT_EQ(texts, (QStringList{"经系统分析发现其中1条可以删除，其余选中数据有引用，不能删除，确定执行删除操作？",
                                  "数据删除成功！"}));
    // s2 is gone along with its note n1, while s1 and its note n2 remain.
    EXPECT_EQ(Column("ID"), (QStringList{"-1", "s1"}));
    EXPECT_EQ(Count("select count(*) from T_SHOP_NOTE"), 1);

    // The shipped row and the referenced s1 are each refused when selected alone, with no
    // confirmation asked first.
    SelectRows({0});
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnDelete", {QMessageBox::Ok}), QStringList{"数据有已被使用，不能删除！"});
    SelectRows({1});
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnDelete", {QMessageBox::Ok}), QStringList{"数据有已被使用，不能删除！"});
    EXPECT_EQ(Count("select count(*) from T_L_SHOP"), 2);
}

TEST_F(BaseListTest, TheReservationRangeTakesTheWholeEndDay)
{
    // r1 is one minute before midnight on the end day, r2 is exactly the next midnight, and r3
    // falls before the range starts.
    Run("insert into T_L_RESERVE(ID, NAME, RESERVEDATE, T_L_SHOP_ID) values('r1', N'晚', '2026-03-31 23:59:00', '-1'), "
        "('r2', N'次日', '2026-04-01 00:00:00', '-1'), ('r3', N'早', '2026-02-28 08:00:00', '-1')");
    TfrmBaseList &list = Open("T_L_RESERVE");
    // The list opens newest first.
    EXPECT_EQ(Column("ID"), (QStringList{"r2", "r1", "r3"}));
    EXPECT_EQ(Find<QWidget>(&list, "lblRESERVEDATE_B")->property("text").toString(), "预约时间从：");
    // Both ends are set to midnight. r1 at 23:59 on 31 March is still found, so the end date
    // covers its whole day; r2 at 00:00 on 1 April is outside, and r3 is before the start.
    Find<NullableDateEdit>(&list, "edtRESERVEDATE_B")->SetValue(QDateTime(QDate(2026, 3, 1), QTime()));
    Find<NullableDateEdit>(&list, "edtRESERVEDATE_E")->SetValue(QDateTime(QDate(2026, 3, 31), QTime()));
    Click(&list, "btnFind");
    EXPECT_EQ(Column("ID"), QStringList{"r1"});
}

TEST_F(BaseListTest, OperationsAndThePasteNeedTheirFormsPrivilege)
{
    // A picture is a plain name in "Ico": one outside it is not loaded.
    QDir(home.path()).mkpath("Ico");
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(home.file("Ico/ope.png")));
    ASSERT_TRUE(picture.save(home.file("evil.png")));
    // btnOpe's image names a path that leaves Ico, while btnOpe2's is a plain name inside it. Only
    // the second one should get an icon.
    Run("update T_DD_MOD_TABLE set OPELIST1=N'Caption=用户权限 Form=TfrmUserPri Image=../evil NeedRefresh=0', "
        "OPELIST2=N'Caption=门店权限 Form=TfrmF_SHOPPRI Image=ope' where MOD='T_L_EMPLOY'");
    LoadModDict();
    // e1 is given only the T_L_EMPLOY privilege: enough to open the list, but not the operation's
    // form or the paste.
    LogInAs("e1");
    Run("insert into T_L_USERPRI(ID, USERID, PRI) values('p1', 'e1', 'T_L_EMPLOY')");
    // A copied source operator is put in Param, so the paste has something to paste and its
    // refusal comes from the privilege alone.
    Param.Insert("CopyUserID", "-1");
    Param.Insert("CopyUserName", "系统管理员");
    Open("T_L_EMPLOY");
    EXPECT_TRUE(Find<QToolButton>(form.get(), "btnOpe")->icon().isNull());
    EXPECT_FALSE(Find<QToolButton>(form.get(), "btnOpe2")->icon().isNull());
    SelectRows({int(Column("ID").indexOf("e1"))});
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnOpe", {QMessageBox::Ok}), QStringList{"您无权限执行此操作！"});
    EXPECT_EQ(ClickAnsweringAll(form.get(), "mnuPaste", {QMessageBox::Ok}), QStringList{"您无权限执行此操作！"});
    // The refused paste leaves e1 with its single privilege row.
    EXPECT_EQ(Count("select count(*) from T_L_USERPRI where USERID='e1'"), 1);
}

// Printed as the program prints, into the PDF printer's folder: directly,
// and from the preview's own print button clicked with the mouse.
TEST_F(BaseListTest, PrintingGoesToThePrinterAndThePreview)
{
    const QString folder = home.file("pdf");
    // The PDF printer writes into this folder, which is where PdfTextsIn looks for printed files.
    qputenv("TESSVIK_PDF_PRINTER", folder.toLocal8Bit());
    InstallPrintService(nullptr);
    TfrmBaseList &list = Open("T_L_SHOP");
    // The grid refuses in-place editing.
    EXPECT_EQ(Find<GridView>(&list, "grdData")->Table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    Click(&list, "btnPrintAll");
    EXPECT_EQ(PdfTextsIn(folder).size(), 1);
    QString preview;
    bool printClicked = false;
    // Records the preview dialog's class, clicks the toolbar button whose action is "Print" with
    // the mouse, and closes the dialog if it is still open.
    ModalAnswer print([&](QWidget *modal) {
        preview = modal->metaObject()->className();
        for (auto *button : modal->findChildren<QToolButton *>())
            if (button->defaultAction() && button->defaultAction()->text() == "Print") {
                QTest::mouseClick(button, Qt::LeftButton);
                printClicked = true;
                break;
            }
        if (modal->isVisible())
            modal->close();
    });
    Click(&list, "btnPrintPreview");
    // The variable is removed only after both prints have run.
    qunsetenv("TESSVIK_PDF_PRINTER");
    EXPECT_EQ(preview, "QPrintPreviewDialog");
    EXPECT_TRUE(printClicked);
    const QStringList printed = PdfTextsIn(folder);
    // One file comes from btnPrintAll and one from the preview's print button.
    ASSERT_EQ(printed.size(), 2) << "the preview printed beside the direct print";
    for (const QString &text : printed)
        EXPECT_TRUE(text.contains("门店档案") && text.contains("总店")) << text.toStdString();
}

// e1 holds no T_L_SHOP privilege, so each control, style and print design included, answers only
// with the refusal box.
TEST_F(BaseListTest, EveryButtonWithoutItsPrivilegeIsRefused)
{
    LogInAs("e1");
    Open("T_L_SHOP");
    for (const char *control : {"btnNew", "btnEdit", "btnDelete", "btnImport", "btnExport", "btnSaveStyle",
                                "btnSetStyleAll", "btnPrintPreview", "btnPrintAll", "btnPrintDesign"}) {
        SCOPED_TRACE(control);
        EXPECT_EQ(ClickAnsweringAll(form.get(), control, {QMessageBox::Ok}), QStringList{"您无权限执行此操作！"});
    }
}

TEST_F(BaseListTest, EditOpensTheEditFormAndImportTheWizardOnTheListsModule)
{
    Open("T_L_SHOP");
    // Returns the class name of the modal window a control opens. When an import wizard has a
    // cbxModName combo, its selected module is appended.
    const auto openedBy = [&](const QString &control) {
        QString opened;
        ModalAnswer answer([&](QWidget *modal) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            if (auto *modules = modal->findChild<QComboBox *>("cbxModName"))
                opened += " " + modules->currentData().toString();
            modal->close();
        });
        Click(form.get(), control);
        EXPECT_TRUE(WaitFor([&] { return !opened.isEmpty(); }));
        return opened;
    };
    EXPECT_EQ(openedBy("btnEdit"), "TfrmBaseEdit");
    EXPECT_EQ(openedBy("btnImport"), "TfrmF_ExcelImport T_L_SHOP");
}

TEST_F(BaseListTest, PastingPrivilegesCopiesThemOnlyOntoAnotherOperator)
{
    // e1 holds the T_L_SHOP privilege and e2 holds T_L_CLIENT.
    Run("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('e1', '201', N'甲', '-1'), ('e2', '202', N'乙', "
        "'-1')");
    Run("insert into T_L_USERPRI(ID, USERID, PRI) values('p1', 'e1', 'T_L_SHOP'), ('p2', 'e2', 'T_L_CLIENT')");
    Open("T_L_EMPLOY");
    const auto rowOf = [&](const QString &id) { return int(Column("ID").indexOf(id)); };
    SelectRows({rowOf("e1")});
    EXPECT_EQ(ClickAnsweringAll(form.get(), "mnuCopy", {QMessageBox::Ok}), QStringList{"权限复制成功！"});
    // Pasting onto the same operator shows no box and changes nothing: e1 still has one row.
    EXPECT_TRUE(ClickAnsweringAll(form.get(), "mnuPaste", {}).isEmpty());
    EXPECT_EQ(Count("select count(*) from T_L_USERPRI where USERID='e1'"), 1);
    SelectRows({rowOf("e2")});
    // The confirmation names the source operator, 甲. After the paste, e2's PRI reads T_L_SHOP.
    EXPECT_EQ(ClickAnsweringAll(form.get(), "mnuPaste", {QMessageBox::Yes, QMessageBox::Ok}),
              (QStringList{"确定要将粘贴来自【甲】的权限？", "权限粘贴成功！"}));
    EXPECT_EQ(Scalar("select PRI from T_L_USERPRI where USERID='e2'"), "T_L_SHOP");
}

TEST_F(BaseListTest, TreeTicksFilterTheSubtreeOrTheNodeAlone)
{
    // Builds a module pair from scratch: items point at types through TYPEID, and types form a
    // tree through PID, with '-1' at the top.
    MainConn->Direct().executeNative(
        "create table T_X_TYPE(ID nvarchar(50), CODE nvarchar(50), NAME nvarchar(50), PID nvarchar(50))");
    MainConn->Direct().executeNative(
        "create table T_X_ITEM(ID nvarchar(50), CODE nvarchar(50), NAME nvarchar(50), TYPEID nvarchar(50))");
    Run("insert into T_X_TYPE values('t1', '01', N'根', '-1'), ('t2', '0101', N'子', 't1'), ('t3', '02', N'另', '-1')");
    Run("insert into T_X_ITEM values('i1', '1', 'a', 't1'), ('i2', '2', 'b', 't2'), ('i3', '3', 'c', 't3')");
    // The item module names T_X_TYPE as its tree and TYPEID as its link field. The type module has
    // no tree of its own.
    Run("insert into T_DD_MOD_TABLE(MOD, LBL, ORDERBY, TREEMOD, TREEMODFIELD) values('T_X_ITEM', N'项目', 'order by "
        "CODE', "
        "'T_X_TYPE', 'TYPEID'), ('T_X_TYPE', N'类别', 'order by CODE', '', '')");
    // Column definitions and style rows give the item grid two visible columns, CODE and NAME.
    Run("insert into T_DD_COL_TABLE(MOD, COL, LBL, TYPE, ISSYS, SEQ) values('T_X_ITEM', 'CODE', N'编号', 'STR(50)', 0, "
        "1), "
        "('T_X_ITEM', 'NAME', N'名称', 'STR(50)', 0, 2)");
    Run("insert into T_L_STYLE(MOD, COL, LBL, WIDTH, HIDE, SEQ) values('T_X_ITEM', 'CODE', N'编号', 100, 0, 1), "
        "('T_X_ITEM', 'NAME', N'名称', 100, 0, 2)");
    // Reloads the module dictionary and the caches so the inserted definition rows take effect
    // before the form opens.
    LoadModDict();
    RefreshDictCaches();
    TfrmBaseList &list = Open("T_X_ITEM");
    EXPECT_TRUE(Find<QWidget>(&list, "pnlTree")->isVisible());
    EXPECT_EQ(Column("ID"), (QStringList{"i1", "i2", "i3"}));
    TreeList *tree = Find<TreeList>(&list, "lstTree");
    // Finds a node by its code in column 1, searching the whole tree, and ticks it in column 0.
    // Row 0 maps to "01", 1 to "0101" and 2 to "02".
    const auto tick = [&](int row, bool on) {
        QAbstractItemModel *model = tree->model();
        for (const QModelIndex &index : model->match(model->index(0, 1), Qt::DisplayRole,
                                                     QStringList{"01", "0101", "02"}[row], 1, Qt::MatchRecursive))
            model->setData(index.siblingAtColumn(0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    };
    // Polls for up to 3000 until the listed ids match, since the list reloads after a tick rather
    // than inside setData.
    const auto lists = [&](const QStringList &ids) { return WaitFor([&] { return Column("ID") == ids; }, 3000); };
    // In the default mode, ticking "01" lists its own item and its child's: i1 and i2.
    tick(0, true);
    EXPECT_TRUE(lists({"i1", "i2"})) << Column("ID").join(',').toStdString();
    Shot(&list, "list-with-tree.png");
    tick(0, false);
    EXPECT_TRUE(lists({"i1", "i2", "i3"})) << Column("ID").join(',').toStdString();
    // rbSel1 switches to the node-alone mode, so the same tick now lists only i1.
    Find<QRadioButton>(&list, "rbSel1")->setChecked(true);
    tick(0, true);
    EXPECT_TRUE(lists({"i1"})) << Column("ID").join(',').toStdString();
}

TEST_F(BaseListTest, AHostileModuleRowShowsTheErrorAndListsNothing)
{
    // The VIW value carries a where clause and a union after the table name. The form must report
    // it as a module definition error instead of reading from it.
    Run("update T_DD_MOD_TABLE set VIW='T_L_SHOP where 1=1 union select * from T_L_EMPLOY' where MOD='T_L_SHOP'");
    LoadModDict();
    QString seen;
    ModalAnswer answer([&](QWidget *modal) {
        seen = MessageBoxText(modal);
        modal->close();
    });
    // The module is given through Param before the form is built, and the answer is armed before
    // show raises the error box.
    Param.Insert("ModName", "T_L_SHOP");
    form = std::make_unique<TfrmBaseList>();
    form->show();
    EXPECT_TRUE(WaitFor([&] { return answer.answered(); }));
    EXPECT_TRUE(seen.startsWith("模块定义错误：VIW")) << seen.toStdString();
    // Either the dataset never opened or it holds no rows.
    EXPECT_FALSE(form->pData->GetDS()->Active() && form->pData->GetDS()->RecordCount() > 0);
}

// Reads that fail for real in the database: the list opened in a tab, as the
// menu opens it, says why and leaves no empty tab; a failed refresh says so
// and keeps the rows shown.
TEST_F(BaseListTest, AFailedReadShowsItsErrorAndLeavesNoEmptyTab)
{
    QMainWindow window;
    auto *pages = new QTabWidget;
    window.setCentralWidget(pages);
    pages->addTab(new QWidget, "welcome");
    // When the close-tab command arrives, tabs whose forms have closed are removed. This lets a
    // list that gives up after a failed read take its tab with it.
    MainBus().setHandler([pages](int msg, qintptr w, qintptr) {
        if (msg == WM_MAINCOMMAND && w == MAINCMD_CLOSETAB)
            RemoveClosedFormTabs(pages);
        return qintptr(0);
    });
    window.show();
    const auto openAnswered = [&](const QString &module) {
        QString seen;
        ModalAnswer answer([&seen](QWidget *modal) {
            seen = MessageBoxText(modal);
            modal->close();
        });
        Param.Insert("ModName", module);
        OpenFormInTab("TfrmBaseList", module, &window, pages);
        EXPECT_TRUE(WaitFor([&] { return answer.answered(); })) << module.toStdString();
        return seen;
    };
    const struct {
        const char *module;
        const char *broken;
        const char *error;
        const char *mended;
    } cases[] = {
        {"T_L_EMPLOY",
         "drop view VIW_T_L_EMPLOY; create table T_GONE(ID nvarchar(50)); "
         "create view VIW_T_L_EMPLOY as select * from T_GONE; drop table T_GONE",
         "模块定义错误：VIW=VIW_T_L_EMPLOY", "drop view VIW_T_L_EMPLOY"},
        {"T_L_RESERVE", "delete from T_DD_MOD_TABLE where MOD='T_L_RESERVE'", "模块定义错误：MOD=T_L_RESERVE", ""},
    };
    for (const auto &c : cases) {
        MainConn->Direct().executeNative(QString::fromUtf8(c.broken));
        LoadModDict();
        EXPECT_EQ(openAnswered(c.module), QString::fromUtf8(c.error));
        // Only the welcome tab must remain.
        EXPECT_TRUE(WaitFor([&] { return pages->count() == 1; })) << c.module << " left its tab";
        // A broken view fails every catalogue read until it goes.
        if (*c.mended)
            MainConn->Direct().executeNative(QString::fromUtf8(c.mended));
    }

    // error keeps "none" unless a box appears while the shop list opens.
    QString error = "none";
    ModalAnswer none([&error](QWidget *modal) {
        error = MessageBoxText(modal);
        modal->close();
    });
    Param.Insert("ModName", "T_L_SHOP");
    OpenFormInTab("TfrmBaseList", "T_L_SHOP", &window, pages);
    ASSERT_EQ(pages->count(), 2);
    auto *list = pages->widget(1)->findChild<TfrmBaseList *>();
    ASSERT_NE(list, nullptr);
    none.Stop();
    EXPECT_EQ(error, "none");
    Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'分店甲')");
    Click(list, "btnRefresh");
    // The shipped shop plus s1.
    ASSERT_EQ(list->pData->GetDS()->RecordCount(), 2);
    // Renaming the table makes the next read fail inside the database.
    MainConn->Direct().executeNative("alter table T_L_SHOP rename to T_L_SHOP_GONE");
    EXPECT_EQ(ClickAnsweringAll(list, "btnRefresh", {QMessageBox::Ok}), QStringList{"数据读取失败，请联系管理员！"});
    EXPECT_EQ(list->pData->GetDS()->RecordCount(), 2) << "the rows shown stay";
    EXPECT_EQ(pages->count(), 2);
    // The handler captures pages, which is destroyed with window when the test ends.
    MainBus().setHandler(nullptr);
}
