// Find panels built from find rows in memory: the names the query builders
// read, the detail panel's suffixes, the drop-down items and the flow.
#include "screens/FindPanel.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FindEditors.h"
#include "support/FormDriver.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh parent widget holding a group box for the builder to fill, plus the find
// button the builder positions. The box's Tag property and the button's name follow the tag: 0
// gives btnFind, and non-zero gives btnFindD with the detail suffixes.
struct Panel {
    explicit Panel(int tag = 0, int width = 500)
    {
        parent.resize(width, 200);
        // The box and button are owned by parent through Qt's parent-child ownership, so they go
        // away with the Panel and the raw pointer stays valid while it lives.
        box = new QGroupBox(&parent);
        box->resize(width, 100);
        box->setProperty("Tag", tag);
        auto *button = new QPushButton(QStringLiteral("查询"), box);
        button->setObjectName(tag ? QStringLiteral("btnFindD") : QStringLiteral("btnFind"));
        button->resize(75, 25);
    }
    // findChild searches all descendants of the box by object name, so controls nested inside
    // compound editors are found too; a null result lets a test check that a row made no control.
    template <typename T = QWidget> T *Find(const QString &name) const
    {
        return box->findChild<T *>(name);
    }   // null when absent
    QWidget parent;
    QGroupBox *box;
};

// Columns, in the order each row lists them: field, label, control kind, condition, property,
// width and the quick-find flag. A failed load is reported but the dataset is still returned, so
// the test continues and fails at its own checks.
std::unique_ptr<DataSet> FindRows(const QList<QVariantList> &rows)
{
    FieldDefs fields;
    for (const char *name : {"COL", "LBL", "CONTROL", "CONDITION", "PROPERTY", "WIDTH", "SHOWINFASTFIND"})
        fields.push_back({name, FieldType::String});
    std::vector<Record> records;
    for (const QVariantList &row : rows)
        records.push_back(Record(row.begin(), row.end()));
    auto data = std::make_unique<DataSet>();
    QString error;
    EXPECT_TRUE(data->Load(fields, records, error));
    return data;
}

}   // namespace

TEST(FindPanel, RowsGiveTheNamedControls)
{
    // The kind is matched without regard to case: "edit" here and "EDIT" elsewhere both give a
    // line edit. A DATEEDIT row with no condition gives a from/to pair, suffixed _B and _E. With
    // condition TIME it gives one box that shows the time and takes the property as its Tag.
    auto rows = FindRows({{"CODE", "编号", "edit", "", "", 100, 1},
                          {"DAY", "日期", "DATEEDIT", "", "", 100, 1},
                          {"ONE", "单日", "DATEEDIT", "TIME", "1", 100, 1},
                          {"KIND", "类别", "COMBOBOX", "A;B;;C", "FIX", 80, 1},
                          {"SHOP", "门店", "FKEDIT", "T_L_SHOP", "", 100, 1},
                          {"STOP", "停用", "CHECKBOX", "", "", 0, 1},
                          {"X", "未知", "MEMO", "", "", 100, 1}});
    Panel panel;
    BuildFindPanelFromRows(rows.get(), panel.box, true);
    EXPECT_EQ(panel.Find<QLabel>("lblCODE")->text(), "编号：");
    EXPECT_NE(panel.Find<QLineEdit>("edtCODE"), nullptr);
    EXPECT_EQ(panel.Find<QLabel>("lblDAY_B")->text(), "日期从：");
    EXPECT_EQ(panel.Find<QLabel>("lblDAY_E")->text(), "至：");
    EXPECT_EQ(panel.Find<QLabel>("lblDAY_E")->width(), 28);
    EXPECT_NE(panel.Find<NullableDateEdit>("edtDAY_B"), nullptr);
    EXPECT_EQ(panel.Find<NullableDateEdit>("edtDAY_E")->font().family(), "Tahoma");
    auto *one = panel.Find<NullableDateEdit>("edtONE");
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->WithTime());
    EXPECT_EQ(one->property("Tag").toInt(), 1);
    auto *kind = panel.Find<QComboBox>("edtKIND");
    // The condition "A;B;;C" splits on semicolons and keeps the empty piece, so there are four
    // items with index 2 empty; the first item starts selected, and property FIX makes the box not
    // editable.
    ASSERT_EQ(kind->count(), 4);
    EXPECT_EQ(kind->itemText(2), "");
    EXPECT_EQ(kind->currentText(), "A");
    EXPECT_FALSE(kind->isEditable());
    // For FKEDIT the condition names the module the button edit opens, and its text is read-only
    // so only the module's pick can fill it.
    EXPECT_EQ(panel.Find<ButtonEdit>("edtSHOP")->Module(), "T_L_SHOP");
    EXPECT_TRUE(panel.Find<ButtonEdit>("edtSHOP")->Text()->isReadOnly());
    auto *stop = panel.Find<FindCheckBox>("chkSTOP");
    EXPECT_EQ(stop->height(), 17);
    EXPECT_FALSE(stop->isTristate());
    // An unknown kind such as MEMO gets neither an editor nor a label.
    EXPECT_EQ(panel.Find("edtX"), nullptr);
    EXPECT_EQ(panel.Find("lblX"), nullptr);
}

// A narrow dictionary width leaves the date readable beside the box's two
// buttons; a wide one is kept.
TEST(FindPanel, ADateBoxIsNeverTooNarrowForItsDate)
{
    auto rows = FindRows({{"DAY", "日期", "DATEEDIT", "", "", 100, 1},
                          {"ONE", "单日", "DATEEDIT", "TIME", "1", 100, 1},
                          {"WIDE", "宽", "DATEEDIT", "", "1", 400, 1}});
    // A 2000-pixel panel keeps every control on one line, so only the date box's own width is
    // under test.
    Panel panel(0, 2000);
    BuildFindPanelFromRows(rows.get(), panel.box, true);
    // Showing the box gives the editors real geometry, and SetToday puts a date in each box so the
    // text has a width to measure.
    panel.box->show();
    for (const char *name : {"edtDAY_B", "edtDAY_E", "edtONE"}) {
        auto *box = panel.Find<NullableDateEdit>(name);
        box->SetToday();
        // The layout is activated at once so the inner line edit has its final size before it is
        // measured.
        box->layout()->activate();
        QLineEdit *text = box->Text();
        EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text())) << name;
    }
    EXPECT_EQ(panel.Find<NullableDateEdit>("edtWIDE")->width(), 400);
}

TEST(FindPanel, ACheckBoxWrapsOnlyWhenItDoesNotFitWithoutTheTrailingGap)
{
    // The first row is only there so the checkbox has something before it to wrap below.
    const auto rows = FindRows({{"CODE", "编号", "EDIT", "", "", 100, 1}, {"STOP", "停用", "CHECKBOX", "", "", 0, 1}});
    int exact = 0;
    {
        Panel wide(0, 2000);
        BuildFindPanelFromRows(rows.get(), wide.box, true);
        const QWidget *stop = wide.Find("chkSTOP");
        // This is the smallest panel width at which the button fits after the checkbox with no gap
        // after it. For example, a checkbox at x 300 that is 60 wide, with a 75-wide button, gives
        // 435. That width must keep the checkbox on the line; one pixel less must wrap it.
        exact = wide.Find("btnFind")->width() + stop->x() + stop->width();
    }
    for (const auto &[width, wraps] : {std::pair{exact, false}, std::pair{exact - 1, true}}) {
        Panel panel(0, width);
        BuildFindPanelFromRows(rows.get(), panel.box, true);
        // A checkbox counts as wrapped when it sits more than 10 pixels below the code edit.
        EXPECT_EQ(panel.Find("chkSTOP")->y() > panel.Find("edtCODE")->y() + 10, wraps) << width;
    }
}

TEST(FindPanel, ADetailPanelSuffixesEveryNameAndMovesItsOwnButton)
{
    auto rows = FindRows({{"CODE", "编号", "EDIT", "", "", 100, 1}, {"DAY", "日期", "DATEEDIT", "", "", 100, 1}});
    Panel panel(1, 900);
    BuildFindPanelFromRows(rows.get(), panel.box, true);
    // The D suffix goes after the date pair's _B/_E suffixes, giving names such as edtDAY_BD.
    EXPECT_NE(panel.Find("edtCODED"), nullptr);
    EXPECT_NE(panel.Find("edtDAY_BD"), nullptr);
    EXPECT_NE(panel.Find("lblDAY_ED"), nullptr);
    const QWidget *last = panel.Find("edtDAY_ED");
    // The detail button is placed 10 pixels to the right of the last control.
    EXPECT_EQ(panel.Find("btnFindD")->x(), last->x() + last->width() + 10);
}

TEST(FindPanel, QuickFindUsesOnlyItsRowsAndListsTakeThePageWidth)
{
    // The row's quick-find flag is 0, so a build with the third argument true leaves it out. The
    // panel then has no controls, is hidden and keeps a fixed height.
    auto rows = FindRows({{"CODE", "编号", "EDIT", "", "", 100, 0}});
    Panel quick;
    quick.box->setVisible(true);
    BuildFindPanelFromRows(rows.get(), quick.box, true);
    EXPECT_EQ(quick.Find("edtCODE"), nullptr);
    EXPECT_FALSE(quick.box->isVisibleTo(&quick.parent));
    EXPECT_EQ(quick.box->height(), 45);

    // The list build (third argument false) takes the parent's width from this global, as the
    // check below shows.
    AppInfo.Insert("PgcWidth", 1000);
    Panel list;
    BuildFindPanelFromRows(rows.get(), list.box, false);
    EXPECT_EQ(list.parent.width(), 1000);
    EXPECT_TRUE(list.box->isVisibleTo(&list.parent));

    Panel none;
    // With no rows the box shrinks to a fixed height, and the parent keeps the 500 width Panel
    // gave it.
    auto empty = FindRows({});
    BuildFindPanelFromRows(empty.get(), none.box, false);
    EXPECT_EQ(none.box->height(), 15);
    EXPECT_EQ(none.parent.width(), 500);
}
