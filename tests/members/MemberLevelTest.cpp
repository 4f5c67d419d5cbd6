// The member level form offscreen on the shipped database: the boxes and
// tabs, "添加" on both tabs with its checks, removing overrides, and the
// level row and both lists saved together or not at all.
#include "screens/ScreensDatabaseTest.h"

#include "core/data/DBPkg.h"
#include "core/shell/Forms.h"
#include "members/MemberLevel.h"
#include "members/forms/F_T_L_CLENTLEVEL.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumericEdit.h"
#include "screens/RecordChecks.h"
#include "support/Shots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>

namespace {

// Adds a second shop S2, a goods type GT1 and a level L1 with overrides for shops -1 and S2 and
// for GT1.
class MemberLevelTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('S2', '002', N'二店') "
            "insert into T_L_GOODSTYPE(ID, CODE, NAME) values('GT1', '01', N'饮料') "
            "insert into T_L_CLIENTLEVEL(ID, CODE, NAME, ENDTYPE) values('L1', '01', N'金卡', N'月') "
            "insert into T_L_CLIENTLEVEL_DETAIL(T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, DISCRATE, JFCOST, JFGET) "
            "values('L1', '-1', 0.9, 10, 1), ('L1', 'S2', 0.8, 5, 1) "
            "insert into T_L_CLIENTLEVEL_GOODSTYPE(T_L_CLIENTLEVEL_ID, T_L_GOODSTYPE_ID, DISCRATE) values('L1', 'GT1', "
            "0.7)");
    }

    // Opens the level (empty: a new one) and runs the steps in the form.
    static void Open(const QString &id, const std::function<void(TfrmF_T_L_CLENTLEVEL *)> &steps)
    {
        // ModName and SelID choose the record. An empty SelID opens a new level.
        Param.Insert("ModName", "T_L_CLIENTLEVEL");
        Param.Insert("SelID", id);
        ModalAnswer form([&](QWidget *w) {
            steps(static_cast<TfrmF_T_L_CLENTLEVEL *>(w));
            if (w->isVisible())
                w->close();
        });
        ShowFormModal("TfrmF_T_L_CLENTLEVEL");
        EXPECT_TRUE(form.answered());
    }

    static QStringList Boxes(QWidget *form, const QString &button)
    {
        // Every box shown is answered with Ok, and their texts are returned in order.
        return ClickAnsweringAll(form, button, {QMessageBox::Ok});
    }

    // Each row becomes its values joined by ':', and the rows are joined by spaces, as
    // "-1:0.9:10:1 S2:0.8:5:1".
    static QString Joined(const QString &sql)
    {
        QStringList rows;
        for (const QVariantList &row : MainConn->Direct().query(sql).rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << value.toString();
            rows << values.join(':');
        }
        return rows.join(' ');
    }

    // The level's stored overrides: "shop:rate:cost:get ...|type:rate ...".
    static QString Overrides(const QString &level)
    {
        // Shop rows are ordered by shop id, so the expected strings stay stable.
        return Joined(
                   "select T_L_SHOP_ID, DISCRATE, JFCOST, JFGET from T_L_CLIENTLEVEL_DETAIL where T_L_CLIENTLEVEL_ID='"
                   + level + "' order by T_L_SHOP_ID")
               + "|"
               + Joined("select T_L_GOODSTYPE_ID, DISCRATE from T_L_CLIENTLEVEL_GOODSTYPE where T_L_CLIENTLEVEL_ID='"
                        + level + "'");
    }
};

TEST(MemberLevelRules, OverridesChecksRoundingAndEndBoxes)
{
    // With both flags set, each list is deleted and reinserted under the level id. The quote in
    // L'1 is doubled in every statement.
    EXPECT_EQ(
        LevelOverridesBatch("L'1", {true, true}, {{"S1", 0.85, 3, 1}}, {{"G1", 0.5}}),
        "delete from T_L_CLIENTLEVEL_DETAIL where T_L_CLIENTLEVEL_ID='L''1' insert into "
        "T_L_CLIENTLEVEL_DETAIL(T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, DISCRATE, JFCOST, JFGET) values('L''1','S1',0.85,3,1) "
        "delete from T_L_CLIENTLEVEL_GOODSTYPE where T_L_CLIENTLEVEL_ID='L''1' insert into "
        "T_L_CLIENTLEVEL_GOODSTYPE(T_L_CLIENTLEVEL_ID, T_L_GOODSTYPE_ID, DISCRATE ) values('L''1','G1',0.5)");
    // With both flags cleared, the batch is empty and nothing is written, whatever the lists hold.
    EXPECT_EQ(LevelOverridesBatch("L1", {false, false}, {{"S1", 1, 0, 0}}, {}), "");
    // Refusals come as no pick, a zero rate, or an id already listed. "s1" matches the listed "S1"
    // regardless of case.
    EXPECT_EQ(CheckOverride("", 1, {}), OverrideRefusal::NoPick);
    EXPECT_EQ(CheckOverride("S1", 0, {}), OverrideRefusal::BadRate);
    EXPECT_EQ(CheckOverride("s1", 0.9, {"S1"}), OverrideRefusal::Listed);
    EXPECT_EQ(CheckOverride("S2", 0.9, {"S1"}), OverrideRefusal::None);
    // RoundUpWhole rounds up to a whole number: 2.1 becomes 3, while 2 and 0 stay as they are.
    EXPECT_EQ(RoundUpWhole(2.1), 3);
    EXPECT_EQ(RoundUpWhole(2), 2);
    EXPECT_EQ(RoundUpWhole(0), 0);
    // Only a unit such as 月 enables the quantity box, and only 指定时间 the date box. An empty type or
    // 永久 enables neither.
    const QList<std::tuple<QString, bool, bool>> ends{
        {"", false, false}, {"永久", false, false}, {"月", true, false}, {"指定时间", false, true}};
    for (const auto &[type, quantity, date] : ends) {
        EXPECT_EQ(EndBoxesFor(type).quantity, quantity) << type.toStdString();
        EXPECT_EQ(EndBoxesFor(type).date, date) << type.toStdString();
    }
}

TEST_F(MemberLevelTest, ANewLevelsOverridesAreCheckedAndSavedUnderItsId)
{
    Open("", [&](TfrmF_T_L_CLENTLEVEL *form) {
        auto *tabs = Find<QTabWidget>(form, "pgcMain");
        // A new level shows both override tabs.
        EXPECT_TRUE(tabs->isTabVisible(1) && tabs->isTabVisible(2));
        EXPECT_EQ(Find<QCheckBox>(form, "chkNOTCHARGE")->text(), "不允许充值");
        auto *endType = Find<QComboBox>(form, "cbxENDTYPE");
        endType->setCurrentText("指定时间");
        EXPECT_TRUE(Find<QWidget>(form, "edtENDDATE")->isEnabled());
        EXPECT_FALSE(Find<QWidget>(form, "edtENDQTY")->isEnabled());
        endType->setCurrentText("年");
        EXPECT_TRUE(Find<QWidget>(form, "edtENDQTY")->isEnabled());
        Type(form, "edtCODE", "09");
        Type(form, "edtNAME", "银卡");

        tabs->setCurrentIndex(1);
        // The checks run in order: a missing shop, then a bad rate, then a shop already in the
        // list.
        EXPECT_EQ(Boxes(form, "btnAdd"), QStringList{"请选择门店！"});
        Find<ButtonEdit>(form, "edtT_L_SHOP")->SetPicked("S2", "二店");
        SetText(form, "edtDISCRATES", "0");
        EXPECT_EQ(Boxes(form, "btnAdd"), QStringList{"请输入正确的折扣率！"});
        SetText(form, "edtDISCRATES", "0.9");
        // JFCOST 2.1 is stored as 3 (see the expected overrides), being rounded up.
        SetText(form, "edtJFCOSTS", "2.1");
        SetText(form, "edtJFGETS", "1");
        Click(form, "btnAdd");
        // Adding S2 a second time is refused.
        EXPECT_EQ(Boxes(form, "btnAdd"), QStringList{"请门店已存在！"});
        Shot(form, "memberlevel-shops.png");

        tabs->setCurrentIndex(2);
        EXPECT_EQ(Boxes(form, "btnAdd_G"), QStringList{"请选择商品类别！"});
        Find<ButtonEdit>(form, "edtT_L_GOODSTYPE")->SetPicked("GT1", "饮料");
        SetText(form, "edtDISCRATES_G", "0.5");
        Click(form, "btnAdd_G");
        EXPECT_EQ(Boxes(form, "btnAdd_G"), QStringList{"请商品类别已存在！"});
        EXPECT_EQ(Boxes(form, "btnOK"), QStringList{"恭喜，数据保存成功"});
    });
    // The new level's id is found by its code 09. Its overrides are stored under it, while L1's
    // stay untouched.
    const QString id = Scalar("select ID from T_L_CLIENTLEVEL where CODE='09'");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(Overrides(id), "S2:0.9:3:1|GT1:0.5");
    EXPECT_EQ(Overrides("L1"), "-1:0.9:10:1 S2:0.8:5:1|GT1:0.7");
}

// The level's own number fields refuse aloud, as they are typed, what their
// columns cannot hold and go back; a level of one year with 消费折扣 0.88 saves.
TEST_F(MemberLevelTest, ItsNumberFieldsRefuseWhatTheirColumnsCannotHoldAndAYearlyLevelSaves)
{
    // Counts are whole numbers from 0 to kMostCount, and rates follow the rate rule; the refusal
    // texts are built from these rules.
    const NumberRule count = NumberRule::Whole(0, WholeNumberEdit::kMostCount);
    const NumberRule rate = NumberRule::Rate();
    Open("", [&](TfrmF_T_L_CLENTLEVEL *form) {
        // Chosen as the operator does, so the record takes it.
        auto *endType = Find<QComboBox>(form, "cbxENDTYPE");
        endType->setCurrentText("年");
        // setCurrentText alone does not emit activated, which Qt sends only for a user's choice,
        // so the signal is raised by hand.
        emit endType->activated(endType->currentIndex());
        ASSERT_TRUE(Find<QWidget>(form, "edtENDQTY")->isEnabled());
        Type(form, "edtCODE", "10");
        Type(form, "edtNAME", "年卡");
        const struct {
            const char *box;
            const char *keys;
            NumberRefusal why;
            NumberRule rule;
            const char *left;
        } refused[] = {
            {"edtENDQTY", "5.5", NumberRefusal::DecimalPoint, count, "5"},
            {"edtENDQTY", "-3", NumberRefusal::Negative, count, "5"},
            {"edtENDQTY", "abc", NumberRefusal::NotADigit, count, ""},
            {"edtJFGET", "5.5", NumberRefusal::DecimalPoint, count, "5"},
            {"edtJFGET", "-3", NumberRefusal::Negative, count, "5"},
            {"edtJFGET", "1e3", NumberRefusal::NotADigit, count, "1"},
            {"edtDISCRATE", "-3", NumberRefusal::Negative, rate, ""},
            {"edtDISCRATE", "1000", NumberRefusal::OutOfRange, rate, ""},
        };
        for (const auto &c : refused) {
            SCOPED_TRACE(std::string(c.box) + " " + c.keys);
            // Each refused entry gives exactly one warning with the rule's text, and left is what
            // the box holds afterwards.
            const QStringList warnings = WarningsWhile([&] { KeyIn(form, c.box, c.keys); });
            EXPECT_EQ(warnings, QStringList{NumberRefusalText(c.why, c.rule)});
            EXPECT_EQ(Find<QLineEdit>(form, c.box)->text(), c.left);
        }
        KeyIn(form, "edtENDQTY", "1");
        KeyIn(form, "edtJFGET", "2");
        KeyIn(form, "edtDISCRATE", "0.88");
        EXPECT_EQ(Boxes(form, "btnOK"), QStringList{"恭喜，数据保存成功"});
    });
    // The level row stores the typed values: 年, 1, 0.88 and 2.
    EXPECT_EQ(Joined("select ENDTYPE, ENDQTY, DISCRATE, JFGET from T_L_CLIENTLEVEL where CODE='10'"), "年:1:0.88:2");
}

TEST_F(MemberLevelTest, RemovingEveryRowDeletesTheLevelsOverrides)
{
    Open("L1", [&](TfrmF_T_L_CLENTLEVEL *form) {
        EXPECT_EQ(form->pSet->GetDS()->RecordCount(), 2);
        EXPECT_EQ(Find<GridView>(form, "grdData")->DisplayText(1, 0), "二店");
        for (auto [list, grid, tab] :
             {std::tuple{form->pSet, "grdData", 1}, {form->pSetGoodsType, "grdGoodsType", 2}}) {
            Find<QTabWidget>(form, "pgcMain")->setCurrentIndex(tab);
            QTableView *table = Find<GridView>(form, grid)->Table();
            while (list->GetDS()->RecordCount() > 0) {
                // The last column holds each row's remove action. Clicking it on row 0 until the
                // list is empty removes every override.
                const int ope = table->model()->columnCount() - 1;
                emit table->clicked(table->model()->index(0, ope));
            }
        }
        EXPECT_EQ(Boxes(form, "btnOK"), QStringList{"恭喜，数据保存成功"});
    });
    // "|" means both lists are empty, so the save deleted all of L1's overrides.
    EXPECT_EQ(Overrides("L1"), "|");
}

TEST_F(MemberLevelTest, ARefusedOrFailedSaveWritesNoOverridesAndKeepsTheLevel)
{
    Open("", [&](TfrmF_T_L_CLENTLEVEL *form) {
        Type(form, "edtCODE", "01");   // the code of L1
        Type(form, "edtNAME", "重复");
        Find<ButtonEdit>(form, "edtT_L_SHOP")->SetPicked("S2", "二店");
        SetText(form, "edtDISCRATES", "0.5");
        Click(form, "btnAdd");
        // The duplicate code refuses the save, so the form stays open, and L1's two shop rows are
        // the only ones stored.
        Boxes(form, "btnOK");
        EXPECT_TRUE(form->isVisible());
    });
    EXPECT_EQ(Count("select count(*) from T_L_CLIENTLEVEL_DETAIL"), 2);

    // The trigger aborts every shop-override insert, so saving L1 fails. The name change and the
    // deletion of the old overrides must both be undone.
    MainConn->Direct().executeNative("CREATE TRIGGER FAIL_DETAIL BEFORE INSERT ON T_L_CLIENTLEVEL_DETAIL "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Open("L1", [&](TfrmF_T_L_CLENTLEVEL *form) {
        Type(form, "edtNAME", "白金卡");
        EXPECT_EQ(Boxes(form, "btnOK"), QStringList{"数据保存失败，请联系管理员"});
        EXPECT_TRUE(form->isVisible());
    });
    EXPECT_EQ(Scalar("select NAME from T_L_CLIENTLEVEL where ID='L1'"), "金卡");
    EXPECT_EQ(Overrides("L1"), "-1:0.9:10:1 S2:0.8:5:1|GT1:0.7");
}

TEST_F(MemberLevelTest, ALevelAMemberHoldsIsNotDeleted)
{
    Run("insert into T_L_CLIENTLEVEL(ID, CODE, NAME) values('L2', '02', N'空卡') "
        "insert into T_L_CLIENT(ID, CODE, NAME, T_L_CLIENTLEVEL_ID) values('M1', 'C1', N'甲', 'L1')");
    // L1 is held by M1 and cannot be deleted; the unused L2 can.
    EXPECT_FALSE(CanDeleteRecord("T_L_CLIENTLEVEL", "L1"));
    EXPECT_TRUE(CanDeleteRecord("T_L_CLIENTLEVEL", "L2"));
}

}   // namespace
