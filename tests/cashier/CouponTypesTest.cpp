// Coupon types: the editor's checks and statements, what the database
// keeps of them, and the editor and the coupon list offscreen.
#include "cashier/CouponTypes.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/BaseForm.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumericEdit.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>

namespace {

// A set that passes every check: its least spend of 10 yuan equals its amount of 10. Each case
// below changes only a few fields of it.
CouponTypeValues TenYuan()
{
    CouponTypeValues v;
    v.name = QStringLiteral("十元券");
    v.amount = 10;
    v.quantity = 100;
    v.amountLimit = Currency::Yuan * 10;
    v.validity = CouponValidity::Permanent;
    v.message = CouponTypeText::DefaultMessage;
    return v;
}

TEST(CouponTypeChecks, RefuseInTheEditorsOrder)
{
    struct Case {
        const char *name;
        std::function<void(CouponTypeValues &)> change;
        QString text, focus;
    };
    // Several cases break two fields at once, so the expected text proves which check comes first.
    // A blank name with amount 0 gives the name refusal, and no quantity with no validity gives
    // the quantity refusal.
    const QList<Case> cases{
        {"blank name",
         [](auto &v) {
             v.name = QStringLiteral("  ");
             v.amount = 0;
         },
         "请输入电子券名称！", "edtNAME"},
        {"no amount",
         [](auto &v) {
             v.amount = 0;
             v.quantity = 0;
         },
         "请输入电子券金额！", "edtAMT"},
        {"no quantity",
         [](auto &v) {
             v.quantity = 0;
             v.validity = CouponValidity::None;
         },
         "请输入预发数量！", "edtQTY"},
        {"no validity", [](auto &v) { v.validity = CouponValidity::None; }, "请选择到期日期！", "rdb1"},
        {"range without start",
         [](auto &v) {
             v.validity = CouponValidity::DateRange;
             v.end = QDate(2027, 1, 1);
         },
         "请输入开始日期！", "edtBEGINDATE"},
        {"range without end",
         [](auto &v) {
             v.validity = CouponValidity::DateRange;
             v.begin = QDate(2027, 1, 1);
         },
         "请输入结束日期！", "edtENDDATE"},
        {"no days", [](auto &v) { v.validity = CouponValidity::DaysFromIssue; }, "下发日期天数控制必须大于0！",
         "edtINCDAY"},
        {"least spend 0 for 10",
         [](auto &v) {
             v.amountLimit = Currency();
             v.message.clear();
         },
         "最低消费额必须大于券金额！", "edtAMTLIMIT"},
        {"least spend a fen short of 10", [](auto &v) { v.amountLimit = Currency::FromFen(999); },
         "最低消费额必须大于券金额！", "edtAMTLIMIT"},
        {"blank text", [](auto &v) { v.message = QStringLiteral(" \n"); }, "请输入发送内容！", "mmoMSG"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CouponTypeValues values = TenYuan();
        c.change(values);
        const auto refusal = CheckCouponType(values);
        // An ASSERT here ends the whole test, skipping the remaining cases, because refusal is
        // dereferenced next.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->text, c.text);
        EXPECT_EQ(refusal->focus, c.focus);
    }
    EXPECT_FALSE(CheckCouponType(TenYuan()).has_value()) << "a least spend equal to the amount passes";
}

class CouponTypesTest : public ShopDatabaseTest {
protected:
    // Runs the statement directly, so a refusal by the database surfaces here instead of through
    // doSQL's error text.
    void Exec(const QString &sql) { MainConn->Direct().execute(sql); }
    // Each coupon is sent, and only the first is marked used. For example, Send("T1", 3) makes
    // T1-0 (used), T1-1 and T1-2, which the view counts as 3 sent, 1 used.
    void Send(const char *type, int count)
    {
        for (int i = 0; i < count; ++i)
            Exec(QStringLiteral(
                     "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, ISUSED) values('%1', '%1-%2', 1, %3)")
                     .arg(QLatin1String(type))
                     .arg(i)
                     .arg(i == 0 ? 1 : 0));
    }
    // Opens the editor modally on the type, runs the steps on it and gives
    // its ModalResult.
    static int RunEditor(const QString &selId, const std::function<void(QWidget *)> &steps)
    {
        // An empty SelID opens the editor on a new type; a filled one edits that type.
        Param.Insert(QStringLiteral("SelID"), selId);
        // steps is captured by reference, which holds because ShowFormModal blocks until the
        // editor has closed; whatever steps leaves open is cancelled.
        ModalAnswer editor([&steps](QWidget *form) {
            steps(form);
            if (form->isVisible())
                Click(form, QStringLiteral("btnCancel"));
        });
        ShowFormModal(QStringLiteral("TfrmF_T_L_COUPON_TYPE"));
        EXPECT_TRUE(editor.answered());
        return Param.GetInteger(QStringLiteral("ModalResult"));
    }
    static std::unique_ptr<QDialog> Open(const char *className)
    {
        // The form is created by class name, shown without blocking, and owned by the caller.
        std::unique_ptr<QDialog> form(FindFormClass(QLatin1String(className)).create(nullptr));
        form->show();
        return form;
    }
};

TEST_F(CouponTypesTest, StatementsStoreWhatTheEditorShowsAndTheDatabaseKeepsItsBounds)
{
    // The quotes in the name, the message and the creating user check that the statements keep
    // them as text.
    CouponTypeValues values = TenYuan();
    values.name = QStringLiteral("O'Neil 券");
    values.message = QStringLiteral("券号{券号}，{有效期}。'");
    values.validity = CouponValidity::DateRange;
    values.begin = QDate(2027, 1, 1);
    values.end = QDate(2027, 3, 31);
    // With a date range INCDAY is stored as 0, not 9, as the view row below shows.
    values.days = 9;   // kept only for the days kind
    // 1250 fen is 12.5 yuan, which the column reads back as "12.5".
    values.amountLimit = Currency::FromFen(1250);
    Exec(CouponTypeInsertSql(values, QStringLiteral("u'1")));
    const QString id = Scalar(QStringLiteral("select ID from T_L_COUPON_TYPE"));
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("select AMTLIMIT from T_L_COUPON_TYPE")), QStringLiteral("12.5"));
    EXPECT_EQ(Column(QStringLiteral("select NAME+'|'+MSG+'|'+TIMELIMIT+'|'+cast(INCDAY as varchar)+'|'+CREATEUSER "
                                    "from VIW_T_L_COUPON_TYPE")),
              QStringList{QStringLiteral("O'Neil 券|券号{券号}，{有效期}。'|2027-01-01至2027-03-31|0|u'1")});

    // Switching to permanent clears BEGINDATE; the view shows it as 'null' through isnull.
    values.validity = CouponValidity::Permanent;
    Exec(CouponTypeUpdateSql(values, id));
    EXPECT_EQ(Column(QStringLiteral("select TIMELIMIT+'|'+isnull(BEGINDATE,'null')+'|'+cast(INCDAY as varchar) "
                                    "from VIW_T_L_COUPON_TYPE")),
              QStringList{QStringLiteral("永久有效|null|0")});
    values.validity = CouponValidity::DaysFromIssue;
    values.days = 7;
    Exec(CouponTypeUpdateSql(values, id));
    EXPECT_EQ(Scalar(QStringLiteral("select TIMELIMIT from VIW_T_L_COUPON_TYPE")),
              QStringLiteral("从下发之日起7天内有效"));

    // While creating, any existing type with the name gives "1"; while editing, the type's own ID
    // is excluded, so nothing is found.
    EXPECT_EQ(Scalar(CouponTypeNameQuery(values.name, QString())), QStringLiteral("1"));
    EXPECT_TRUE(Scalar(CouponTypeNameQuery(values.name, id)).isEmpty()) << "its own name while editing";

    QString error;
    // The database refuses all four statements: a repeated name, a least spend of 5 below the
    // amount of 10, a TIMELIMIT value it does not accept, and an INCDAY of 0.
    for (const QString &refused : {CouponTypeInsertSql(values, QStringLiteral("u")),   // the name again
                                   QStringLiteral("update T_L_COUPON_TYPE set AMTLIMIT=5"),
                                   QStringLiteral("update T_L_COUPON_TYPE set TIMELIMIT=4"),
                                   QStringLiteral("update T_L_COUPON_TYPE set INCDAY=0")}) {
        SCOPED_TRACE(refused.toStdString());
        EXPECT_FALSE(WorkDB->doSQL(refused, error));
    }
    // A fixed ID and a quantity of 3 give Send and the limit checks below known values.
    Exec(QStringLiteral("update T_L_COUPON_TYPE set ID='T1', QTY=3"));
    Send("T1", 3);
    EXPECT_EQ(Scalar(QStringLiteral("select cast(SENDCOUNT as varchar)+'/'+cast(USECOUNT as varchar) from "
                                    "VIW_T_L_COUPON_TYPE")),
              QStringLiteral("3/1"));
    // A fourth sent coupon would exceed QTY 3, and QTY 2 would fall below the 3 already sent; both
    // are refused and QTY stays 3.
    EXPECT_FALSE(WorkDB->doSQL(QStringLiteral("insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND) "
                                              "values('T1', 'over', 1)"),
                               error));
    EXPECT_FALSE(WorkDB->doSQL(QStringLiteral("update T_L_COUPON_TYPE set QTY=2"), error));
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from T_L_COUPON_TYPE")), QStringLiteral("3"));
}

TEST_F(CouponTypesTest, EditorCreatesEditsAndRefuses)
{
    Exec(QStringLiteral("insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT, QTY, MSG) values"
                        "('T1', N'已有券', 5, 5, 2, N'券号{券号}')"));
    // T1 gets 2 sent coupons, the floor the quantity check in the edit below reports.
    Send("T1", 2);
    EXPECT_EQ(
        RunEditor(QString(),
                  [](QWidget *form) {
                      // A new type starts permanent, with the date fields disabled until the range
                      // option is picked.
                      EXPECT_TRUE(Find<QRadioButton>(form, "rdb1")->isChecked());
                      EXPECT_FALSE(Find<NullableDateEdit>(form, "edtBEGINDATE")->isEnabled());
                      SetText(form, "edtNAME", QStringLiteral("已有券"));
                      SetText(form, "edtAMT", QStringLiteral("20"));
                      SetText(form, "edtAMTLIMIT", QStringLiteral("100"));
                      Click(form, "rdb3");
                      EXPECT_TRUE(Find<WholeNumberEdit>(form, "edtINCDAY")->isEnabled());
                      // The days check comes before the duplicate-name check, which needs the
                      // database.
                      EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}),
                                QStringList{"下发日期天数控制必须大于0！"});
                      SetText(form, "edtINCDAY", QStringLiteral("30"));
                      EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{"该电子券名称已存在！"});
                      SetText(form, "edtNAME", QStringLiteral("二十元券"));
                      Shot(form, "coupon-type-editor.png");
                      EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{"电子券创建成功！"});
                  }),
        int(mrOk));
    // The quantity was never typed, so the stored QTY is the editor's default; CREATEUSER is the
    // current operator.
    EXPECT_EQ(Column(QStringLiteral("select NAME+'|'+cast(AMT as varchar)+'|'+cast(INCDAY as varchar)+'|'"
                                    "+cast(QTY as varchar)+'|'+CREATEUSER from T_L_COUPON_TYPE where ID<>'T1'")),
              QStringList{QStringLiteral("二十元券|20|30|10000000|") + CurrentOperatorId()});
    EXPECT_TRUE(Param.GetString(QStringLiteral("SelID")).isEmpty());

    EXPECT_EQ(RunEditor(QStringLiteral("T1"),
                        [](QWidget *form) {
                            EXPECT_EQ(Find<QLineEdit>(form, "edtNAME")->text(), QStringLiteral("已有券"));
                            // 1 is below the 2 sent coupons, so it is refused; 2, equal to them,
                            // is saved.
                            SetText(form, "edtQTY", QStringLiteral("1"));
                            EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}),
                                      QStringList{"当前数量不能小于已发数量，已发数量：2！"});
                            SetText(form, "edtQTY", QStringLiteral("2"));
                            EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}),
                                      QStringList{"电子券修改成功！"});
                        }),
              int(mrOk));
}

// An edit that meets no type saves nothing: an error box, the editor open,
// no success; the SelID may name a type deleted meanwhile or a row of
// another table that some list left there.
TEST_F(CouponTypesTest, AnEditThatMeetsNoTypeFailsAndKeepsTheEditorOpen)
{
    Exec(QStringLiteral("insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT, QTY, MSG) values"
                        "('T1', N'已有券', 5, 5, 2, N'券号{券号}')"));
    // Each case has a label, the SelID handed to the editor, and SQL run after typing, just before
    // OK; an empty statement runs nothing.
    const struct {
        const char *name;
        const char *selId;
        const char *meanwhile;
    } cases[] = {
        {"deleted while open", "T1", "delete from T_L_COUPON_TYPE where ID='T1'"},
        {"a goods ID left by a list", "G1", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList boxes;
        bool stayedOpen = false;
        EXPECT_NE(RunEditor(QLatin1String(c.selId),
                            [&](QWidget *form) {
                                KeyIn(form, "edtNAME", QStringLiteral("十元券"));
                                KeyIn(form, "edtAMT", QStringLiteral("10"));
                                KeyIn(form, "edtAMTLIMIT", QStringLiteral("20"));
                                if (*c.meanwhile)
                                    Exec(QLatin1String(c.meanwhile));
                                // Records each box as "title|text" and closes it with OK, so the
                                // click returns and the editor's visibility can be read.
                                ModalChain box({[&boxes](QWidget *modal) {
                                    boxes << modal->windowTitle() + QLatin1Char('|') + MessageBoxText(modal);
                                    Press(QMessageBox::Ok)(modal);
                                }});
                                MouseClick(form, "btnOK");
                                stayedOpen = form->isVisible();
                            }),
                  int(mrOk));
        EXPECT_EQ(boxes, QStringList{"错误|" + CouponTypeText::Gone});
        EXPECT_TRUE(stayedOpen);
        // Nothing was inserted in place of the missing type.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COUPON_TYPE where NAME=N'十元券'")), 0);
    }
}

TEST_F(CouponTypesTest, ListShowsNewestFirstStopsDeletesAndChecksRights)
{
    // NEW has the later CREATEDATE, so the list shows it first. OLD gets 2 coupons and NEW 1, 3 in
    // all.
    Exec(QStringLiteral("insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT, CREATEDATE) values"
                        "('OLD', N'旧券', 5, 5, '2026-01-01'), ('NEW', N'新券', 10, 20, '2026-12-01')"));
    Send("OLD", 2);
    Send("NEW", 1);
    auto form = Open("TfrmF_CouponList");
    auto *grid = Find<GridView>(form.get(), "grdData");
    // The list fills after it is shown, so the test waits until both rows are there.
    ASSERT_TRUE(WaitFor([grid] { return grid->Table()->model()->rowCount() == 2; }));
    EXPECT_EQ(grid->DisplayText(0, 1), QStringLiteral("新券"));
    Shot(form.get(), "coupon-list.png");

    // Row 1 is OLD; the selection is set again before the delete, after the stop has run.
    grid->Table()->setCurrentIndex(grid->Table()->model()->index(1, 1));
    EXPECT_EQ(ClickAnswering(form.get(), "btnStop", {QMessageBox::Ok, QMessageBox::Ok}),
              (QStringList{"确定要停用电子券[旧券]", "操作成功！"}));
    EXPECT_EQ(Scalar(QStringLiteral("select ISSTOP from T_L_COUPON_TYPE where ID='OLD'")), QStringLiteral("1"));

    grid->Table()->setCurrentIndex(grid->Table()->model()->index(1, 1));
    const QString question = QStringLiteral(
        "删除此电子券后已发送的此电子券将作废，在电子券统计分析里也将无此电子券的相关记录，"
        "确定要删除选择的电子券吗？");
    // Cancelling keeps the type and all 3 coupons.
    EXPECT_EQ(ClickAnswering(form.get(), "btnDelete", {QMessageBox::Cancel}), QStringList{question});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COUPON")), 3);
    EXPECT_EQ(ClickAnswering(form.get(), "btnDelete", {QMessageBox::Ok, QMessageBox::Ok}),
              (QStringList{question, "电子券删除成功！"}));
    EXPECT_EQ(Column(QStringLiteral("select ID from T_L_COUPON_TYPE")), QStringList{"NEW"});
    // Deleting OLD also removes its 2 coupons, leaving only NEW's.
    EXPECT_EQ(Column(QStringLiteral("select distinct T_L_COUPON_TYPE_ID from T_L_COUPON")), QStringList{"NEW"});
    EXPECT_EQ(grid->Table()->model()->rowCount(), 1);

    // "nobody" holds no rights, so each of these commands shows the rights message instead of
    // acting.
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("nobody"));
    for (const char *command : {"btnExport", "btnDelete", "btnNew", "btnSend"})
        EXPECT_EQ(ClickAnswering(form.get(), QLatin1String(command), {QMessageBox::Ok}),
                  QStringList{"您无权限执行此操作！"})
            << command;
}

}   // namespace
