// The stored-value top-up and the quick consumption offscreen on the shipped
// database, with the real card dialog and checkout, driven as an operator
// would.
#include "cashier/MoneyCalls.h"
#include "cashier/SaleNotices.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "database/kit/Texts.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Pkg.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/PrintService.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Keeps what followed a save, in order, and whether the window was still
// open then.
class RecordedNotices : public SaleNotices {
public:
    // form_ is a QPointer, which becomes null if the form is destroyed, so Add still works after
    // the window is gone.
    RecordedNotices(QStringList &events, QObject &form) : events_(events), form_(qobject_cast<QWidget *>(&form)) { }
    ReportOutcome PrintReceipt(const QString &) override
    {
        Add(QStringLiteral("print"));
        return {};
    }
    void SendSms(const QString &) override { Add(QStringLiteral("sms")); }
    void PushCloudNotice(const QString &type, const QString &) override { Add(QStringLiteral("notice ") + type); }

private:
    void Add(const QString &what)
    {
        // An event gets " (window open)" when the form was still visible. The expected event lists
        // carry no suffix, so the tests require every notice to come after the window has closed.
        events_ << what + (form_ && form_->isVisible() ? QStringLiteral(" (window open)") : QString());
    }
    QStringList &events_;
    QPointer<QWidget> form_;
};

// Fixture for the money windows. It seeds levels, members and a top-up rule, blanks the options
// these windows read, and sends every notice to the events list.
class MoneyFormsTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // Level lv discounts to 0.8 and level nc refuses top-ups. c1 starts at a balance of 50
        // with salesman '-1', st is stopped, and rule r1 gives a gift of 100 on a payment of 500.
        Db().execute(QStringLiteral(
            "insert into T_L_CLIENTLEVEL(ID, NAME, DISCRATE, NOTCHARGE, JFCOST, JFGET) values('lv', N'金卡', 0.8, 0, "
            "10, 1), ('nc', N'不充值', 1, 1, 0, 0) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, MOBILE, T_L_CLIENTLEVEL_ID, T_L_YEWUYUAN_ID) values"
            "('c1', '801', N'李雷', 50, 0, '13800138000', 'lv', '-1'), ('c2', '802', N'韩梅', 0, 0, '', 'lv', ''), "
            "('nc', '803', N'王五', 0, 0, '', 'nc', '') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, ISSTOP) values('st', '804', N'赵六', 0, 1) "
            "insert into T_L_CHARGE_RULE(ID, AMT, GIFTAMT) values('r1', 500, 100)"));
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        // These options are blanked so each test turns on only the ones it needs.
        for (const char *key : {"TICHENG", "CHARGEFUZHI", "FastZK", "CHANGEAMT", "COSTDECIMAL", "CANJFDX", "JFDXNUM",
                                "CanTouZhi", "FastCostPass", "VIW_PRINT_CHARGE", "VIW_PRINT_CHARGETIMES", "SMSCHARGE"})
            AccOpt.Insert(QLatin1String(key), QString());
        // Each form's notices go to a RecordedNotices that shares this fixture's events list.
        InstallSaleNoticesFactory([this](QObject &form) { return std::make_unique<RecordedNotices>(events, form); });
    }
    void TearDown() override
    {
        // The default factory comes back so the factory does not outlive the fixture whose events
        // list it captures.
        InstallSaleNoticesFactory(nullptr);
        ShopDatabaseTest::TearDown();
    }

    SqlConnection &Db() { return MainConn->Direct(); }
    // The first row's values joined by "/".
    QString Row(const QString &sql)
    {
        QStringList values;
        // rows.value(0) yields an empty row when the query returns nothing, so Row then returns an
        // empty string.
        for (const QVariant &value : Db().query(sql).rows.value(0))
            values << value.toString();
        return values.join(QLatin1Char('/'));
    }

    // Opens the window with the member handed over under memberKey (none:
    // the card dialog is cancelled) and runs steps on it; closes it after.
    void Open(const char *formClass, const char *memberKey, const char *member,
              const std::function<void(QWidget *)> &steps)
    {
        Param.Insert(QLatin1String(memberKey), QLatin1String(member));
        QList<std::function<void(QWidget *)>> windows;
        // With no member handed over, the first window is the card dialog, and closing it cancels
        // the read.
        if (!*member)
            windows << [](QWidget *cardDialog) { cardDialog->close(); };
        bool ran = false;
        windows << [&](QWidget *form) {
            ran = true;
            steps(form);
            // Closes the form if the steps left it open, so ShowFormModal can return.
            if (form->isVisible())
                form->close();
        };
        ModalChain chain(windows);
        ShowFormModal(QLatin1String(formClass));
        // ran stays false if the form's own window never came up.
        EXPECT_TRUE(ran);
    }

    // Clicks OK, pays the checkout in cash and answers the box shown after
    // it: "checkout <amount due>" and the box's text.
    QStringList OkPayingCash(QWidget *form)
    {
        QStringList seen;
        // The first window is the checkout. Its amount due is recorded before its OK is clicked.
        ModalChain chain({[&seen](QWidget *checkout) {
                              seen << QStringLiteral("checkout ")
                                          + Find<QLineEdit>(checkout, QStringLiteral("edtCOSTAMT"))->text();
                              Click(checkout, QStringLiteral("btnOk"));
                          },
                          [this](QWidget *box) {
                              events << QStringLiteral("box ") + MessageBoxText(box);
                              Press(QMessageBox::Ok)(box);
                          }});
        Click(form, QStringLiteral("btnOK"));
        EXPECT_TRUE(chain.Done());
        // Texts() after the first window hold only the box's text, which follows the checkout
        // line.
        return seen + chain.Texts().mid(1);
    }

    static void TypeAmount(QWidget *form, const char *box, const char *text)
    {
        // The box gets focus before typing because the form reacts when a box is entered; for
        // example, a box holding 0 is emptied on entry.
        Find<QLineEdit>(form, QLatin1String(box))->setFocus();
        Type(form, QLatin1String(box), QLatin1String(text));
    }
    static QString Boxes(QWidget *form)
    {
        QStringList texts;
        // The order is paid/gift/total, matching the step tables.
        for (const char *box : {"edtActualAmt", "edtGiftAMT", "edtChargeAMT"})
            texts << Find<QLineEdit>(form, QLatin1String(box))->text();
        return texts.join(QLatin1Char('/'));
    }

    QStringList events;
};

TEST_F(MoneyFormsTest, TheTopUpBoxesKeepTheTotalPaidPlusGift)
{
    // Each step types into one box and checks all three. Paid 500 triggers the rule's gift of 100.
    // A total of 650 makes the gift 650 - 500 = 150. Paid 300 matches no rule, so the gift stays
    // 150 and the total becomes 450.
    Open("TfrmF_Charge", "ChargeClientID", "c1", [](QWidget *form) {
        const struct {
            const char *box;
            const char *text;
            const char *boxes;   // paid/gift/total
        } steps[] = {
            {"edtActualAmt", "500", "500/100/600"},   // the rule's gift
            {"edtChargeAMT", "650", "500/150/650"},   // the total moves the gift
            {"edtActualAmt", "300", "300/150/450"},   // no rule: the gift stays
            {"edtGiftAMT", "20.5", "300/20.5/320.5"}, {"edtActualAmt", "", "/20.5/20.5"},   // a blank box is 0
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.box);
            SCOPED_TRACE(step.text);
            TypeAmount(form, step.box, step.text);
            EXPECT_EQ(Boxes(form).toStdString(), step.boxes);
        }
        // Entering a box holding 0 empties it for typing over.
        TypeAmount(form, "edtActualAmt", "0");
        // Focusing another box and coming back enters edtActualAmt again; WaitFor gives the
        // emptying time to happen.
        Find<QLineEdit>(form, "edtGiftAMT")->setFocus();
        Find<QLineEdit>(form, "edtActualAmt")->setFocus();
        EXPECT_TRUE(WaitFor([form] { return Find<QLineEdit>(form, "edtActualAmt")->text().isEmpty(); }));
    });
}

TEST_F(MoneyFormsTest, TopUpRefusalsChangeNothing)
{
    // In the gift case the total is -100 + 200 = 100, and it is still refused for the negative
    // payment. In the last case, -60 against c1's balance of 50 passes the checkout but fails on
    // save.
    const struct {
        const char *name;
        const char *member;   // empty: the card dialog was cancelled
        const char *paid;
        const char *gift;
        const char *chargeFuzhi;
        const char *refusal;
    } cases[] = {
        {"no member", "", "100", "", "0", "请先读卡！"},
        {"the level refuses top-ups", "nc", "100", "", "0", "该会员级别设置不允许进行充值操作！"},
        {"a total of 0", "c1", "0", "", "0", "充值金额不允许小于0！"},
        {"money out with a gift", "c1", "-100", "200", "0", "充值金额不允许小于0！"},
        {"a stopped member", "st", "100", "", "0", "该会员已停用！"},
        {"a refund top-up beyond the balance", "c1", "-60", "", "1", "充值失败，请联系管理员！\n充值金额不允许小于0！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // CHARGEFUZHI is set for each case; only the last case turns it on.
        AccOpt.Insert(QStringLiteral("CHARGEFUZHI"), QLatin1String(c.chargeFuzhi));
        Open("TfrmF_Charge", "ChargeClientID", c.member, [&](QWidget *form) {
            TypeAmount(form, "edtActualAmt", c.paid);
            if (*c.gift)
                TypeAmount(form, "edtGiftAMT", c.gift);
            QList<std::function<void(QWidget *)>> steps;
            // With CHARGEFUZHI=1 the negative top-up reaches the checkout, which is accepted
            // first, and the refusal box follows it.
            if (qstrcmp(c.chargeFuzhi, "1") == 0)
                steps << [](QWidget *checkout) { Click(checkout, QStringLiteral("btnOk")); };
            // Ok answers the refusal box; Yes answers the question asked when closing with a paid,
            // unsaved checkout.
            steps << Press(QMessageBox::Ok) << Press(QMessageBox::Yes);
            ModalChain chain(steps);
            Click(form, "btnOK");
            // The refusal is the second-to-last window: index 0 with two steps, or index 1 when
            // the checkout step comes first.
            EXPECT_EQ(chain.Texts().value(steps.size() - 2).toStdString(), c.refusal);
            if (qstrcmp(c.refusal, "充值金额不允许小于0！") == 0) {
                // After an amount refusal, focus is put on the total box.
                EXPECT_EQ(form->focusWidget(), Find<QLineEdit>(form, "edtChargeAMT"));
            }
            form->close();   // a paid, unsaved checkout asks first
        });
        // Whatever the refusal, there is no top-up row, c1's balance is still 50 and no notice was
        // sent.
        EXPECT_EQ(Count("select count(*) from T_L_CHARGE"), 0);
        EXPECT_EQ(Scalar("select AMT from T_L_CLIENT where ID='c1'"), "50");
        EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
    }
}

TEST_F(MoneyFormsTest, ATopUpSavesThenReportsInTheWindowsOrderWithoutALogLine)
{
    // TICHENG=1 is what makes the salesman button visible, as checked below.
    AccOpt.Insert(QStringLiteral("TICHENG"), 1);
    const int logLines = Count("select count(*) from T_L_LOG");
    Open("TfrmF_Charge", "ChargeClientID", "c1", [&](QWidget *form) {
        EXPECT_TRUE(Find<QPushButton>(form, "btnSelYeWuYuan")->isVisible());
        TypeAmount(form, "edtActualAmt", "500");
        // An apostrophe in the remark must be saved as typed, as the row check shows.
        SetText(form, "edtRemark", "O'Brien");
        Shot(form, "charge.png");
        // 500 is due at checkout. The saved AMT of 600 adds the rule's gift of 100, and c1's
        // balance goes from 50 to 50 + 600 = 650.
        EXPECT_EQ(OkPayingCash(form), QStringList({"checkout 500", "恭喜，充值成功！"}));
        EXPECT_FALSE(form->isVisible());
    });
    // The success box comes first, then print, SMS and the CZCZ cloud notice, all after the window
    // closed.
    EXPECT_EQ(events, QStringList({"box 恭喜，充值成功！", "print", "sms", "notice CZCZ"}));
    // The form reports ModalResult 1 and clears the member key it was handed.
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("ChargeClientID"), "");
    EXPECT_EQ(Scalar("select AMT from T_L_CLIENT where ID='c1'"), "650");
    // The salesman saved is c1's own '-1'.
    EXPECT_EQ(Row("select AMT, GIVEAMT, REMARK, T_L_YEWUYUAN_ID from T_L_CHARGE"), "600/100/O'Brien/-1");
    EXPECT_EQ(Count("select count(*) from T_L_LOG"), logLines);
}

// An amount too long for its box is refused and the box goes back to what it
// held; the total follows the box brought back as it follows typing, and OK
// checks out and saves what the boxes show. Typed key by key, or scanned at
// once with Enter, whose Enter belongs to the refused entry and presses nothing.
TEST_F(MoneyFormsTest, AnAmountBroughtBackAfterARefusedEntryIsWhatTheTopUpSaves)
{
    const QString beyond = QStringLiteral("只能输入-9,999,999,999,999.99到9,999,999,999,999.99之间的数！");
    const struct {
        const char *name;
        std::function<void(QWidget *)> enter;
    } cases[] = {
        {"typed", [](QWidget *form) { KeyIn(form, "edtActualAmt", "12345678901234567"); }},
        {"scanned with Enter", [](QWidget *form) { ScanIn(form, "edtActualAmt", "123456789012345678"); }},
    };
    int saved = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Open("TfrmF_Charge", "ChargeClientID", "c1", [&](QWidget *form) {
            TypeAmount(form, "edtActualAmt", "500");
            // The whole entry gives exactly one warning, including the scan's Enter.
            const QStringList warnings = WarningsWhile([&] { c.enter(form); });
            EXPECT_EQ(warnings, QStringList{beyond});
            // The boxes are back at 500/100/600, as if the long entry had never happened.
            EXPECT_EQ(Boxes(form).toStdString(), "500/100/600");
            EXPECT_EQ(OkPayingCash(form), QStringList({"checkout 500", "恭喜，充值成功！"}));
        });
        ++saved;
        EXPECT_EQ(Count("select count(*) from T_L_CHARGE"), saved);
        EXPECT_EQ(Count("select count(*) from T_L_CHARGE where AMT=600 and GIVEAMT=100"), saved);
    }
    // Two saves of 600 each: 50 + 600 + 600 = 1250.
    EXPECT_EQ(Scalar("select AMT from T_L_CLIENT where ID='c1'"), "1250");
}

// A save that fails after the checkout: nothing follows it, OK sends the same
// call again without a second checkout, and a changed amount needs one.
TEST_F(MoneyFormsTest, AFailedSaveKeepsTheCheckoutAndOkRetriesOnlyTheSave)
{
    // A native trigger aborts every insert into T_L_CHARGE, so the save fails after the checkout
    // is paid.
    Db().executeNative(
        QStringLiteral("create trigger TR_DOWN before insert on T_L_CHARGE begin select raise(abort, 'down'); end"));
    Open("TfrmF_Charge", "ChargeClientID", "c1", [&](QWidget *form) {
        TypeAmount(form, "edtActualAmt", "100");
        EXPECT_EQ(OkPayingCash(form), QStringList({"checkout 100", "充值失败，请联系管理员！"}));
        // A failed save leaves the window open.
        EXPECT_TRUE(form->isVisible());
        Db().executeNative(QStringLiteral("drop trigger TR_DOWN"));
        // The retry opens only the success box, with no second checkout.
        ModalChain retry({Press(QMessageBox::Ok)});
        Click(form, "btnOK");
        EXPECT_EQ(retry.Texts(), QStringList({"恭喜，充值成功！"}));
    });
    // The failed save adds only its box. Print, SMS and notice come once, after the retried save;
    // the retry's own box is not recorded because it went through retry, not OkPayingCash.
    EXPECT_EQ(events, QStringList({"box 充值失败，请联系管理员！", "print", "sms", "notice CZCZ"}));
    // The balance is 50 + 100 = 150, and there is a single row.
    EXPECT_EQ(Scalar("select AMT from T_L_CLIENT where ID='c1'"), "150");
    EXPECT_EQ(Count("select count(*) from T_L_CHARGE"), 1);
}

TEST_F(MoneyFormsTest, ClosingWithAPaidUnsavedCheckoutAsksAndLogs)
{
    Db().executeNative(
        QStringLiteral("create trigger TR_DOWN before insert on T_L_CHARGE begin select raise(abort, 'down'); end"));
    Open("TfrmF_Charge", "ChargeClientID", "c1", [&](QWidget *form) {
        TypeAmount(form, "edtActualAmt", "100");
        OkPayingCash(form);
        // Another amount is another sale: a new checkout, then the save fails again.
        TypeAmount(form, "edtActualAmt", "120");
        // Changing the amount to 120 makes a new sale, so a new checkout opens for 120.
        EXPECT_EQ(OkPayingCash(form), QStringList({"checkout 120", "充值失败，请联系管理员！"}));
        // No keeps the window open and Yes lets it close; both closes show the same question.
        ModalChain keep({Press(QMessageBox::No)});
        form->close();
        EXPECT_TRUE(form->isVisible());
        ModalChain leave({Press(QMessageBox::Yes)});
        form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(keep.Texts(), leave.Texts());
        EXPECT_TRUE(keep.Texts().value(0).contains(QStringLiteral("保存失败")));
    });
    const QString log = home.readText("ErrorLog.txt");
    EXPECT_EQ(log.count(QStringLiteral("已结账未保存的单据被放弃")), 2) << log.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_CHARGE"), 0);
}

// With FastZK 1 the level's 0.8 applies: 100 x 0.8 = 80 is due and saved as ACTUALAMT and
// CASHCOST, while AMT keeps the typed 100. With FastZK 0 all three are 100.
TEST_F(MoneyFormsTest, QuickConsumptionChecksOutTheDiscountedAmountAndSavesTheTypedOne)
{
    const struct {
        const char *fastZk;
        bool rateShown;
        const char *checkout;
        const char *saved;   // AMT/ACTUALAMT/CASHCOST
    } cases[] = {
        {"1", true, "checkout 80", "100/80/80"},
        {"0", false, "checkout 100", "100/100/100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fastZk);
        // The window reads the option from AccOpt, the procedure from the database.
        AccOpt.Insert(QStringLiteral("FastZK"), QLatin1String(c.fastZk));
        // This also empties T_L_COST, so Row reads only this case's row.
        Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME='FastZK' delete from T_L_COST"),
                     {{QStringLiteral("v"), QLatin1String(c.fastZk)}});
        events.clear();
        Open("TfrmF_FastCost", "FastCostClientID", "c2", [&](QWidget *form) {
            auto *rate = Find<QLabel>(form, "lblInfo");
            // The rate label always holds the level's rate but is visible only when FastZK is on.
            EXPECT_EQ(rate->isVisible(), c.rateShown);
            EXPECT_EQ(rate->text(), QStringLiteral("折扣率：0.8"));
            TypeAmount(form, "edtCOSTAMT", "100");
            Find<QPlainTextEdit>(form, "mmoCOSTREMARK")->setPlainText(QStringLiteral("洗车"));
            Shot(form, "fastcost.png");
            EXPECT_EQ(OkPayingCash(form).value(0).toStdString(), c.checkout);
        });
        EXPECT_EQ(Row("select AMT, ACTUALAMT, CASHCOST from T_L_COST").toStdString(), c.saved);
        EXPECT_EQ(events, QStringList({"box 恭喜，消费成功！", "print", "sms", "notice KSXF"}));
        // The newest log line names the quick consumption and card 802.
        EXPECT_EQ(Scalar("select DESCRIPTION from T_L_LOG order by CREATEDATE desc"),
                  QStringLiteral("用户进行了[快速消费]操作，会员卡号为：[802]"));
    }
}

TEST_F(MoneyFormsTest, QuickConsumptionRefusals)
{
    const struct {
        const char *member;
        const char *amount;
        const char *refusal;
    } cases[] = {
        {"", "10", "请先读卡！"},
        {"c2", "0", "金额必须大于0！"},
        {"c2", "-5", "金额必须大于0！"},
        {"st", "10", "该会员已停用！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        Open("TfrmF_FastCost", "FastCostClientID", c.member, [&](QWidget *form) {
            TypeAmount(form, "edtCOSTAMT", c.amount);
            ModalChain box({Press(QMessageBox::Ok)});
            Click(form, "btnOK");
            EXPECT_EQ(box.Texts().value(0).toStdString(), c.refusal);
        });
    }
    // None of the four refusals saved a consumption row.
    EXPECT_EQ(Count("select count(*) from T_L_COST"), 0);
}

// 会员卡余额为0不允许消费: a member at 0 is refused with the option's words
// before the checkout takes any money; a member with a balance is served.
TEST_F(MoneyFormsTest, WithZeroNoCostAMemberWithoutBalanceIsRefusedBeforeTheCheckout)
{
    // ZERONOCOST is turned on both in the database and in AccOpt.
    Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE='1' where NAME='ZERONOCOST'"));
    AccOpt.Insert(QStringLiteral("ZERONOCOST"), 1);
    // c2's balance is 0, so it is refused; c1, with 50, is then served for 10.
    Open("TfrmF_FastCost", "FastCostClientID", "c2", [&](QWidget *form) {
        TypeAmount(form, "edtCOSTAMT", "10");
        ModalChain box({Press(QMessageBox::Ok)});
        Click(form, "btnOK");
        EXPECT_EQ(box.Texts().value(0), ConsumptionText::ZeroBalance);
        form->close();
    });
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 0);
    Open("TfrmF_FastCost", "FastCostClientID", "c1", [&](QWidget *form) {
        TypeAmount(form, "edtCOSTAMT", "10");
        EXPECT_EQ(OkPayingCash(form).value(1), QStringLiteral("恭喜，消费成功！"));
    });
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 1);
}

// The walk-in customer is offered by the card dialog of the quick consumption.
TEST_F(MoneyFormsTest, TheWalkInCustomerPaysAQuickConsumptionInCash)
{
    Param.Insert(QStringLiteral("FastCostClientID"), QString());
    // With no member handed over, the card dialog opens first, and ticking chkSK chooses the
    // walk-in customer.
    ModalChain chain({[](QWidget *cardDialog) {
                          // The tick accepts at once instead of after 500 ms, before the next step looks.
                          Find<QTimer>(cardDialog, QStringLiteral("tmrOK"))->setInterval(0);
                          Find<QCheckBox>(cardDialog, QStringLiteral("chkSK"))->setChecked(true);
                      },
                      [this](QWidget *form) {
                          TypeAmount(form, "edtCOSTAMT", "12.5");
                          OkPayingCash(form);
                      }});
    ShowFormModal(QStringLiteral("TfrmF_FastCost"));
    EXPECT_TRUE(chain.Done());
    // The row is saved for the walk-in member '-1' with the typed 12.5.
    EXPECT_EQ(Row("select T_L_CLIENT_ID, AMT from T_L_COST"), "-1/12.5");
}

// The real notices: the shipped receipt templates printed to a PDF and the
// shipped SMS texts handed to the main window.
TEST_F(MoneyFormsTest, TheReceiptsAndTheSmsOfBothWindows)
{
    const struct {
        const char *form;
        const char *memberKey;
        const char *box;
        const char *table;
        const char *view;
        const char *smsSwitch;
        QStringList printed;
        const char *sms;
    } cases[] = {
        {"TfrmF_FastCost",
         "FastCostClientID",
         "edtCOSTAMT",
         "T_L_COST",
         "VIW_PRINT_FASTCOST",
         "SMSCOST",
         {"快速消费小票", "36.5"},
         "13900139000 尊敬的韩梅，您的会员卡802消费36.5元，实付36.5元，当前余额0元，积分3。岚禾小店"},
        {"TfrmF_Charge",
         "ChargeClientID",
         "edtActualAmt",
         "T_L_CHARGE",
         "VIW_PRINT_CHARGE",
         "SMSCHARGE",
         {"储值充值小票", "500", "100", "600"},
         "13900139000 尊敬的韩梅，您的会员卡802充值500元，赠送100元，当前余额600元。岚禾小店"},
    };
    // This test uses the real notices, not the recorder.
    InstallSaleNoticesFactory(nullptr);
    // The corp name and c2's mobile must appear in the receipt and the SMS checked below.
    Db().execute(QStringLiteral("update T_F_CORP set VALUE=N'岚禾小店' where NAME='CORPNAME' "
                                "update T_L_CLIENT set MOBILE='13900139000' where ID='c2'"));
    QStringList sms;
    // Records each WM_SENDSMS sent to the main window as the number and the text from Param,
    // joined by a space.
    MainBus().setHandler([&sms](int msg, qintptr, qintptr) -> qintptr {
        if (msg == WM_SENDSMS)
            sms << Param.GetString(QStringLiteral("SMSNumber")) + QLatin1Char(' ')
                       + Param.GetString(QStringLiteral("SMSContent"));
        return 0;
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        // Each view gets its own folder, so each case finds exactly one PDF.
        const QString folder = home.file(QLatin1String(c.view));
        InstallPrintService(std::make_unique<PdfPrintService>(folder));
        // The print view, its TIMES option and the SMS switch are turned on for this case only and
        // cleared after it.
        const QStringList options{QLatin1String(c.view), QLatin1String(c.view) + QStringLiteral("TIMES"),
                                  QLatin1String(c.smsSwitch)};
        for (const QString &option : options)
            AccOpt.Insert(option, 1);
        sms.clear();
        Open(c.form, c.memberKey, "c2", [&c, this](QWidget *form) {
            // The consumption pays 36.5; the top-up pays 500, which the rule turns into a total of
            // 600.
            TypeAmount(form, c.box, c.table == QLatin1String("T_L_COST") ? "36.5" : "500");
            OkPayingCash(form);
        });
        for (const QString &option : options)
            AccOpt.Insert(option, QVariant());

        const QDir pdfs(folder);
        const QStringList files = pdfs.entryList({QStringLiteral("*.pdf")}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const QString receipt = PdfText(pdfs.filePath(files.first()));
        const QString code = Scalar(QStringLiteral("select BILLCODE from ") + QLatin1String(c.table));
        // Besides the case's own figures, the receipt must show the corp name, the member's name,
        // card 802 and the saved bill code.
        for (const QString &shown : c.printed + QStringList{"岚禾小店", "韩梅", "802", code})
            EXPECT_TRUE(receipt.contains(shown)) << shown.toStdString() << " in " << receipt.toStdString();
        EXPECT_EQ(sms, QStringList(QString::fromUtf8(c.sms)));
    }
    // Removes the SMS handler and the PDF printer so later tests do not use them.
    MainBus().setHandler(nullptr);
    InstallPrintService(nullptr);
}

TEST_F(MoneyFormsTest, TheTopUpsKeysAndAnotherMemberFromTheCardDialog)
{
    Open("TfrmF_Charge", "ChargeClientID", "c1", [](QWidget *form) {
        auto *gift = Find<QLineEdit>(form, "edtGiftAMT");
        gift->setFocus();
        // Enter in the gift box moves focus to the total box.
        QTest::keyClick(gift, Qt::Key_Return);
        EXPECT_EQ(form->focusWidget(), Find<QLineEdit>(form, "edtChargeAMT"));

        // The card dialog reads card 802 and replaces the member in the open window; focus goes
        // back to the total box.
        ModalChain card({[](QWidget *dialog) {
            Type(dialog, QStringLiteral("edtCODE"), QStringLiteral("802"));
            Click(dialog, QStringLiteral("btnOK"));
        }});
        Click(form, "btnReadCard");
        EXPECT_EQ(Find<QLineEdit>(form, "edtCODE")->text(), "802");
        EXPECT_EQ(form->focusWidget(), Find<QLineEdit>(form, "edtChargeAMT"));

        // Enter in the paid amount or the total presses OK.
        for (const char *box : {"edtActualAmt", "edtChargeAMT"}) {
            ModalChain refused({Press(QMessageBox::Ok)});
            QTest::keyClick(Find<QLineEdit>(form, QLatin1String(box)), Qt::Key_Return);
            EXPECT_EQ(refused.Texts(), QStringList({"充值金额不允许小于0！"})) << box;
        }
    });
}

// The salesmen: the member's own first, then the multiple pick of F8, or none.
TEST_F(MoneyFormsTest, TheQuickConsumptionsSalesmenArePickedOrCleared)
{
    AccOpt.Insert(QStringLiteral("TICHENG"), 1);
    // A second employee gives the pick-all two salesmen to select.
    Db().execute(QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME) values('e2', '002', N'小王')"));
    const struct {
        bool clear;
        const char *label;
        const char *saved;
    } cases[] = {
        {false, "业务员：系统管理员,小王", "-1,e2"},
        {true, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        Db().execute(QStringLiteral("delete from T_L_COST"));
        Open("TfrmF_FastCost", "FastCostClientID", "c2", [&](QWidget *form) {
            // Either ticks chkClear or selects every salesman from the dialog's menu, then
            // confirms.
            ModalChain pick({[&c](QWidget *dialog) {
                if (c.clear)
                    Find<QCheckBox>(dialog, QStringLiteral("chkClear"))->setChecked(true);
                else
                    dialog->findChild<QAction *>(QStringLiteral("mnuAllSel"))->trigger();
                Click(dialog, QStringLiteral("btnOK"));
            }});
            // F8 opens the salesman pick.
            QTest::keyClick(form, Qt::Key_F8);
            EXPECT_TRUE(pick.Done());
            EXPECT_EQ(Find<QLabel>(form, "lblYEWUYUAN")->text().toStdString(), c.label);
            TypeAmount(form, "edtCOSTAMT", "10");
            OkPayingCash(form);
        });
        // The ids are saved joined by commas, "-1,e2", or as empty when cleared.
        EXPECT_EQ(Scalar("select T_L_YEWUYUAN_ID from T_L_COST").toStdString(), c.saved);
    }
}

// The member's end date in the member panel of each money window reads as
// the reports show dates, not as stored.
TEST_F(MoneyFormsTest, TheMemberPanelsShowTheEndDateAsADate)
{
    // The end date is stored as ISO text.
    Db().execute(QStringLiteral("update T_L_CLIENT set ENDDATE='2027-12-15' where ID='c1'"));
    // DateToStr formats the date as the reports show it, and each window's edit must hold that
    // text.
    const QString shown = DateToStr(QDate(2027, 12, 15));
    // The four money windows, each with the Param key it reads its member from.
    for (const auto &[form, key] : {std::pair{"TfrmF_Charge", "ChargeClientID"},
                                    {"TfrmF_FastCost", "FastCostClientID"},
                                    {"TfrmF_Cost", "CostClientID"},
                                    {"TfrmF_CostJC", "CostJCClientID"}}) {
        SCOPED_TRACE(form);
        Open(form, key, "c1", [&shown](QWidget *window) {
            EXPECT_EQ(Find<QLineEdit>(window, QStringLiteral("edtENDDATE"))->text(), shown);
            // The screenshot is named after the window's object name.
            Shot(window, (QStringLiteral("end-date-") + window->objectName() + ".png").toUtf8().constData());
        });
    }
}

}   // namespace
