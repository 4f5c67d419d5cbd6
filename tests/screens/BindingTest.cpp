// Binding by control name, required colours, keyed lists, the tree helpers
// and the pickers, offscreen.
#include "screens/Binding.h"
#include "ScreensDatabaseTest.h"
#include "platform/ui/BaseForm.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/TreeList.h"
#include "support/FormDriver.h"

#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The rows are loaded into an in-memory data set; a load failure is reported with its error, and
// the data set is still returned.
std::unique_ptr<DataSet> Loaded(const FieldDefs &fields, std::vector<Record> rows)
{
    auto data = std::make_unique<DataSet>();
    QString error;
    EXPECT_TRUE(data->Load(fields, std::move(rows), error)) << error.toStdString();
    return data;
}

template <typename Editor>
Editor *Named(QWidget *form, const QString &name, DataFieldRule rule = DataFieldRule::FromName)
{
    auto *editor = new Editor(form);
    editor->SetFieldRule(rule);
    editor->setObjectName(name);
    return editor;
}

}   // namespace

TEST(Binding, TagTenIsLeftAloneAndEachEditorKeepsItsFieldRule)
{
    auto data = Loaded({{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"OTHER", FieldType::String}},
                       {{"001", "甲", "x"}});
    DataSet other;
    QWidget form;
    // KeepGiven with no field given still gets CODE from its name.
    auto *code = Named<DbLineEdit>(&form, "edtCODE", DataFieldRule::KeepGiven);
    auto *name = Named<DbLineEdit>(&form, "edtNAME");
    name->SetDataField("OTHER");
    // A second edtNAME with KeepGiven keeps OTHER, whereas the FromName editor above has its OTHER
    // replaced by NAME.
    auto *kept = Named<DbLineEdit>(&form, "edtNAME", DataFieldRule::KeepGiven);
    kept->SetDataField("OTHER");
    auto *tagged = Named<DbCheckBox>(&form, "chkNAME");
    // Tag 10 leaves the check box bound to its own data source and field.
    tagged->setProperty("Tag", 10);
    tagged->SetDataSource(&other);
    tagged->SetDataField("X");

    BindFormControls(&form, data.get());
    BindFieldsByName(&form);
    EXPECT_EQ(code->DataField(), "CODE");
    EXPECT_EQ(name->DataField(), "NAME");
    EXPECT_EQ(kept->DataField(), "OTHER");
    EXPECT_EQ(tagged->DataSource(), &other);
    EXPECT_EQ(tagged->DataField(), "X");
    EXPECT_EQ(code->text(), "001");
    EXPECT_EQ(name->text(), "甲");

    // Typing edits the current record; the form posts.
    QTest::keyClicks(name, "Z");
    // A typed key puts the data set into edit and is appended to the current value.
    EXPECT_TRUE(data->IsEditing());
    EXPECT_EQ(data->FieldByName("NAME").AsString(), "甲Z");
    SetControlsReadOnly(&form, true);
    EXPECT_TRUE(code->isReadOnly());
}

TEST(Binding, RequiredControlsTakeTheColourWithRedInTheLowestByte)
{
    // CODE is required and NAME is not, so only CODE's controls are coloured.
    auto dict = Loaded({{"COL", FieldType::String}, {"ISNOTNULL", FieldType::Integer}}, {{"CODE", 1}, {"NAME", 0}});
    struct Case {
        QString enabled, colour;
        QColor expected;
    };
    // The colour number keeps red in its lowest byte: 255 gives red and 16711680 gives blue; an
    // empty colour or a disabled option leaves the palette as it was.
    const QList<Case> cases{{"1", "255", QColor(255, 0, 0)},
                            {"1", "16711680", QColor(0, 0, 255)},
                            {"1", "", QColor()},
                            {"0", "255", QColor()}};
    for (const Case &c : cases) {
        AccOpt.Insert("ColorIsNotNull", c.enabled);
        AccOpt.Insert("NotNullColor", c.colour);
        QWidget form;
        auto *code = Named<DbLineEdit>(&form, "edtCODE");
        auto *label = new QLabel(&form);
        label->setObjectName("lblCODE");
        auto *name = Named<DbLineEdit>(&form, "edtNAME");
        // The unmarked colours are taken before marking, as the expected values for the cases that
        // change nothing.
        const QColor plain = name->palette().color(QPalette::Base);
        const QColor labelPlain = label->palette().color(QPalette::Window);
        MarkRequiredControls(&form, dict.get());
        const QColor want = c.expected.isValid() ? c.expected : plain;
        EXPECT_EQ(code->palette().color(QPalette::Base), want) << c.colour.toStdString();
        // The label named lblCODE is coloured with its edit, in its Window role rather than Base.
        EXPECT_EQ(label->palette().color(QPalette::Window), c.expected.isValid() ? c.expected : labelPlain);
        EXPECT_EQ(name->palette().color(QPalette::Base), plain);
    }
}

TEST(Binding, SubtreeIdsAndTicksFollowTheTree)
{
    // A with children B and C, C with child D; E stands alone; F names an unknown parent.
    auto data = Loaded({{"ID", FieldType::String},
                        {"PID", FieldType::String},
                        {"SEL", FieldType::Integer},
                        {"NAME", FieldType::String}},
                       {{"A", "-1", 0, "a"},
                        {"E", "", 0, "e"},
                        {"B", "A", 0, "b"},
                        {"C", "A", 0, "c"},
                        {"D", "C", 0, "d"},
                        {"F", "Z", 0, "f"},
                        {"G", QVariant(), 0, "g"}});
    TreeList tree;
    tree.SetDataSet(data.get(), {{"NAME", "名称"}, {"SEL", "选择"}});
    tree.expandAll();
    QStringList order;
    // PreOrderRows gives each node before its children, and every root whatever its PID: '-1',
    // empty, an unknown ID or null.
    for (int row : tree.PreOrderRows())
        order << data->ValueAt(row, 0).toString();
    EXPECT_EQ(order, (QStringList{"A", "B", "C", "D", "E", "F", "G"}));

    data->SetRecNo(1);
    // SetRecNo counts from 1 and the tree's focused row from 0.
    EXPECT_EQ(tree.FocusedRow(), 0);
    // The subtree of A holds A itself and every descendant, quoted and comma-separated; for the
    // leaf D only D.
    EXPECT_EQ(GetSubtreeIds(&tree), "'A','B','C','D'");
    tree.FocusRow(4);
    EXPECT_EQ(data->RecNo(), 5);
    EXPECT_EQ(GetSubtreeIds(&tree), "'D'");

    tree.FocusRow(3);   // C
    data->Edit();
    data->FieldByName("SEL").SetValue(1);
    // Ticking C and propagating ticks D below it but neither A nor B, and focus stays on C.
    EXPECT_TRUE(PropagateTreeSel(&tree));
    EXPECT_EQ(tree.FocusedRow(), 3);
    QStringList ticked;
    for (int row = 0; row < data->RecordCount(); ++row)
        if (data->ValueAt(row, 2).toInt() == 1)
            ticked << data->ValueAt(row, 0).toString();
    EXPECT_EQ(ticked, (QStringList{"C", "D"}));
    // Unlike the subtree IDs, the selected IDs end with a comma, and with nothing ticked the
    // result is empty.
    EXPECT_EQ(GetSelectedIds(data.get()), "'C','D',");
    SetAllSel(data.get(), 0);
    EXPECT_EQ(GetSelectedIds(data.get()), "");
}

TEST(Binding, KeyedListsGiveTheKeyOfTheSelectedItem)
{
    KeyedComboBox box;
    EXPECT_EQ(GetComboKey(&box), "");
    EXPECT_EQ(GetComboKeyUnchecked(&box), "");
    box.AddKeyed("甲", "ABC-1");
    box.AddKeyed("乙", "ABC-2");
    // The key lookup ignores case, while the returned key keeps its stored case; an unknown key
    // leaves the current item selected.
    SelectComboByKey(&box, "abc-2");
    EXPECT_EQ(GetComboKey(&box), "ABC-2");
    SelectComboByKey(&box, "none");
    EXPECT_EQ(box.currentText(), "乙");
}

using PickerTest = ScreensDatabaseTest;

TEST_F(PickerTest, KeyedListsFromTheDatabase)
{
    KeyedComboBox box;
    // The true flag adds a leading blank item with an empty key, so the shop's row is at index 1.
    FillComboKeys("select ID, NAME from T_L_SHOP", "ID", "NAME", true, &box);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(GetComboKey(&box), "");
    EXPECT_EQ(box.itemText(1), "总店");
    // FillComboKeysAlt replaces the items with no blank item and leaves nothing selected.
    FillComboKeysAlt("select ID, NAME from T_L_SHOP", "ID", "NAME", &box);
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(box.currentIndex(), -1);
    // A query that fails leaves the box as it was, still with one item.
    FillComboKeys("select nothing from T_NONE", "ID", "NAME", true, &box);
    EXPECT_EQ(box.count(), 1);
}

TEST_F(PickerTest, ACancelledPickChangesNothingAndAClearedOneEmptiesTheBox)
{
    ButtonEdit box;
    box.SetModule("T_L_SHOP");
    box.SetPicked("-1", "总店");
    Param.Insert("AddSQL", "select * from T_L_EMPLOY");
    // The picker empties an earlier AddSQL and passes HideClear for this one
    // call: the list dialog puts it back when it closes.
    ModalAnswer cancel([](QWidget *w) {
        EXPECT_EQ(Param.GetString("AddSQL"), "");
        EXPECT_EQ(Param.GetInteger("HideClear"), 1);
        // Modal result 2 closes the picker without a pick; HideClear is then back to 0 and the box
        // keeps its ID and text.
        static_cast<TfrmBaseFormStyle *>(w)->SetModalResult(2);
    });
    PickForButtonEdit(&box, true);
    EXPECT_TRUE(cancel.answered());
    EXPECT_EQ(Param.GetInteger("HideClear"), 0);
    EXPECT_EQ(Param.GetString("SelID"), "-1");
    EXPECT_EQ(box.text(), "总店");

    // With bClear set, a result of 1 empties both the picked ID and the text.
    Param.Insert("bClear", true);
    ModalAnswer clear([](QWidget *w) { static_cast<TfrmBaseFormStyle *>(w)->SetModalResult(1); });
    PickForButtonEdit(&box, false);
    EXPECT_TRUE(clear.answered());
    EXPECT_EQ(box.PickedId(), "");
    EXPECT_EQ(box.text(), "");

    Param.Insert("bClear", false);
    Param.Insert("SelID", "S9");
    Param.Insert("SelName", "新店");
    // The ID comes from SelID as set when the dialog closes, and the text from SelName.
    ModalAnswer pick([](QWidget *w) {
        Param.Insert("SelID", "S9");
        static_cast<TfrmBaseFormStyle *>(w)->SetModalResult(1);
    });
    PickForButtonEdit(&box, false);
    EXPECT_EQ(box.PickedId(), "S9");
    EXPECT_EQ(box.text(), "新店");

    // A box named after its module passes its own query.
    ButtonEdit named;
    // With the module's name after its edt prefix, the box passes its extra query as AddSQL and
    // the module as SelModName.
    named.setObjectName("edtT_L_SHOP");
    named.SetExtraSql("select ID, NAME from T_L_SHOP where ID='-1'");
    ModalAnswer own([](QWidget *w) {
        EXPECT_EQ(Param.GetString("AddSQL"), "select ID, NAME from T_L_SHOP where ID='-1'");
        EXPECT_EQ(Param.GetString("SelModName"), "T_L_SHOP");
        Param.Insert("SelID", "S7");
        static_cast<TfrmBaseFormStyle *>(w)->SetModalResult(1);
    });
    PickForFieldEdit(&named);
    EXPECT_TRUE(own.answered());
    EXPECT_EQ(named.PickedId(), "S7");

    // A module the dictionary does not know opens nothing.
    box.SetModule("T_NONE");
    PickForButtonEdit(&box, false);
    // Nothing opens for the unknown module, so the box keeps S9.
    EXPECT_EQ(box.PickedId(), "S9");
}
