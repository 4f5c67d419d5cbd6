// The commission template editor and its three pickers offscreen on a fresh
// shipped database: a template made through its list, items picked, rows
// deleted and batch-edited, the save in one transaction and its refusals.
#include "commission/Commission.h"
#include "core/data/DBPkg.h"
#include "core/shell/Forms.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/TreeList.h"
#include "screens/ScreensDatabaseTest.h"
#include "screens/forms/BaseList.h"
#include "support/Shots.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the commission template editor TfrmF_SetTiCheng and its goods, count-goods and timed-item
// pickers offscreen on a fresh shipped database. SetUp seeds a shop, a goods-type tree, four
// goods, three count goods, one timed item and template t1 (kTemplate), then refreshes the lookup
// data. Edit puts the template ID in Param SelID and opens the editor through OpenModal, which
// runs the test's steps and then reads Param ModalResult. The pickers hand their choice back in
// Param GoodsString. The helpers select or focus grid rows, find columns by caption and answer the
// next modal window, and the tests check saved rows in the T_L_TICHENG tables.
const QString kTemplate = QStringLiteral("t1");

// The grid's data-set rows selected in this order; the focus on the last.
void SelectRows(GridView *grid, const QList<int> &rows)
{
    // setCurrentIndex with NoUpdate moves the focus without touching the selection, and Select
    // with Rows then adds the whole row. The order matters because the pickers return rows in
    // selection order: {2, 0} gives c3 then c1.
    QTableView *table = grid->Table();
    table->clearSelection();
    for (int row : rows) {
        const QModelIndex index = table->model()->index(row, 0);
        table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        table->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Leaves no selection and moves both the view's focus and the data set's cursor to the row. The
// cursor is 1-based, hence row + 1. Pickers treat this as "the focused row only".
void FocusRow(GridView *grid, int row)
{
    QTableView *table = grid->Table();
    table->clearSelection();
    table->selectionModel()->setCurrentIndex(table->model()->index(row, 0), QItemSelectionModel::NoUpdate);
    grid->Data()->SetRecNo(row + 1);
}

QStringList Values(DataSet *rows, const QString &field)
{
    QStringList values;
    // Walks from First to Eof, so the cursor is left past the last row after the call.
    for (rows->First(); !rows->Eof(); rows->Next())
        values << rows->FieldByName(field).AsString();
    return values;
}

DataSet *Grid(QWidget *form, const QString &name)
{
    return Find<GridView>(form, name)->Data();
}

// The grid's shown column with the caption; -1 when none.
int ColumnCaptioned(GridView *grid, const QString &caption)
{
    // Searches every model column, hidden ones included, by horizontal header text.
    QAbstractItemModel *model = grid->Table()->model();
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->headerData(column, Qt::Horizontal).toString() == caption)
            return column;
    return -1;
}

// Answers the next picker: operate, then its OK button.
std::function<void(QWidget *)> Pick(const std::function<void(QWidget *)> &operate)
{
    // The picker closes with its OK button only after operate has acted on it.
    return [operate](QWidget *picker) {
        operate(picker);
        Click(picker, QStringLiteral("btnOK"));
    };
}

// Opens a form by class name, lets operate act on it and cancels what is left open.
int OpenModal(const QString &form, const std::function<void(QWidget *)> &operate)
{
    // A form that operate already closed is not closed a second time.
    ModalAnswer answer([operate](QWidget *w) {
        operate(w);
        if (w->isVisible())
            w->close();
    });
    ShowFormModal(form);
    EXPECT_TRUE(answer.answered());
    // Read after the modal form has closed, so it holds that form's result.
    return Param.GetInteger(QStringLiteral("ModalResult"));
}

int Edit(const QString &templateId, const std::function<void(QWidget *)> &operate)
{
    // The editor loads the template named by SelID, so this must be set before the editor opens.
    Param.Insert(QStringLiteral("SelID"), templateId);
    return OpenModal(QStringLiteral("TfrmF_SetTiCheng"), operate);
}

// Clicks the control while the next modal window is answered by answer.
void ClickWith(QWidget *form, const QString &control, const std::function<void(QWidget *)> &answer)
{
    ModalAnswer next(answer);
    Click(form, control);
    // Fails the test when the click opened no modal window for the answer.
    EXPECT_TRUE(next.answered()) << control.toStdString();
}

// The batch edit's input box answered with the value.
std::function<void(QWidget *)> InputValue(const QString &value, QString *caption = nullptr)
{
    return [value, caption](QWidget *input) {
        // Stores the input box's title when the caller asks for it, so tests can tell a ratio box
        // from an amount box.
        if (caption)
            *caption = input->windowTitle();
        KeyIn(input, QStringLiteral("edtInput1"), value);
        Click(input, QStringLiteral("btnOk"));
    };
}

class CommissionFormsTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // Shop s1 is used by the shop-operator picker test.
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'甲店')");
        // Goods type t11 is a child of t1, so ticking t1 in the picker also ticks t11. The goods
        // type t1 and template t1 share an ID but live in different tables.
        Run("insert into T_L_GOODSTYPE(ID, PID, CODE, NAME) values('t1', '-1', '1', N'洗护'), ('t11', 't1', '11', "
            "N'洗发'), ('t2', '-1', '2', N'饮料')");
        // Only g4 has SHOPPRI 1, and a shop operator's picker leaves it out.
        Run("insert into T_L_GOODS(ID, CODE, NAME, GUIGE, UNIT, T_L_GOODSTYPE_ID, SHOPPRI) values"
            "('g1', 'A01', N'洗发水', '500ml', N'瓶', 't1', 0), ('g2', 'A02', N'护发素', '1L', N'瓶', 't11', 0),"
            "('g3', 'B01', N'可乐', '330ml', N'罐', 't2', 0), ('g4', 'B02', N'雪碧', '330ml', N'罐', 't2', 1)");
        // c2 is stopped (ISSTOP 1) but is still listed and can be picked.
        Run("insert into T_L_GOODS_JC(ID, CODE, NAME, ISSTOP) values('c1', 'J01', N'洗车', 0), ('c2', 'J02', N'打蜡', "
            "1),"
            "('c3', 'J03', N'抛光', 0)");
        Run("insert into T_L_GOODS_JS(ID, CODE, NAME, REMARK, ISSTOP) values('j1', 'T01', N'台球', N'按小时', 0)");
        Run("insert into T_L_TICHENG(ID, CODE, NAME) values('t1', '01', N'标准提成')");
        // Lookups are refreshed after the inserts so the forms see the seeded rows.
        RefreshAllLookupData();
        // Pickers write their result here, so each test starts from an empty value.
        Param.Insert(QStringLiteral("GoodsString"), QString());
    }

    // Each row's columns joined by ":".
    QStringList Stored(const QString &sql)
    {
        QStringList values;
        // A NULL column turns into an empty string, which is why a goods row without an amount
        // reads as "g2:".
        for (const QVariantList &row : MainConn->Direct().query(sql).rows) {
            QStringList columns;
            for (const QVariant &value : row)
                columns << value.toString();
            values << columns.join(QLatin1Char(':'));
        }
        return values;
    }
};

// Every goods into the basket and on into table 2.
void AddAllGoodsToTable2(QWidget *form)
{
    // Add all puts every goods shown into the picker's basket; the picker's OK then adds them to
    // table 2.
    ClickWith(form, QStringLiteral("btnAdd2"),
              Pick([](QWidget *picker) { Click(picker, QStringLiteral("btnAddAll")); }));
}

}   // namespace

TEST_F(CommissionFormsTest, ATemplateMadeInItsListOpensTheEditorWithItsCodeAndName)
{
    // The list form is opened for the T_L_TICHENG module.
    auto list = OpenModuleForm<TfrmBaseList>(QStringLiteral("T_L_TICHENG"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("提成模版设置"));
    QToolButton *operation = Find<QToolButton>(list.get(), QStringLiteral("btnOpe"));
    EXPECT_EQ(operation->text(), QStringLiteral("提成设置"));
    ModalChain made({[](QWidget *edit) {
                         Type(edit, QStringLiteral("edtCODE"), QStringLiteral("02"));
                         Type(edit, QStringLiteral("edtNAME"), QStringLiteral("高级提成"));
                         Click(edit, QStringLiteral("btnOK"));
                     },
                     Press(QMessageBox::Ok)});
    // New opens the edit dialog; the chain fills code and name, confirms it, and then presses OK
    // on the saved box.
    Click(list.get(), QStringLiteral("btnNew"));
    EXPECT_EQ(made.Texts().value(1), QStringLiteral("恭喜，数据保存成功"));
    DataSet *rows = list->pData->GetDS();
    // Moves the list's cursor to the new template so that the operation button opens that
    // template.
    ASSERT_TRUE(rows->Locate(QStringLiteral("CODE"), {QStringLiteral("02")}));

    QString code, name, title;
    bool headerEnabled = false;
    QStringList tabs;
    // Reads the editor's header and the captions of its visible tabs, then closes it.
    ModalAnswer editor([&](QWidget *form) {
        title = form->windowTitle();
        code = Find<QLineEdit>(form, QStringLiteral("edtCODE"))->text();
        name = Find<QLineEdit>(form, QStringLiteral("edtNAME"))->text();
        // The header panel is enabled for a template that exists.
        headerEnabled = Find<QWidget>(form, QStringLiteral("pnlTop"))->isEnabled();
        auto *pages = Find<QTabWidget>(form, QStringLiteral("pgcMain"));
        for (int page = 0; page < pages->count(); ++page)
            if (pages->isTabVisible(page))
                tabs << pages->tabText(page);
        Shot(form, "commission-bill-page.png");
        form->close();
    });
    Click(list.get(), QStringLiteral("btnOpe"));
    EXPECT_TRUE(editor.answered());
    EXPECT_EQ(title, QStringLiteral("提成模版设置"));
    EXPECT_EQ(code, QStringLiteral("02"));
    EXPECT_EQ(name, QStringLiteral("高级提成"));
    EXPECT_TRUE(headerEnabled);
    EXPECT_EQ(tabs, (QStringList{"按照单据金额比例", "按商品金额比例", "按计次商品固定金额"}));
}

TEST_F(CommissionFormsTest, AnUnknownTemplateShowsEmptyGridsAndCannotBeSaved)
{
    Run("insert into T_L_TICHENG_2(ID, T_L_TICHENG_ID, T_L_GOODS_ID, AMT) values('r1', 't1', 'g1', 0.1)");
    // None of these IDs names a template, including the one built around t1 with quotes. The rule
    // seeded for t1 must therefore not show.
    for (const QString &id : {QStringLiteral("nobody"), QString(), QStringLiteral("t1' or '1'='1")}) {
        EXPECT_EQ(Edit(id,
                       [](QWidget *form) {
                           EXPECT_FALSE(Find<QWidget>(form, QStringLiteral("pnlTop"))->isEnabled());
                           EXPECT_FALSE(Find<QWidget>(form, QStringLiteral("btnOK"))->isEnabled());
                           // The editor has five grids, grdData1 to grdData5.
                           for (int table = 1; table <= 5; ++table)
                               EXPECT_EQ(Grid(form, QStringLiteral("grdData%1").arg(table))->RecordCount(), 0);
                       }),
                  2);
    }
}

TEST_F(CommissionFormsTest, ItemsPickedTwiceAreAddedOnceAndSelectedRowsAreDeleted)
{
    Edit(kTemplate, [](QWidget *form) {
        // The second add is the same goods again; no goods may appear twice.
        AddAllGoodsToTable2(form);
        AddAllGoodsToTable2(form);
        DataSet *goods = Grid(form, QStringLiteral("grdData2"));
        QStringList items = Values(goods, QStringLiteral("T_L_GOODS_ID"));
        items.sort();
        EXPECT_EQ(items, (QStringList{"g1", "g2", "g3", "g4"}));
        // Each added row is bound to the template that is open.
        EXPECT_EQ(Values(goods, QStringLiteral("T_L_TICHENG_ID")), QStringList(4, QStringLiteral("t1")));

        // Picks c3 and c1 twice over, and grdData4 still holds each once, in the order they were
        // selected.
        for (int time = 0; time < 2; ++time)
            ClickWith(form, QStringLiteral("btnAdd4"), [](QWidget *picker) {
                SelectRows(Find<GridView>(picker, QStringLiteral("grdData")), {2, 0});
                Click(picker, QStringLiteral("btnOK"));
            });
        EXPECT_EQ(Values(Grid(form, QStringLiteral("grdData4")), QStringLiteral("T_L_GOODS_JC_ID")),
                  (QStringList{"c3", "c1"}));
        // With nothing selected, the timed picker returns its focused row, j1.
        ClickWith(form, QStringLiteral("btnAdd5"), [](QWidget *picker) { Click(picker, QStringLiteral("btnOK")); });
        EXPECT_EQ(Values(Grid(form, QStringLiteral("grdData5")), QStringLiteral("T_L_GOODS_JS_ID")), QStringList{"j1"});
        Find<QTabWidget>(form, QStringLiteral("pgcMain"))->setCurrentIndex(4);
        Shot(form, "commission-count-goods.png");

        // The selected rows 3 and 1 are deleted, and two rows remain.
        SelectRows(Find<GridView>(form, QStringLiteral("grdData2")), {3, 1});
        Click(form, QStringLiteral("btnDelete2"));
        EXPECT_EQ(goods->RecordCount(), 2);
        // popDelete4 deletes the focused row, c1, since nothing is selected.
        FocusRow(Find<GridView>(form, QStringLiteral("grdData4")), 1);
        Click(form, QStringLiteral("popDelete4"));
        EXPECT_EQ(Values(Grid(form, QStringLiteral("grdData4")), QStringLiteral("T_L_GOODS_JC_ID")), QStringList{"c3"});
    });
}

// Each items page shows which item a rule is for: its code and name.
TEST_F(CommissionFormsTest, EveryItemsPageShowsTheItemsCodeAndName)
{
    Edit(kTemplate, [](QWidget *form) {
        ClickWith(form, QStringLiteral("btnAdd4"), [](QWidget *picker) {
            // The count picker's row 0 is c1, so J01 is expected on the count-goods page.
            SelectRows(Find<GridView>(picker, QStringLiteral("grdData")), {0});
            Click(picker, QStringLiteral("btnOK"));
        });
        ClickWith(form, QStringLiteral("btnAdd5"), [](QWidget *picker) { Click(picker, QStringLiteral("btnOK")); });
        const struct {
            const char *grid;
            QString codeCaption, nameCaption, code, name;
        } pages[] = {{"grdData4", "计次商品编号", "计次商品名称", "J01", "洗车"},
                     {"grdData5", "计时项目编号", "计时项目名称", "T01", "台球"}};
        for (const auto &page : pages) {
            SCOPED_TRACE(page.grid);
            auto *grid = Find<GridView>(form, QLatin1String(page.grid));
            const int code = ColumnCaptioned(grid, page.codeCaption);
            const int name = ColumnCaptioned(grid, page.nameCaption);
            ASSERT_GE(code, 0);
            ASSERT_GE(name, 0);
            // The code column must be shown, not only present in the model.
            EXPECT_FALSE(grid->Table()->isColumnHidden(code));
            EXPECT_EQ(grid->DisplayText(0, code), page.code);
            EXPECT_EQ(grid->DisplayText(0, name), page.name);
        }
        Find<QTabWidget>(form, QStringLiteral("pgcMain"))->setCurrentIndex(3);
        Shot(form, "commission-count-goods-names.png");
    });
}

TEST_F(CommissionFormsTest, SavedRulesComeBackAndASecondSaveKeepsOneBillRow)
{
    QString inputCaption;
    EXPECT_EQ(Edit(kTemplate,
                   [&](QWidget *form) {
                       // Ticks the bill ratio and the count-goods bill amount with their values;
                       // the fast-bill flag is left unticked and is saved as 0.
                       Find<QCheckBox>(form, QStringLiteral("chkBILLTICHENG"))->setChecked(true);
                       KeyIn(form, QStringLiteral("edtBILLRATE"), QStringLiteral("0.05"));
                       Find<QCheckBox>(form, QStringLiteral("chkJCBILLTICHENG"))->setChecked(true);
                       KeyIn(form, QStringLiteral("edtJCBILLRATE"), QStringLiteral("2"));
                       // The timed-bill box is hidden, and the top-up bill box is shown.
                       EXPECT_FALSE(Find<QCheckBox>(form, QStringLiteral("chkJSBILLTICHENG"))->isVisibleTo(form));
                       EXPECT_TRUE(Find<QCheckBox>(form, QStringLiteral("chkCHARGEBILLTICHENG"))->isVisibleTo(form));
                       AddAllGoodsToTable2(form);
                       SelectRows(Find<GridView>(form, QStringLiteral("grdData2")), {0, 2});
                       // 0.1 goes to the selected rows 0 and 2, g1 and g3. The input box's title
                       // is kept for the check after the editor closes.
                       ClickWith(form, QStringLiteral("btnBatch2"), InputValue("0.1", &inputCaption));
                       GridView *grid = Find<GridView>(form, QStringLiteral("grdData2"));
                       QAbstractItemModel *cells = grid->Table()->model();
                       const int amt = ColumnCaptioned(grid, QStringLiteral("按商品金额比例"));
                       const int code = ColumnCaptioned(grid, QStringLiteral("商品编号"));
                       ASSERT_GE(amt, 0);
                       ASSERT_GE(code, 0);
                       EXPECT_EQ(cells->index(0, code).data().toString(), QStringLiteral("A01"));
                       // The code cell is read-only while the ratio cell of the same row can be
                       // edited.
                       EXPECT_FALSE(cells->flags(cells->index(3, code)) & Qt::ItemIsEditable);
                       EXPECT_TRUE(cells->flags(cells->index(3, amt)) & Qt::ItemIsEditable);
                       // Sets g4's ratio to 0.25 through the model, as the cell editor would.
                       EXPECT_TRUE(cells->setData(cells->index(3, amt), QStringLiteral("0.25"), Qt::EditRole));
                       Find<QTabWidget>(form, QStringLiteral("pgcMain"))->setCurrentIndex(2);
                       Shot(form, "commission-goods-ratio.png");
                       EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")), QStringLiteral("保存成功！"));
                   }),
              1);
    EXPECT_EQ(inputCaption, QStringLiteral("请输入提成金额比例"));
    EXPECT_EQ(Stored("select BILLTICHENG, BILLRATE, JCBILLTICHENG, JCBILLRATE, FASTBILLTICHENG from T_L_TICHENG_BILL "
                     "where T_L_TICHENG_ID='t1'"),
              QStringList{"1:0.05:1:2:0"});
    EXPECT_EQ(Stored("select count(*) from T_L_TICHENG_2 where T_L_TICHENG_ID='t1' and AMT=0.1"), QStringList{"2"});
    // g2 was neither batch-edited nor typed into, so its amount stays NULL.
    EXPECT_EQ(Stored("select T_L_GOODS_ID, AMT from T_L_TICHENG_2 where AMT is null or AMT=0.25 order by 1"),
              (QStringList{"g2:", "g4:0.25"}));

    // Reopening the template shows what was saved, and a second save must not add bill or goods
    // rows.
    EXPECT_EQ(Edit(kTemplate,
                   [](QWidget *form) {
                       EXPECT_TRUE(Find<QCheckBox>(form, QStringLiteral("chkBILLTICHENG"))->isChecked());
                       EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtBILLRATE"))->text(), QStringLiteral("0.05"));
                       EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtJCBILLRATE"))->text(), QStringLiteral("2"));
                       EXPECT_FALSE(Find<QCheckBox>(form, QStringLiteral("chkFASTBILLTICHENG"))->isChecked());
                       DataSet *goods = Grid(form, QStringLiteral("grdData2"));
                       EXPECT_EQ(goods->RecordCount(), 4);
                       QStringList amounts = Values(goods, QStringLiteral("AMT"));
                       amounts.sort();
                       // The sorted amounts put the empty amount first: one empty, two at 0.1 and
                       // one at 0.25.
                       EXPECT_EQ(amounts, (QStringList{"", "0.1", "0.1", "0.25"}));
                       EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")), QStringLiteral("保存成功！"));
                   }),
              1);
    // Both saves together leave one bill row for t1.
    EXPECT_EQ(Count("select count(*) from T_L_TICHENG_BILL where T_L_TICHENG_ID='t1'"), 1);
    EXPECT_EQ(Count("select count(*) from T_L_TICHENG_2"), 4);
}

TEST_F(CommissionFormsTest, RatiosOutsideTheRangeBlockTheSaveOnTheirPage)
{
    struct Case {
        int table;
        const char *amount;
        QString reason;
    };
    // The table number picks the grid, and table 3 has its own refusal text. Both 1 and a negative
    // ratio are out of range.
    const Case cases[] = {{2, "1", "按金额比例提成-比例数据异常，请检查！"},
                          {2, "-0.01", "按金额比例提成-比例数据异常，请检查！"},
                          {3, "1", "按利润比例提成-比例数据异常，请检查！"}};
    for (const Case &c : cases) {
        Edit(kTemplate, [&c](QWidget *form) {
            ClickWith(form, QStringLiteral("btnAdd%1").arg(c.table),
                      Pick([](QWidget *picker) { Click(picker, QStringLiteral("btnAddAll")); }));
            DataSet *rows = Grid(form, QStringLiteral("grdData%1").arg(c.table));
            // Sets the second row's amount through the data set, with no cell editor, so only the
            // save's own check can refuse it.
            rows->SetRecNo(2);
            rows->Edit();
            rows->FieldByName(QStringLiteral("AMT")).SetValue(QVariant(QString::fromLatin1(c.amount)));
            rows->Post();
            EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")), c.reason);
            // A refused save switches to the page of the table at fault; table n is at page index
            // n.
            EXPECT_EQ(Find<QTabWidget>(form, QStringLiteral("pgcMain"))->currentIndex(), c.table);
            EXPECT_TRUE(form->isVisible());
        });
        // Nothing was written for any refused case.
        EXPECT_EQ(Count("select count(*) from T_L_TICHENG_BILL"), 0) << c.amount;
    }
    Edit(kTemplate, [](QWidget *form) {
        AddAllGoodsToTable2(form);
        SelectRows(Find<GridView>(form, QStringLiteral("grdData2")), {1});
        // 0.99, just under 1, is accepted by the batch edit and the save.
        ClickWith(form, QStringLiteral("btnBatch2"), InputValue("0.99"));
        EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")), QStringLiteral("保存成功！"));
    });
    EXPECT_EQ(Stored("select AMT from T_L_TICHENG_2 where AMT is not null"), QStringList{"0.99"});
}

TEST_F(CommissionFormsTest, TheBatchEditNeedsSelectedRowsAndRefusesARatioOfOne)
{
    Edit(kTemplate, [](QWidget *form) {
        // The batch edit on table 4 with no rows is refused before any input box opens.
        EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnBatch4")), QStringLiteral("请选中待处理数据！"));
        AddAllGoodsToTable2(form);
        GridView *grid = Find<GridView>(form, QStringLiteral("grdData2"));
        SelectRows(grid, {0, 1});
        // The input box gets 1 and the refusal box after it is pressed OK; Texts index 1 is that
        // refusal.
        ModalChain refused({InputValue("1"), Press(QMessageBox::Ok)});
        Click(form, QStringLiteral("popBatch2"));
        EXPECT_EQ(refused.Texts().value(1), QStringLiteral("提成比例应小于1！"));
        // The refused batch changed none of the four amounts.
        EXPECT_EQ(Values(grid->Data(), QStringLiteral("AMT")), QStringList(4, QString()));

        ClickWith(form, QStringLiteral("btnAdd4"), [](QWidget *picker) { Click(picker, QStringLiteral("btnOK")); });
        SelectRows(Find<GridView>(form, QStringLiteral("grdData4")), {0});
        QString caption;
        ClickWith(form, QStringLiteral("btnBatch4"), InputValue("2.5", &caption));
        // Table 4 asks for an amount instead of a ratio.
        EXPECT_EQ(caption, QStringLiteral("请输入提成金额"));
        EXPECT_EQ(Values(Grid(form, QStringLiteral("grdData4")), QStringLiteral("AMT")), QStringList{"2.5"});
    });
}

// A rate is money: its four decimals survive opening and saving.
TEST_F(CommissionFormsTest, RatesKeepTheirFourDecimals)
{
    // 0.125 and 2.0375 are stored before the editor opens, and they must survive its load and
    // save.
    Run("insert into T_L_TICHENG_BILL(T_L_TICHENG_ID, BILLTICHENG, BILLRATE, JCBILLTICHENG, JCBILLRATE) "
        "values('t1', 1, 0.125, 1, 2.0375)");
    EXPECT_EQ(Edit(kTemplate,
                   [](QWidget *form) {
                       KeyIn(form, QStringLiteral("edtFASTBILLRATE"), QStringLiteral("0.0125"));
                       EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")), QStringLiteral("保存成功！"));
                   }),
              1);
    EXPECT_EQ(Stored("select BILLRATE, JCBILLRATE, FASTBILLRATE from T_L_TICHENG_BILL"),
              QStringList{"0.125:2.0375:0.0125"});
}

// The bill page's rates: a fraction 0 to 1, an amount 0 or more, four
// decimals; what they cannot take is refused aloud as it is typed, and what
// they show is what is saved.
TEST_F(CommissionFormsTest, TheBillPagesRatesSaveWhatTheyShow)
{
    // Fraction is the rule of the bill ratio box and amount is the rule of the count-goods bill
    // box; a warning text is built from a refusal and a rule.
    const NumberRule fraction = CommissionRateRule(true);
    const NumberRule amount = NumberRule::Money(false, 4);
    const struct {
        const char *box;
        QString keys;
        QString warning;
        // The expected stored pair; a refused key leaves the box's earlier text. Example:
        // "0.12345" keeps "0.1234", and "1e3" keeps "1".
        QString stored;   // BILLRATE:JCBILLRATE
    } cases[] = {
        {"edtBILLRATE", "5.5", NumberRefusalText(NumberRefusal::OutOfRange, fraction), "0.05:2"},
        {"edtBILLRATE", "0.125", {}, "0.125:2"},
        {"edtBILLRATE", "0.12345", NumberRefusalText(NumberRefusal::TooManyDecimals, fraction), "0.1234:2"},
        {"edtJCBILLRATE", "1e3", NumberRefusalText(NumberRefusal::NotADigit, amount), "0.05:1"},
        {"edtJCBILLRATE", "-3", NumberRefusalText(NumberRefusal::Negative, amount), "0.05:2"},
        {"edtJCBILLRATE", "12345678901234567", NumberRefusalText(NumberRefusal::OutOfRange, amount), "0.05:2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        // Each case starts from the same stored values, 0.05 and 2.
        Run("delete from T_L_TICHENG_BILL");
        Run("insert into T_L_TICHENG_BILL(T_L_TICHENG_ID, BILLTICHENG, BILLRATE, JCBILLTICHENG, JCBILLRATE) "
            "values('t1', 1, 0.05, 1, 2)");
        EXPECT_EQ(Edit(kTemplate,
                       [&c](QWidget *form) {
                           // No warning is expected when the case's warning is empty.
                           EXPECT_EQ(KeyInWarnings(form, QLatin1String(c.box), c.keys),
                                     c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
                           EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")), QStringLiteral("保存成功！"));
                       }),
                  1);
        EXPECT_EQ(Stored("select BILLRATE, JCBILLRATE from T_L_TICHENG_BILL"), QStringList{c.stored});
    }
}

// The batch edit's box takes what AMT keeps: a ratio's four decimals, an
// amount of 0 or more; a minus is refused as it is typed.
TEST_F(CommissionFormsTest, TheBatchEditKeepsARatiosFourDecimalsAndRefusesAMinusAloud)
{
    Edit(kTemplate, [](QWidget *form) {
        AddAllGoodsToTable2(form);
        SelectRows(Find<GridView>(form, QStringLiteral("grdData2")), {0});
        // 0.125 has three decimals, and the box must keep them all for T_L_TICHENG_2.
        ClickWith(form, QStringLiteral("btnBatch2"), InputValue("0.125"));
        ClickWith(form, QStringLiteral("btnAdd4"), [](QWidget *picker) { Click(picker, QStringLiteral("btnOK")); });
        SelectRows(Find<GridView>(form, QStringLiteral("grdData4")), {0});
        QStringList warnings;
        ClickWith(form, QStringLiteral("btnBatch4"), [&warnings](QWidget *input) {
            // The amount box refuses the minus and shows 0, and 0 is what is saved for the
            // count-goods row.
            warnings = KeyInWarnings(input, QStringLiteral("edtInput1"), QStringLiteral("-3"));
            EXPECT_EQ(Find<QLineEdit>(input, QStringLiteral("edtInput1"))->text(), QStringLiteral("0"));
            Click(input, QStringLiteral("btnOk"));
        });
        EXPECT_EQ(warnings, QStringList{NumberRefusalText(NumberRefusal::Negative, NumberRule::Money(false, 4))});
        EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")), QStringLiteral("保存成功！"));
    });
    EXPECT_EQ(Stored("select AMT from T_L_TICHENG_2 where AMT is not null"), QStringList{"0.125"});
    // Exactly one row was saved for the count goods, with amount 0.
    EXPECT_EQ(Stored("select AMT from T_L_TICHENG_4"), QStringList{"0"});
}

TEST_F(CommissionFormsTest, AFailingTableSaveLeavesEverythingAsItWasAndTheFormOpen)
{
    Run("insert into T_L_TICHENG_2(ID, T_L_TICHENG_ID, T_L_GOODS_ID, AMT) values('r1', 't1', 'g1', 0.2)");
    Run("insert into T_L_TICHENG_BILL(T_L_TICHENG_ID, BILLTICHENG, BILLRATE) values('t1', 1, 0.03)");
    // A SQLite trigger aborts every insert into T_L_TICHENG_4, so the save fails after its earlier
    // tables have been written within the same transaction.
    MainConn->Direct().executeNative(
        "CREATE TRIGGER REFUSE_COUNT_RULES BEFORE INSERT ON T_L_TICHENG_4 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_EQ(Edit(kTemplate,
                   [](QWidget *form) {
                       KeyIn(form, QStringLiteral("edtBILLRATE"), QStringLiteral("0.5"));
                       AddAllGoodsToTable2(form);
                       ClickWith(form, QStringLiteral("btnAdd4"),
                                 [](QWidget *picker) { Click(picker, QStringLiteral("btnOK")); });
                       EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")),
                                 QStringLiteral("数据保存失败，请联系管理员！"));
                       EXPECT_TRUE(form->isVisible());
                   }),
              2);
    // The rollback keeps the seeded goods rule g1 and bill rate 0.03; nothing from the failed save
    // stays.
    EXPECT_EQ(Stored("select T_L_GOODS_ID from T_L_TICHENG_2"), QStringList{"g1"});
    EXPECT_EQ(Stored("select BILLRATE from T_L_TICHENG_BILL"), QStringList{"0.03"});
    EXPECT_EQ(Count("select count(*) from T_L_TICHENG_4"), 0);
}

TEST_F(CommissionFormsTest, ATableWithoutTheTopUpPairsHidesThemAndSavesWithoutThem)
{
    Run("insert into T_L_TICHENG_BILL(T_L_TICHENG_ID, BILLTICHENG, BILLRATE, CHARGEBILLTICHENG, CHARGEBILLRATE) "
        "values('t1', 0, 0, 1, 0.1)");
    // Dropping the count-goods top-up pair makes the editor hide that box and its rate.
    MainConn->Direct().executeNative("ALTER TABLE T_L_TICHENG_BILL DROP COLUMN CHARGEJCBILLTICHENG;"
                                     "ALTER TABLE T_L_TICHENG_BILL DROP COLUMN CHARGEJCBILLRATE;");
    EXPECT_EQ(Edit(kTemplate,
                   [](QWidget *form) {
                       // The top-up bill pair still exists, so its stored tick is loaded.
                       EXPECT_TRUE(Find<QCheckBox>(form, QStringLiteral("chkCHARGEBILLTICHENG"))->isChecked());
                       EXPECT_FALSE(Find<QCheckBox>(form, QStringLiteral("chkCHARGEJCBILLTICHENG"))->isVisibleTo(form));
                       EXPECT_FALSE(Find<QWidget>(form, QStringLiteral("edtCHARGEJCBILLRATE"))->isVisibleTo(form));
                       Find<QCheckBox>(form, QStringLiteral("chkFASTBILLTICHENG"))->setChecked(true);
                       EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")), QStringLiteral("保存成功！"));
                   }),
              1);
    // The save writes the fast-bill tick and keeps the top-up values.
    EXPECT_EQ(Stored("select FASTBILLTICHENG, CHARGEBILLTICHENG, CHARGEBILLRATE from T_L_TICHENG_BILL"),
              QStringList{"1:1:0.1"});
    // With the second top-up pair dropped too, the editor must hide it and still save.
    MainConn->Direct().executeNative("ALTER TABLE T_L_TICHENG_BILL DROP COLUMN CHARGEBILLTICHENG;"
                                     "ALTER TABLE T_L_TICHENG_BILL DROP COLUMN CHARGEBILLRATE;");
    EXPECT_EQ(Edit(kTemplate,
                   [](QWidget *form) {
                       EXPECT_FALSE(Find<QCheckBox>(form, QStringLiteral("chkCHARGEBILLTICHENG"))->isVisibleTo(form));
                       EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")), QStringLiteral("保存成功！"));
                   }),
              1);
    EXPECT_EQ(Count("select count(*) from T_L_TICHENG_BILL where FASTBILLTICHENG=1"), 1);
}

TEST_F(CommissionFormsTest, TheGoodsPickerFiltersByTicksAndBoxesAndMovesEachGoodsOnce)
{
    const int result = OpenModal(QStringLiteral("TfrmF_SelGoods"), [](QWidget *picker) {
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择商品"));
        DataSet *goods = Grid(picker, QStringLiteral("grdGoods"));
        DataSet *basket = Grid(picker, QStringLiteral("grdSel"));
        EXPECT_EQ(goods->RecordCount(), 4);
        // OK with an empty basket is refused.
        EXPECT_EQ(ClickAndAnswer(picker, QStringLiteral("btnOK")), QStringLiteral("无待选商品！"));

        DataSet *tree = Find<TreeList>(picker, QStringLiteral("lstTree"))->Data();
        ASSERT_TRUE(tree->Locate(QStringLiteral("ID"), {QStringLiteral("t1")}));
        tree->Edit();
        // Ticking type t1 also ticks its child t11, and the goods shown narrow to those two types.
        tree->FieldByName(QStringLiteral("SEL")).SetValue(1);
        tree->Post();
        // WaitFor polls until the filtered goods list has reloaded.
        ASSERT_TRUE(WaitFor([&] { return goods->RecordCount() == 2; }));
        EXPECT_EQ(Values(tree, QStringLiteral("SEL")), (QStringList{"1", "1", "0"}));
        Shot(picker, "commission-goods-picker-ticked.png");

        // The name box finds only g1 for this text.
        SetText(picker, QStringLiteral("edtNAME"), QStringLiteral("xfs"));
        Click(picker, QStringLiteral("btnFind"));
        EXPECT_EQ(Values(goods, QStringLiteral("ID")), QStringList{"g1"});
        SetText(picker, QStringLiteral("edtNAME"), QString());
        Click(picker, QStringLiteral("btnFind"));

        // An empty count adds nothing to the basket.
        SetText(picker, QStringLiteral("edtCount"), QString());
        Click(picker, QStringLiteral("btnAddCount"));
        EXPECT_EQ(basket->RecordCount(), 0);
        SelectRows(Find<GridView>(picker, QStringLiteral("grdGoods")), {1});
        // Adds the selected g2, then g1 by the focused row with a count. Add all then adds nothing
        // new, so each goods is in the basket once.
        Click(picker, QStringLiteral("btnAddSel"));
        SetText(picker, QStringLiteral("edtCount"), QStringLiteral("5"));
        FocusRow(Find<GridView>(picker, QStringLiteral("grdGoods")), 0);
        Click(picker, QStringLiteral("btnAddCount"));
        Click(picker, QStringLiteral("btnAddAll"));
        EXPECT_EQ(Values(basket, QStringLiteral("ID")), (QStringList{"g2", "g1"}));

        ASSERT_TRUE(tree->Locate(QStringLiteral("ID"), {QStringLiteral("t1")}));
        tree->Edit();
        tree->FieldByName(QStringLiteral("SEL")).SetValue(0);
        tree->Post();
        // Unticking t1 brings back all four goods.
        ASSERT_TRUE(WaitFor([&] { return goods->RecordCount() == 4; }));
        SetText(picker, QStringLiteral("edtCount"), QStringLiteral("2"));
        FocusRow(Find<GridView>(picker, QStringLiteral("grdGoods")), 1);
        // The focused row is g2, already in the basket, so the count add brings in a third goods.
        Click(picker, QStringLiteral("btnAddCount"));
        EXPECT_EQ(basket->RecordCount(), 3);
        Shot(picker, "commission-goods-picker-basket.png");
        basket->SetRecNo(1);
        // Deleting the first basket row leaves two.
        Click(picker, QStringLiteral("btnDelete"));
        EXPECT_EQ(basket->RecordCount(), 2);
        Click(picker, QStringLiteral("btnOK"));
    });
    EXPECT_EQ(result, 1);
    // The result lists two IDs separated by commas, with no quotes around them.
    EXPECT_EQ(Param.GetString(QStringLiteral("GoodsString")).split(',').size(), 2);
    EXPECT_FALSE(Param.GetString(QStringLiteral("GoodsString")).contains('\''));

    EXPECT_EQ(OpenModal(QStringLiteral("TfrmF_SelGoods"),
                        [](QWidget *picker) {
                            Click(picker, QStringLiteral("btnAddAll"));
                            Click(picker, QStringLiteral("btnDeleteAll"));
                            EXPECT_EQ(Grid(picker, QStringLiteral("grdSel"))->RecordCount(), 0);
                            Click(picker, QStringLiteral("btnCancel"));
                        }),
              2);
    // Cancel keeps the previous picker's result.
    EXPECT_EQ(Param.GetString(QStringLiteral("GoodsString")).split(',').size(), 2);
}

TEST_F(CommissionFormsTest, AShopOperatorPicksOnlyTheGoodsOfferedInTheShop)
{
    // As an operator of shop s1, only goods without SHOPPRI are offered.
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("s1"));
    OpenModal(QStringLiteral("TfrmF_SelGoods"), [](QWidget *picker) {
        EXPECT_EQ(Values(Grid(picker, QStringLiteral("grdGoods")), QStringLiteral("ID")),
                  (QStringList{"g1", "g2", "g3"}));
    });
    // Restores the shop, since AppInfo outlives the test.
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
}

TEST_F(CommissionFormsTest, TheTwinPickersReturnTheFocusedOrTheSelectedRows)
{
    struct Case {
        const char *form;
        QList<int> selected;
        int focused;
        QString ids;
    };
    // With nothing selected, the focused row is returned; selected rows come back in selection
    // order. The stopped c2 can also be picked.
    const Case cases[] = {{"TfrmF_SelJCGoods", {}, 1, "c2"},
                          {"TfrmF_SelJCGoods", {2, 0}, 0, "c3,c1"},
                          {"TfrmF_SelJCGoods", {1}, 1, "c2"},
                          {"TfrmF_SelJSGoods", {}, 0, "j1"}};
    for (const Case &c : cases) {
        EXPECT_EQ(OpenModal(QLatin1String(c.form),
                            [&c](QWidget *picker) {
                                GridView *grid = Find<GridView>(picker, QStringLiteral("grdData"));
                                FocusRow(grid, c.focused);
                                if (!c.selected.isEmpty())
                                    SelectRows(grid, c.selected);
                                Click(picker, QStringLiteral("btnOK"));
                            }),
                  1)
            << c.form;
        // The result IDs are joined by commas in the same order.
        EXPECT_EQ(Param.GetString(QStringLiteral("GoodsString")), c.ids) << c.form;
    }
    OpenModal(QStringLiteral("TfrmF_SelJCGoods"), [](QWidget *picker) {
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("计次商品/服务项目选择"));
        GridView *grid = Find<GridView>(picker, QStringLiteral("grdData"));
        // Row 1 is the stopped c2; column 3 shows its stop flag.
        EXPECT_EQ(grid->DisplayText(1, 3), QStringLiteral("是"));
        // A percent sign is taken literally, so no code matches and OK is refused.
        SetText(picker, QStringLiteral("edtCODE"), QStringLiteral("%"));
        Click(picker, QStringLiteral("btnFind"));
        EXPECT_EQ(ClickAndAnswer(picker, QStringLiteral("btnOK")), QStringLiteral("无待选计次商品！"));
        SetText(picker, QStringLiteral("edtCODE"), QString());
        Click(picker, QStringLiteral("btnFind"));
        SelectRows(grid, {0, 2});
        Shot(picker, "commission-count-picker.png");
        Click(picker, QStringLiteral("btnCancel"));
    });
    // The cancelled count picker left the last case's result.
    EXPECT_EQ(Param.GetString(QStringLiteral("GoodsString")), QStringLiteral("j1"));
    Run("delete from T_L_GOODS_JS");
    // With no timed items at all, the picker's OK is refused.
    OpenModal(QStringLiteral("TfrmF_SelJSGoods"), [](QWidget *picker) {
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("计时项目选择"));
        EXPECT_EQ(ClickAndAnswer(picker, QStringLiteral("btnOK")), QStringLiteral("无待选计时项目！"));
    });
}

TEST_F(CommissionFormsTest, ASaveThatWouldRepeatAnItemAnotherWorkstationStoredFailsWhole)
{
    Run("insert into T_L_TICHENG_BILL(T_L_TICHENG_ID, BILLTICHENG, BILLRATE) values('t1', 1, 0.03)");
    EXPECT_EQ(Edit(kTemplate,
                   [this](QWidget *form) {
                       KeyIn(form, QStringLiteral("edtBILLRATE"), QStringLiteral("0.5"));
                       ClickWith(form, QStringLiteral("btnAdd5"),
                                 [](QWidget *picker) { Click(picker, QStringLiteral("btnOK")); });
                       ClickWith(form, QStringLiteral("btnAdd2"), Pick([](QWidget *picker) {
                                     SetText(picker, QStringLiteral("edtCODE"), QStringLiteral("A01"));
                                     Click(picker, QStringLiteral("btnFind"));
                                     Click(picker, QStringLiteral("btnAddAll"));
                                 }));
                       // Stores g1 for t1 after the editor loaded, as another workstation would,
                       // so the editor's own g1 repeats it.
                       Run("insert into T_L_TICHENG_2(ID, T_L_TICHENG_ID, T_L_GOODS_ID, AMT) values('other', 't1', "
                           "'g1', 0.2)");
                       EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")),
                                 QStringLiteral("数据保存失败，请联系管理员！"));
                   }),
              2);
    // Only the other workstation's row is left; the editor's rules and its bill rate were rolled
    // back.
    EXPECT_EQ(Stored("select ID, AMT from T_L_TICHENG_2"), QStringList{"other:0.2"});
    EXPECT_EQ(Stored("select BILLRATE from T_L_TICHENG_BILL"), QStringList{"0.03"});
    // The timed item j1 picked in the editor was not saved either.
    EXPECT_EQ(Count("select count(*) from T_L_TICHENG_5"), 0);
}

TEST_F(CommissionFormsTest, EnterInAFindBoxOfTheGoodsPickerRunsTheQuery)
{
    OpenModal(QStringLiteral("TfrmF_SelGoods"), [](QWidget *picker) {
        auto *guige = Find<QLineEdit>(picker, QStringLiteral("edtGUIGE"));
        guige->setText(QStringLiteral("330"));
        // Return in the find box runs the query without a click on find.
        QTest::keyClick(guige, Qt::Key_Return);
        // Only g3 and g4 have 330ml as their GUIGE.
        EXPECT_EQ(Values(Grid(picker, QStringLiteral("grdGoods")), QStringLiteral("ID")), (QStringList{"g3", "g4"}));
    });
}

// A share of the goods' amount is typed into its cell below 1, and kept with
// its four decimals: 5.5 and a minus are refused aloud as they are typed.
TEST_F(CommissionFormsTest, AShareOfTheAmountIsTypedBelowOneWithFourDecimals)
{
    EXPECT_EQ(Edit(kTemplate,
                   [](QWidget *form) {
                       AddAllGoodsToTable2(form);
                       auto *pages = Find<QTabWidget>(form, QStringLiteral("pgcMain"));
                       // The tab is chosen by caption so the grid's cells are shown and can be
                       // edited.
                       for (int page = 0; page < pages->count(); ++page)
                           if (pages->tabText(page) == QStringLiteral("按商品金额比例"))
                               pages->setCurrentIndex(page);
                       GridView *grid = Find<GridView>(form, QStringLiteral("grdData2"));
                       const int amt = ColumnCaptioned(grid, QStringLiteral("按商品金额比例"));
                       ASSERT_GE(amt, 0);
                       QTableView *table = grid->Table();
                       // Typed into the first row's cell, opened with F2 and committed with Enter.
                       const auto typed = [&](const QString &keys) {
                           return WarningsWhile([&] {
                               table->setFocus();
                               table->setCurrentIndex(table->model()->index(0, amt));
                               // F2 opens the cell's editor, a line edit named cellNumber inside
                               // the viewport; the visible one is taken.
                               QTest::keyClick(table, Qt::Key_F2);
                               QPointer<QLineEdit> cell;
                               for (QLineEdit *line :
                                    table->viewport()->findChildren<QLineEdit *>(QStringLiteral("cellNumber")))
                                   if (line->isVisible())
                                       cell = line;
                               ASSERT_TRUE(cell);
                               // Ctrl+A selects the cell's earlier text so the keys replace it.
                               QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
                               QTest::keyClicks(cell, keys);
                               // Lets any refusal show; the editor may already have closed by
                               // then, which the guarded pointer notices.
                               QCoreApplication::processEvents();
                               // Return commits only when the editor is still open.
                               if (cell && cell->isVisible())
                                   QTest::keyClick(cell, Qt::Key_Return);
                           });
                       };
                       EXPECT_EQ(typed(QStringLiteral("5.5")), QStringList{"提成比例应小于1！"});
                       EXPECT_EQ(typed(QStringLiteral("-3")), QStringList{"只能输入数字，不能输入负数！"});
                       // 1 is refused with the same text as 5.5, since a share must stay below 1.
                       EXPECT_EQ(typed(QStringLiteral("1")), QStringList{"提成比例应小于1！"});
                       EXPECT_EQ(typed(QStringLiteral("0.1255")), QStringList());
                       // The four decimals reach the model as typed.
                       EXPECT_EQ(table->model()->index(0, amt).data(Qt::EditRole).toString(), QStringLiteral("0.1255"));
                       EXPECT_EQ(ClickAndAnswer(form, QStringLiteral("btnOK")), QStringLiteral("保存成功！"));
                   }),
              1);
    // Only row 0, g1, was typed into, so it is the only goods with an amount.
    EXPECT_EQ(Stored("select T_L_GOODS_ID, AMT from T_L_TICHENG_2 where AMT is not null"), QStringList{"g1:0.1255"});
}
