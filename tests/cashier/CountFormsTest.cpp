// The count forms offscreen on the shipped database, with the real card
// dialog and checkout answered as an operator would.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include "platform/dataset/DataSet.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumericEdit.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CountFormsTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // The seed gives one member c1 with no balance, three count goods and two rules for g1 (r1
        // 100 for 10 counts, r2 12.5 for 1 count). g2 has an empty code, so its item text has no
        // bracketed prefix. g2 also has no rule, which the rule refusal below relies on. gs is
        // stopped (ISSTOP=1) and is absent from every goods list the tests check.
        Run("insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, MOBILE) values('c1', '001', N'张三', 0, 0, '13800000000') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'XC', N'洗车') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('g2', '', N'按摩') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME, ISSTOP) values('gs', 'ST', N'停用', 1) "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'g1', N'10次卡', 100, 10) "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r2', 'g1', N'半价', 12.5, 1)");
        // Shop "-1" matches the T_L_SHOP_ID of the salesman inserted in the F8 test and the shop
        // argument of the call texts.
        AppInfo.Insert("T_L_SHOP_ID", "-1");
        // Every listed account option starts as an empty string. A test that needs one, like the
        // password test, overwrites it after SetUp.
        for (const char *key : {"CHANGEAMT", "COSTDECIMAL", "CANJFDX", "JFDXNUM", "CanTouZhi", "TICHENG", "JCCostPass",
                                "VIW_PRINT_CHARGEJC", "VIW_PRINT_JCCOST", "SMSCHARGE", "SMSCOST"})
            AccOpt.Insert(QLatin1String(key), QString());
    }

    void Run(const QString &sql) { MainConn->Direct().execute(sql); }

    // While on, every save of a top-up fails in the database.
    static void RefuseCharges(bool on)
    {
        // The trigger is written in the engine's native dialect, so it goes through executeNative
        // and not through the translated execute that Run uses.
        MainConn->Direct().executeNative(on ? "create trigger REFUSE_CHARGE before insert on T_L_CHARGE "
                                              "begin select raise(abort, 'refused'); end"
                                            : "drop trigger REFUSE_CHARGE");
    }

    // Opens the form for the member handed over and lets operate act on it.
    static int Open(const char *form, const char *handOffKey, const char *member,
                    const std::function<void(QWidget *)> &operate)
    {
        // The form reads its member from this hand-off key. The sale tests check afterwards that
        // the form emptied it again.
        Param.Insert(QLatin1String(handOffKey), QLatin1String(member));
        // After operate, a form that is still showing is cancelled, so ShowFormModal returns even
        // when operate left it open.
        ModalAnswer answer([operate](QWidget *w) {
            operate(w);
            if (w->isVisible())
                Click(w, "btnCancel");
        });
        // This blocks until the form closes. Everything the test does to the form happens inside
        // the ModalAnswer callback.
        ShowFormModal(QLatin1String(form));
        EXPECT_TRUE(answer.answered());
        // The tests expect 1 after a completed save and 2 when the form is left by cancel or by a
        // confirmed close.
        return Param.GetInteger("ModalResult");
    }

    // A shortcut reaches only the active window.
    static void PressKey(QWidget *form, Qt::Key key)
    {
        form->activateWindow();
        // Waiting matters here: a key sent before activation would not reach the form and its
        // F3/F8 handler.
        EXPECT_TRUE(WaitFor([form] { return form->isActiveWindow(); }));
        QTest::keyClick(form, key);
    }

    static QString Text(QWidget *form, const char *name) { return Find<QLineEdit>(form, QLatin1String(name))->text(); }
    static QString Label(QWidget *form, const char *name) { return Find<QLabel>(form, QLatin1String(name))->text(); }

    static QStringList Items(QWidget *form, const char *name)
    {
        QStringList items;
        auto *list = Find<QComboBox>(form, QLatin1String(name));
        // The items are kept in combo order, so the comparisons check both which goods are listed
        // and their order.
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }

    // Clicks OK, pays the whole amount due in cash in the checkout and
    // gives the texts of the message boxes that follow.
    static QStringList PayInCash(QWidget *form, int boxes = 1)
    {
        // The first modal is the checkout itself: it is shot and confirmed with its amount
        // untouched. One OK press follows for each expected message box.
        QList<std::function<void(QWidget *)>> steps{[](QWidget *checkout) {
            Shot(checkout, "count-checkout.png");
            Click(checkout, "btnOk");
        }};
        for (int i = 0; i < boxes; ++i)
            steps << Press(QMessageBox::Ok);
        ModalChain chain(steps);
        Click(form, "btnOK");
        EXPECT_TRUE(WaitFor([&chain] { return chain.Done(); }));
        // mid(1) drops the text collected for the checkout step, leaving only the message boxes.
        return chain.Texts().mid(1);
    }
};

TEST_F(CountFormsTest, ATopUpSellsTheRulesUnitsAndCreditsTheCountsWithTheirEndDate)
{
    // The form opens on the first goods and its first rule (r1). The due and credited counts shown
    // are the rule's amount and counts times the quantity.
    EXPECT_EQ(Open("TfrmF_ChargeJC", "ChargeJCClientID", "c1",
                   [](QWidget *form) {
                       EXPECT_EQ(form->windowTitle(), "会员计次充值");
                       EXPECT_EQ(Text(form, "edtNAME"), "张三");
                       EXPECT_EQ(Items(form, "cbxGoods"), (QStringList{"[XC]洗车", "按摩"}));
                       EXPECT_EQ(Items(form, "cbxRule"), (QStringList{"10次卡", "半价"}));
                       EXPECT_EQ(Text(form, "edtChong"), "100");
                       EXPECT_EQ(Text(form, "edtCi"), "10");
                       EXPECT_EQ(Label(form, "lblInfo"), "此计次商品剩余次数：0");
                       // 3 units of r1 give 3 × 100 = 300 due and 3 × 10 = 30 counts.
                       Type(form, "edtQTY", "3");
                       EXPECT_EQ(Text(form, "edtYingFu"), "300");
                       EXPECT_EQ(Text(form, "edtCiShu"), "30");
                       // Switching to r2 recomputes from the same quantity: 3 × 12.5 = 37.5 due
                       // and 3 × 1 = 3 counts.
                       Find<QComboBox>(form, "cbxRule")->setCurrentIndex(1);
                       EXPECT_EQ(Text(form, "edtYingFu"), "37.5");
                       EXPECT_EQ(Text(form, "edtCiShu"), "3");
                       Find<QComboBox>(form, "cbxRule")->setCurrentIndex(0);
                       // Back on r1 with 2 units, the credited counts become 20, which is the
                       // TIMES checked after the sale.
                       Type(form, "edtQTY", "2");
                       EXPECT_EQ(Find<QComboBox>(form, "cbxENDTYPE")->currentText(), "永久");
                       // A month unit with number 1 sets the end date to one month from today.
                       Find<QComboBox>(form, "cbxENDTYPE")->setCurrentText("月");
                       Find<QSpinBox>(form, "edtDATEQTY")->setValue(1);
                       EXPECT_EQ(Find<QDateEdit>(form, "edtCHAREENDDATE")->date(), QDate::currentDate().addMonths(1));
                       // The apostrophe checks that the remark reaches T_L_CHARGE quoted intact.
                       Type(form, "edtRemark", "O'Neil");
                       // A typed amount due stays until the next recomputation.
                       Type(form, "edtYingFu", "180.5");
                       Shot(form, "count-charge.png");
                       EXPECT_EQ(PayInCash(form), QStringList{"恭喜，计次充值成功！"});
                   }),
              1);
    // The saved balance carries the 20 counts and the chosen end date, formatted as yyyy-mm-dd by
    // the convert.
    EXPECT_EQ(RowsText("select TIMES, convert(varchar(10), ENDDATE, 120) from T_L_JC_LAST").toStdString(),
              QStringLiteral("20 %1 | ").arg(QDate::currentDate().addMonths(1).toString(Qt::ISODate)).toStdString());
    // The charge and the cash payment both carry the typed 180.5, not the computed 200.
    EXPECT_EQ(RowsText("select CHARGETYPE, AMT, REMARK from T_L_CHARGE").toStdString(), "JCCZ 180.5 O'Neil | ");
    EXPECT_EQ(RowsText("select PAYTYPE, AMT from T_D_COSTCASH").toStdString(), "CASH 180.5 | ");
    // A top-up writes no LOGTYPE 3 entry, unlike the consumption test, which expects one.
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3"), 0);
    EXPECT_EQ(Param.GetString("ChargeJCClientID"), "");
}

TEST_F(CountFormsTest, ATopUpRefusesInItsOrderAndSavesNothing)
{
    // Each case prepares a fresh form, then names the refusal OK must show and the widget that
    // must receive focus after it.
    const struct {
        std::function<void(QWidget *)> prepare;
        const char *refusal;
        const char *focus;
    } cases[] = {
        {[](QWidget *form) { Type(form, "edtQTY", "0"); }, "请输入正确的次数！", "edtQTY"},
        // The box itself refuses a minus aloud and stays blank.
        {[](QWidget *form) {
             QString warning;
             // The box's own warning comes as a modal while typing. It is captured and closed
             // here, before OK is clicked.
             ModalAnswer box([&warning](QWidget *modal) {
                 warning = MessageBoxText(modal);
                 modal->close();
             });
             Type(form, "edtQTY", "-1");
             EXPECT_TRUE(WaitFor([&box] { return box.answered(); }, 5000));
             // The box stays blank after refusing the minus, so OK then refuses the quantity.
             EXPECT_EQ(warning, NumberRefusalText(NumberRefusal::Negative, WholeUnit::Number, 0, 1));
         },
         "请输入正确的次数！", "edtQTY"},
        {[](QWidget *form) { Find<QComboBox>(form, "cbxGoods")->setCurrentIndex(-1); }, "请选择计次商品！", "cbxGoods"},
        {[](QWidget *form) { Find<QComboBox>(form, "cbxGoods")->setCurrentIndex(1); }, "请选择计次商品规则！",
         "cbxRule"},
        {[](QWidget *form) { Type(form, "edtCiShu", "0"); }, "请输入正确的次数！", "edtCiShu"},
    };
    // Each case gets its own form, which Open cancels after the checks.
    for (const auto &c : cases)
        Open("TfrmF_ChargeJC", "ChargeJCClientID", "c1", [&c](QWidget *form) {
            c.prepare(form);
            EXPECT_EQ(ClickAndAnswer(form, "btnOK"), c.refusal);
            // Focus is waited for because it moves only after the message box has closed.
            EXPECT_TRUE(WaitFor([form, &c] { return form->focusWidget() == Find<QWidget>(form, c.focus); }))
                << c.refusal;
        });
    // A stopped member is refused even with every other input valid.
    Run("update T_L_CLIENT set ISSTOP=1 where ID='c1'");
    Open("TfrmF_ChargeJC", "ChargeJCClientID", "c1",
         [](QWidget *form) { EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "该会员已停用！"); });
    // The card dialog cancelled: no member.
    Param.Insert("ChargeJCClientID", "");
    ModalChain chain({[](QWidget *card) { Click(card, "btnCancel"); },
                      [](QWidget *form) {
                          EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "请先读卡！");
                          Click(form, "btnCancel");
                      }});
    ShowFormModal("TfrmF_ChargeJC");
    EXPECT_TRUE(chain.Done());
    // Across all of these refusals, no charge and no balance row was written.
    EXPECT_EQ(Count("select count(*) from T_L_CHARGE") + Count("select count(*) from T_L_JC_LAST"), 0);
}

// The rule credits 10 counts a unit: a quantity whose counts the count
// column cannot hold is refused aloud as it is typed and the box goes back
// to its units, with what is due and credited; 10 units save.
TEST_F(CountFormsTest, AQuantityBeyondTheCountColumnIsRefusedAloudAndTheBoxGoesBack)
{
    EXPECT_EQ(Open("TfrmF_ChargeJC", "ChargeJCClientID", "c1",
                   [](QWidget *form) {
                       QStringList warnings;
                       {
                           // The answerer lives only in this block, so it stops closing modals
                           // before the checkout that PayInCash handles.
                           ModalAnswers answers([&warnings](QWidget *modal) {
                               warnings << MessageBoxText(modal);
                               modal->close();
                           });
                           KeyIn(form, "edtQTY", "123456789012345");
                           EXPECT_TRUE(WaitFor([&warnings] { return !warnings.isEmpty(); }, 5000));
                       }
                       // The refusal's upper bound, times the rule's 10 counts, gives 2147483640
                       // credited counts.
                       EXPECT_EQ(warnings, QStringList{NumberRefusalText(NumberRefusal::OutOfRange, WholeUnit::Number,
                                                                         0, 214748364)});
                       // After the refusal, the box is back at 1 unit, with 10 counts and 100 due.
                       EXPECT_EQ(Text(form, "edtQTY"), "1");
                       EXPECT_EQ(Text(form, "edtCiShu"), "10");
                       EXPECT_EQ(Text(form, "edtYingFu"), "100");
                       KeyIn(form, "edtQTY", "10");
                       EXPECT_EQ(Text(form, "edtCiShu"), "100");
                       EXPECT_EQ(PayInCash(form), QStringList{"恭喜，计次充值成功！"});
                   }),
              1);
    EXPECT_EQ(RowsText("select TIMES from T_L_JC_LAST").toStdString(), "100 | ");
    // 10 units × 100 gives the 1000 paid in cash.
    EXPECT_EQ(RowsText("select PAYTYPE, AMT from T_D_COSTCASH").toStdString(), "CASH 1000 | ");
}

// A failed save keeps the paid checkout: OK sends the same call again and
// never opens a second checkout.
TEST_F(CountFormsTest, AFailedSaveIsRetriedWithoutASecondCheckout)
{
    RefuseCharges(true);
    EXPECT_EQ(Open("TfrmF_ChargeJC", "ChargeJCClientID", "c1",
                   [](QWidget *form) {
                       // The trigger makes the save fail after the checkout was paid, and the form
                       // stays open.
                       EXPECT_EQ(PayInCash(form), QStringList{"计次充值失败，请联系管理员！"});
                       EXPECT_TRUE(form->isVisible());
                       // Closing asks first; the answer "cancel" keeps the form.
                       ModalAnswer keep(Press(QMessageBox::Cancel));
                       form->close();
                       EXPECT_TRUE(keep.answered());
                       EXPECT_TRUE(form->isVisible());
                       // With the trigger dropped, the retry's only modal is the success box,
                       // which ClickAndAnswer answers.
                       RefuseCharges(false);
                       EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，计次充值成功！");
                   }),
              1);
    // One charge row with 10 counts: the default single unit of r1, saved once.
    EXPECT_EQ(RowsText("select TIMES from T_L_JC_LAST").toStdString(), "10 | ");
    EXPECT_EQ(Count("select count(*) from T_L_CHARGE"), 1);
}

TEST_F(CountFormsTest, ClosingAPaidUnsavedTopUpIsConfirmedAndLogged)
{
    RefuseCharges(true);
    EXPECT_EQ(Open("TfrmF_ChargeJC", "ChargeJCClientID", "c1",
                   [](QWidget *form) {
                       EXPECT_EQ(PayInCash(form), QStringList{"计次充值失败，请联系管理员！"});
                       // Confirming the close leaves the paid, unsaved sale. The form is closed
                       // with result 2, and the closing is written to the error log.
                       ModalAnswer leave(Press(QMessageBox::Ok));
                       form->close();
                       EXPECT_TRUE(leave.answered());
                       EXPECT_FALSE(form->isVisible());
                   }),
              2);
    EXPECT_TRUE(home.readText("ErrorLog.txt").contains("[会员计次充值]已收款未保存即关闭"));
    EXPECT_EQ(Param.GetString("ChargeJCClientID"), "");
}

TEST_F(CountFormsTest, APackageIsSoldAtItsPriceAndCreditsEachOfItsGoods)
{
    // p1 sells for 150 and credits 5 counts of g1 and 3 of g2. p2 has no price and no goods.
    Run("insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('p1', 'P1', N'套餐', 150) "
        "insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('p2', '', N'无价', NULL) "
        "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('d1', 'p1', 'g1', 5) "
        "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('d2', 'p1', 'g2', 3)");
    EXPECT_EQ(Open("TfrmF_ChargeJC_TC", "ChargeJCClientBatchID", "c1",
                   [](QWidget *form) {
                       EXPECT_EQ(form->windowTitle(), "计次套餐充值");
                       EXPECT_EQ(Items(form, "cbxGoods"), (QStringList{"[P1]套餐", "无价"}));
                       EXPECT_EQ(Text(form, "edtYingFu"), "150");
                       Find<QComboBox>(form, "cbxGoods")->setCurrentIndex(1);
                       // A package with a NULL price shows 0 due.
                       EXPECT_EQ(Text(form, "edtYingFu"), "0");
                       Find<QComboBox>(form, "cbxGoods")->setCurrentIndex(0);
                       Shot(form, "count-package-charge.png");
                       EXPECT_EQ(PayInCash(form), QStringList{"恭喜，计次套餐充值成功！"});
                   }),
              1);
    // Each of the package's goods gets its own balance row, with no end date (shown as '-').
    EXPECT_EQ(RowsText("select T_L_GOODS_JC_ID, TIMES, isnull(ENDDATE,'-') from T_L_JC_LAST order by T_L_GOODS_JC_ID")
                  .toStdString(),
              "g1 5 - | g2 3 - | ");
    EXPECT_EQ(RowsText("select CHARGETYPE, AMT from T_L_CHARGE").toStdString(), "TCCZ 150 | ");
    EXPECT_EQ(Param.GetString("ChargeJCClientBatchID"), "");
}

// A package stored with a price below 0 shows it without a warning, as
// nobody typed it; OK refuses it in words before the checkout and sells nothing.
TEST_F(CountFormsTest, APackagePricedBelowZeroIsShownQuietlyAndRefusedAtOk)
{
    Run("insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('p1', 'P1', N'负价', -3) "
        "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('d1', 'p1', 'g1', 5)");
    QStringList shown;
    // Only boxes with text are collected and closed, so the form itself, also modal, is left to
    // Open.
    ModalAnswers warnings([&shown](QWidget *modal) {
        if (!MessageBoxText(modal).isEmpty()) {
            shown << MessageBoxText(modal);
            modal->close();
        }
    });
    EXPECT_EQ(Open("TfrmF_ChargeJC_TC", "ChargeJCClientBatchID", "c1",
                   [&shown](QWidget *form) {
                       // Pending events run first, so a warning queued on opening would already be
                       // in shown.
                       QCoreApplication::processEvents();
                       EXPECT_EQ(Text(form, "edtYingFu"), "-3");
                       EXPECT_EQ(shown, QStringList());
                       Click(form, "btnOK");
                       EXPECT_TRUE(WaitFor([&shown] { return !shown.isEmpty(); }));
                       EXPECT_EQ(shown, QStringList{"应付金额不能小于0！"});
                       // After the refusal, focus is on the due box holding the stored price.
                       EXPECT_EQ(form->focusWidget(), Find<QLineEdit>(form, "edtYingFu"));
                   }),
              2);
    // RowsText gives an empty string when neither table has a row.
    EXPECT_EQ(RowsText("select ID from T_L_CHARGE union all select ID from T_L_JC_LAST"), "");
}

// F8 opens the salesmen's lookup below its button; its choice names the salesman.
TEST_F(CountFormsTest, F8ChoosesTheSalesman)
{
    // The salesman belongs to shop "-1", the shop set in AppInfo.
    Run("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('e1', 'E1', N'李四', '-1')");
    Open("TfrmF_ChargeJC", "ChargeJCClientID", "c1", [](QWidget *form) {
        ModalAnswer lookup([](QWidget *dialog) {
            // The lookup picks rows through their SEL field. Setting it on e1 and posting before
            // OK makes e1 the choice.
            DataSet *rows = Find<GridView>(dialog, "grdData")->Data();
            ASSERT_TRUE(rows->Locate("ID", {"e1"}));
            rows->Edit();
            rows->FieldByName("SEL").SetValue(1);
            rows->Post();
            Click(dialog, "btnOK");
        });
        PressKey(form, Qt::Key_F8);
        EXPECT_TRUE(lookup.answered());
        EXPECT_EQ(Param.GetString("SelModName"), "T_L_YEWUYUAN");
        EXPECT_EQ(Label(form, "lblYEWUYUAN"), "业务员：李四");
        EXPECT_EQ(PayInCash(form), QStringList{"恭喜，计次充值成功！"});
    });
    // The chosen salesman's ID is saved with the charge.
    EXPECT_EQ(RowsText("select T_L_YEWUYUAN_ID from T_L_CHARGE").toStdString(), "e1 | ");
}

class CountCostFormTest : public CountFormsTest {
protected:
    void SetUp() override
    {
        CountFormsTest::SetUp();
        // j1 gives g1 5 counts with no end date. j2 gives g2 3 counts that ended in 2001, which
        // the balance line shows as 0 remaining.
        Run("insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('j1', 'c1', 'g1', 5) "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES, ENDDATE) values('j2', 'c1', 'g2', 3, "
            "'2001-01-01')");
    }

    static int Spend(const std::function<void(QWidget *)> &operate)
    {
        return Open("TfrmF_CostJC", "CostJCClientID", "c1", operate);
    }
};

TEST_F(CountCostFormTest, SpendsAtMostTheUsableCountsAndLogsTheConsumption)
{
    EXPECT_EQ(Spend([](QWidget *form) {
                  EXPECT_EQ(form->windowTitle(), "计次会员消费");
                  // The consumption form hides the salesman button.
                  EXPECT_FALSE(Find<QPushButton>(form, "btnYEWUYUAN")->isVisibleTo(form));
                  EXPECT_EQ(Items(form, "cbxGoods"), (QStringList{"[XC]洗车", "按摩"}));
                  EXPECT_EQ(Label(form, "lblInfo"), "剩余次数：5，到期日期：永久");
                  Find<QComboBox>(form, "cbxGoods")->setCurrentIndex(1);
                  // g2's expired counts are not offered, and OK refuses to spend them.
                  EXPECT_EQ(Label(form, "lblInfo"), "剩余次数：0");
                  EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "计次商品余额不足，请先充值！");
                  Find<QComboBox>(form, "cbxGoods")->setCurrentIndex(0);
                  Type(form, "edtQTY", "6");
                  // 6 exceeds g1's 5 counts and is refused the same way as an empty balance.
                  EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "计次商品余额不足，请先充值！");
                  Type(form, "edtQTY", "0");
                  EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "请输入正确的数量！");
                  Type(form, "edtQTY", "5");
                  Shot(form, "count-cost.png");
                  EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "恭喜，计次消费成功！");
              }),
              1);
    // Spending all 5 leaves g1 at 0, and j2 is untouched.
    EXPECT_EQ(RowsText("select T_L_GOODS_JC_ID, TIMES from T_L_JC_LAST order by ID").toStdString(), "g1 0 | g2 3 | ");
    // The consumption log names the member's card code 001.
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION="
                    "N'用户进行了[计次会员消费]操作，会员卡号为：[001]'"),
              1);
    EXPECT_EQ(Param.GetString("CostJCClientID"), "");
}

TEST_F(CountCostFormTest, ThePickerChoosesAmongTheMembersGoodsAndF3OpensIt)
{
    Spend([](QWidget *form) {
        Find<QComboBox>(form, "cbxGoods")->setCurrentIndex(1);
        ModalAnswer picker([](QWidget *dialog) {
            EXPECT_EQ(dialog->windowTitle(), "选择计次商品");
            // The picker lists the member's 2 goods. The code filter "x" then leaves one row.
            EXPECT_EQ(Find<GridView>(dialog, "grdData")->Data()->RecordCount(), 2);
            Type(dialog, "edtCODE", "x");
            Click(dialog, "btnFind");
            EXPECT_EQ(Find<GridView>(dialog, "grdData")->Data()->RecordCount(), 1);
            Shot(dialog, "count-picker.png");
            Click(dialog, "btnOK");
        });
        PressKey(form, Qt::Key_F3);
        EXPECT_TRUE(picker.answered());
        // Confirming the picker's remaining row moves the combo from g2 back to the XC goods.
        EXPECT_EQ(Find<QComboBox>(form, "cbxGoods")->currentText(), "[XC]洗车");
    });
}

// The shop's own rule: none, one that refuses, one that answers nothing.
TEST_F(CountCostFormTest, TheShopsRuleRefusesOrFailsTheConsumption)
{
    // The procedure body captures nothing, so it reads the current case through this static.
    static std::optional<QString> answer;
    RoutineCatalog::global()
        .database(QString::fromLatin1(ShopDatabase::kName))
        .addProcedure("PRO_CHECK_JCCOST", {{"@T_L_GOODS_JC_ID", "NVARCHAR(50)"}, {"@T_L_CLIENT_ID", "NVARCHAR(50)"}},
                      [](RoutineCall &call) {
                          ResultSet result;
                          result.columns << ResultColumn{"RESULT", "NVARCHAR(100)", ColumnType::Text};
                          // A nullopt answer leaves the result set with no row.
                          if (answer)
                              result.rows << QVariantList{*answer};
                          call.addResultSet(result);
                      });
    MainConn->Direct().executeNative("create table T_TEST_CATALOGUE(A INT)");
    const struct {
        std::optional<QString> answer;
        const char *text;
    } cases[] = {
        {QStringLiteral("本店今日不可消费"), "本店今日不可消费"},
        {std::nullopt, "数据读取失败，请联系管理员！"},
        {QString(), "恭喜，计次消费成功！"},
    };
    for (const auto &c : cases) {
        answer = c.answer;
        Spend([&c](QWidget *form) { EXPECT_EQ(ClickAndAnswer(form, "btnOK"), c.text); });
    }
    // Only the third case spent, taking one count from j1's 5.
    EXPECT_EQ(RowsText("select TIMES from T_L_JC_LAST where ID='j1'").toStdString(), "4 | ");
}

TEST_F(CountCostFormTest, TheMembersPasswordIsAskedWhenTheAccountWantsIt)
{
    // With JCCostPass set, OK asks for the member's password in a dialog before spending.
    AccOpt.Insert("JCCostPass", 1);
    Spend([](QWidget *form) {
        ModalChain chain({[](QWidget *dialog) { Click(dialog, "btnCancel"); }});
        Click(form, "btnOK");
        EXPECT_TRUE(WaitFor([&chain] { return chain.Done(); }));
        EXPECT_TRUE(form->isVisible());
    });
    // Cancelling the password dialog spent nothing, so j1 keeps its 5 counts.
    EXPECT_EQ(RowsText("select TIMES from T_L_JC_LAST where ID='j1'").toStdString(), "5 | ");
}

}   // namespace
