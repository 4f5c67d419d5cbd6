// The card-operation forms offscreen on the shipped database, with the card
// dialog faked under its real class name: what each form sends, and that a
// refusal anywhere sends nothing.
#include "OperatorAtShop.h"
#include "core/data/DBConnection.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "database/kit/Texts.h"
#include "members/CardOperations.h"
#include "platform/base/FormatSettings.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "support/FormDriver.h"
#include "support/FormSwap.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The card dialog: gives the member the test names, or is cancelled.
class FakeCardInput : public QDialog {
public:
    // Keeps the member id the test wants the dialog to give; an empty id stands for a cancelled
    // dialog.
    FakeCardInput(QWidget *owner, const QString &member) : QDialog(owner), member_(member) { }
    // Writes the member into Param under T_L_CLIENT_ID even when it is empty, and returns 1 for a
    // named member or 2 for an empty one. The form under test gets no real dialog at all, only
    // this result and the Param value.
    int exec() override
    {
        Param.Insert(QStringLiteral("T_L_CLIENT_ID"), member_);
        return member_.isEmpty() ? 2 : 1;
    }

private:
    // Copied from cardAnswer when the dialog is built, so a later change to cardAnswer reaches
    // only the next dialog.
    QString member_;
};

// One Ok for the confirmation box and one for the message that follows it; the tests read the
// second text as the success message.
const QList<QMessageBox::StandardButton> kConfirmAndClose{QMessageBox::Ok, QMessageBox::Ok};

// Each test starts from the shipped database plus the rows SetUp adds, with the card dialog faked,
// and compares database state or message texts.
class CardOperationFormsTest : public ShopDatabaseTest {
protected:
    // The seed rows give every test the same cast: M1 and M2 active in shop '-1', M3 stopped, a
    // second shop s2, count goods J1, J2 (no code) and stopped J3, M1 holding 5 of J1, and a
    // change record that marks LOST1 and LOSTF as lost numbers.
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'东店') "
            "insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_SHOP_ID, AMT, JF, YAJIN, CARDBACKNO) values "
            "('M1', 'C1', N'甲', '13900000001', '-1', 100.5, 500, 20, 'F1'), "
            "('M2', 'C2', N'乙', '13900000002', '-1', 10, 5, 30, 'F2') "
            "insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID, AMT, JF, ISSTOP) values('M3', 'C3', N'丙', '-1', 1, "
            "1, 1) "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('J1', 'j1', N'按摩'), ('J2', '', N'足疗') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME, ISSTOP) values('J3', 'j3', N'停售', 1) "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('B1', 'M1', 'J1', 5) "
            "insert into T_L_CHANGERECORD(ID, T_L_CLIENT_ID, OLDCODE, OLDCARDBACKNO, \"LIMIT\") "
            "values('R0', 'x', 'LOST1', 'LOSTF', 1)");
        // Runs before the fake is registered, so operator settings are in place before any form
        // opens.
        WorkAsAdministratorInHeadShop();
        // Replaces the real card dialog under its registered class name, so every form that asks
        // for a card gets a FakeCardInput.
        fakes = std::make_unique<FormSwap>();
        // Counts each dialog built, which lets a test prove a form asked for a card or never did.
        fakes->Replace("TfrmF_CardInput", [this](QWidget *owner) -> QDialog * {
            ++cardInputs;
            return new FakeCardInput(owner, cardAnswer);
        });
    }
    void TearDown() override
    {
        // Drops the FormSwap first, then clears BACKYAJIN and puts UserID back to "-1", because
        // single tests change both and later tests expect the defaults.
        fakes.reset();
        AccOpt.Insert("BACKYAJIN", QVariant());
        AppInfo.Insert("UserID", "-1");
        ShopDatabaseTest::TearDown();
    }

    // Sends the text in one call, so SetUp can pass several insert statements as one batch.
    static void Run(const QString &sql) { MainConn->Direct().execute(sql); }

    // Opens the form with the member under its key (empty: from the menu),
    // runs the steps and closes what is still open; the modal result.
    static int Open(const QString &formClass, const QString &member, const std::function<void(QWidget *)> &steps)
    {
        // Hands the member to the form the way its caller would; the key comes from the operation
        // table, so each form reads its own key.
        Param.Insert(CardOperationOf(formClass).handOverKey, member);
        // The callback runs once the modal form is shown; closing a form the steps left open lets
        // ShowFormModal return.
        ModalAnswer form([&](QWidget *w) {
            steps(w);
            if (w->isVisible())
                w->close();
        });
        ShowFormModal(formClass);
        // A form that never showed would leave the steps unrun, so this catches a form that
        // refused to open.
        EXPECT_TRUE(form.answered()) << formClass.toStdString();
        // The form's modal result is read back from Param after it closes; tests that close
        // through Open see 2 here, a save sees 1.
        return Param.GetInteger("ModalResult");
    }

    // The rows as "a b | c d | ".
    static QString Rows(const char *sql)
    {
        // Joins each value with a space and ends each row with "| ", so rows (J1, 3) and (J2, 5)
        // read "J1 3 | J2 5 | ".
        QString text;
        for (const QVariantList &row : MainConn->Direct().query(QString::fromUtf8(sql)).rows) {
            for (const QVariant &value : row)
                text += value.toString() + QLatin1Char(' ');
            text += QStringLiteral("| ");
        }
        return text;
    }
    // Every value the operations change.
    static QString State()
    {
        // Gathers member columns, count rows, the ids in every change table and the type-3 log
        // texts, so one string comparison shows whether any operation wrote anything.
        QString text;
        for (const char *sql :
             {"select ID, CODE, CARDBACKNO, AMT, JF, YAJIN, T_L_SHOP_ID, ENDDATE, BBACK from T_L_CLIENT order by ID",
              "select T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES from T_L_JC_LAST order by 1, 2",
              "select ID from T_L_CHANGEAMT union all select ID from T_L_CHANGEJF union all select ID from T_L_MOVEAMT "
              "union all select ID from T_L_MOVEJF union all select ID from T_L_BACK union all select ID from "
              "T_L_CHANGESHOP union all select ID from T_L_CHANGEJC union all select ID from T_L_CHANGERECORD",
              "select DESCRIPTION from T_L_LOG where LOGTYPE=3"})
            text += Rows(sql);
        return text;
    }
    // Goes through Scalar, so the value is compared as text: AMT 130.5 reads "130.5".
    QString Value(const QString &sql) { return Scalar(sql); }
    // Counts only log type 3, the lines card operations write.
    int LogLines() { return Count("select count(*) from T_L_LOG where LOGTYPE=3"); }

    // Held in a pointer so TearDown can end the replacement before the base fixture tears down.
    std::unique_ptr<FormSwap> fakes;
    // Empty by default, so every card dialog counts as cancelled unless a test names a member.
    QString cardAnswer;
    int cardInputs = 0;
};

// Find fails the test when no line edit has that name.
QString TextOf(QWidget *form, const char *name)
{
    return Find<QLineEdit>(form, QString::fromLatin1(name))->text();
}

// Opened from the menu (empty member) with the card dialog cancelled, each form must refuse OK
// with its no-member text and stay open.
TEST_F(CardOperationFormsTest, FromTheMenuWithTheCardCancelledEveryFormAsksForACardAndSendsNothing)
{
    // Taken once before the loop, so a write by any form fails the final comparison.
    const QString before = State();
    // Set once before the loop; checked after each form to prove none of them overwrites it.
    Param.Insert("ModalType", "EDITCLIENT");
    for (const CardOperation &operation : CardOperations()) {
        const std::string name = operation.formClass.toStdString();
        // Reset per form so the count below belongs to that form alone.
        cardInputs = 0;
        Open(operation.formClass, "", [&](QWidget *form) {
            EXPECT_EQ(form->windowTitle(), operation.caption) << name;
            // Only one box is expected: the refusal, with no confirmation first.
            EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{operation.noMember}) << name;
            EXPECT_TRUE(form->isVisible()) << name;
        });
        // Every form but the card replacement asks for a card once; the replacement takes its old
        // number typed into edtO and opens no dialog.
        EXPECT_EQ(cardInputs, operation.formClass == "TfrmF_ChangeCard" ? 0 : 1) << name;
        EXPECT_EQ(Param.GetString("ModalType"), "EDITCLIENT") << name;
    }
    EXPECT_EQ(State(), before);
}

// The member check of each business code, then the confirmation: a refused
// member and a Cancel send nothing and leave the form open.
TEST_F(CardOperationFormsTest, ARefusedMemberOrACancelledConfirmationSendsNothing)
{
    // Each operation with a business code gets the stopped member M3; forms without one are
    // skipped.
    const QString before = State();
    for (const CardOperation &operation : CardOperations()) {
        if (operation.businessCode.isEmpty())
            continue;
        const std::string name = operation.formClass.toStdString();
        // The other inputs are filled with values that pass their own checks, a real other card
        // C2, amounts of 1 and shop s2, so the stopped-member check is what refuses.
        Open(operation.formClass, "M3", [&](QWidget *form) {
            for (const char *box : {"edtIN", "edtINAMT", "edtINJF"})
                if (form->findChild<QLineEdit *>(box))
                    SetText(form, box, box == QLatin1String("edtIN") ? "C2" : "1");
            if (auto *shops = form->findChild<KeyedComboBox *>("cbxNEW"))
                shops->SelectKey("s2");
            // value(0) is the first message shown, the stopped-member refusal; the form must stay
            // open after it.
            EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}).value(0), "该会员已停用！") << name;
            EXPECT_TRUE(form->isVisible()) << name;
        });
        // After the form closes the handed-over key is empty, although Open set it to M3.
        EXPECT_TRUE(Param.GetString(operation.handOverKey).isEmpty()) << name;
    }
    // Passes every check but answers Cancel at the confirmation, which must send nothing.
    Open("TfrmF_AmtChange", "M1", [&](QWidget *form) {
        Type(form, "edtCHANGEAMT", "5");
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Cancel}), QStringList{"确定执行余额调整操作？"});
        EXPECT_TRUE(form->isVisible());
    });
    EXPECT_EQ(State(), before);
}

// The balance changed by another workstation after the form read it: the
// procedure refuses the stale current value, the form says so and stays.
TEST_F(CardOperationFormsTest, ARefusedSaveShowsTheFailureAndKeepsTheFormOpen)
{
    // Steps run after the form has read M1's balance 100.5.
    Open("TfrmF_AmtChange", "M1", [&](QWidget *form) {
        // Changes the stored balance behind the open form, so the current value it sends is stale.
        Run("update T_L_CLIENT set AMT=99 where ID='M1'");
        // Taken after the outside update, so only a write by the form shows up in the comparison.
        const QString before = State();
        Type(form, "edtCHANGEAMT", "5");
        // The confirmation is accepted, then the failure text carries the procedure's
        // stale-current reason after the form's own text.
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok, QMessageBox::Ok}),
                  (QStringList{"确定执行余额调整操作？",
                               "会员余额调整失败，请联系管理员！\n" + CardOperationText::StaleCurrent}));
        EXPECT_TRUE(form->isVisible());
        // OK must be usable again so the operator can retry.
        EXPECT_TRUE(Find<QPushButton>(form, "btnOK")->isEnabled());
        EXPECT_EQ(State(), before);
    });
    // 2 because Open closed the form itself after the refusal.
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

// Current, after and change in both adjustments: typing either box sets
// the other; the procedure applies the change and the log names the card.
TEST_F(CardOperationFormsTest, AdjustmentsKeepAfterEqualToCurrentPlusChange)
{
    // Each case types one box and checks the other box, the stored value and one log line.
    const struct {
        const char *form;
        const char *box;
        const char *typed;
        const char *other;
        const char *shown;
        const char *check;
        const char *stored;
    } cases[] = {
        {"TfrmF_AmtChange", "edtCHANGEAMT", "30", "edtLASTAMT", "130.5", "select AMT from T_L_CLIENT where ID='M1'",
         "130.5"},
        {"TfrmF_AmtChange", "edtLASTAMT", "80", "edtCHANGEAMT", "-20.5", "select AMT from T_L_CLIENT where ID='M1'",
         "80"},
        {"TfrmF_JFChange", "edtCHANGEJF", "-200", "edtLASTJF", "300", "select JF from T_L_CLIENT where ID='M1'", "300"},
    };
    // Worked values: 100.5 + 30 = 130.5 shown in the after box; after 80 gives change 80 − 100.5 =
    // −20.5; points 500 − 200 = 300.
    for (const auto &c : cases) {
        // Puts M1 back to 100.5 and 500 before every case, because the case before it changed
        // them.
        Run("update T_L_CLIENT set AMT=100.5, JF=500 where ID='M1'");
        // Read per case, so each save must add exactly one log line.
        const int logs = LogLines();
        const int result = Open(c.form, "M1", [&](QWidget *form) {
            Type(form, c.box, c.typed);
            EXPECT_EQ(TextOf(form, c.other), c.shown) << c.form << c.typed;
            const QStringList texts = ClickAnswering(form, "btnOK", kConfirmAndClose);
            EXPECT_EQ(texts.value(1), CardOperationOf(c.form).success) << texts.join('/').toStdString();
        });
        // A saved adjustment closes the form with result 1.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Value(c.check), c.stored) << c.form << c.typed;
        EXPECT_EQ(LogLines(), logs + 1);
    }
    // Only the second case sent a negative balance change, so one row: −20.5 with after value 80.
    EXPECT_EQ(Rows("select AMT, AFTERVALUE from T_L_CHANGEAMT where AMT<0"), "-20.5 80 | ");
    // The points adjustment also writes a T_L_JF row for the member with the change −200.
    EXPECT_EQ(Value("select count(*) from T_L_JF where T_L_CLIENT_ID='M1' and JF=-200"), "1");
    // Newest type-3 line is the points adjustment and names the card code C1, not the member id.
    EXPECT_EQ(Value("select DESCRIPTION from T_L_LOG where LOGTYPE=3 order by CREATEDATE desc"),
              "用户进行了[会员积分调整]操作，会员卡号为：[C1]");
}

// A change too long for its box is refused and the box goes back to what it
// held: the after value follows it as it follows typing, and OK sends what
// the boxes show (the procedure refuses an after that is not current + change).
// Typed key by key, or scanned at once with an Enter that presses nothing.
TEST_F(CardOperationFormsTest, AChangeBroughtBackAfterARefusedEntryIsWhatTheAdjustmentSaves)
{
    // Each case types a valid change 30 first, then enters too many digits in the same box.
    const struct {
        const char *name;
        const char *form;
        const char *box;
        const char *other;
        const char *keys;
        bool scanned;
        const char *warning;
        const char *check;
        const char *stored;
    } cases[] = {
        {"balance typed", "TfrmF_AmtChange", "edtCHANGEAMT", "edtLASTAMT", "12345678901234567", false,
         "只能输入-9,999,999,999,999.99到9,999,999,999,999.99之间的数！", "select AMT from T_L_CLIENT where ID='M1'",
         "130.5"},
        {"balance scanned", "TfrmF_AmtChange", "edtCHANGEAMT", "edtLASTAMT", "123456789012345678", true,
         "只能输入-9,999,999,999,999.99到9,999,999,999,999.99之间的数！", "select AMT from T_L_CLIENT where ID='M1'",
         "130.5"},
        {"points scanned", "TfrmF_JFChange", "edtCHANGEJF", "edtLASTJF", "123456789012345678", true,
         "只能输入-9,999,999,999,999到9,999,999,999,999之间的整数！", "select JF from T_L_CLIENT where ID='M1'", "530"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case so the after value starts from 100.5 and 500.
        Run("update T_L_CLIENT set AMT=100.5, JF=500 where ID='M1'");
        const int result = Open(c.form, "M1", [&](QWidget *form) {
            // Sets change 30, so the after box shows 130.5 or 530 before the refused entry.
            Type(form, c.box, "30");
            // Collects the warning boxes shown while the long number is entered; exactly one is
            // expected.
            const QStringList warnings = WarningsWhile([&] {
                if (c.scanned)
                    ScanIn(form, c.box, c.keys);
                else
                    KeyIn(form, c.box, c.keys);
            });
            EXPECT_EQ(warnings, QStringList{QString::fromUtf8(c.warning)});
            // The refused entry leaves the box as it was before, 30.
            EXPECT_EQ(TextOf(form, c.box), "30");
            // The after box still agrees with change 30, so what OK sends stays consistent.
            EXPECT_EQ(TextOf(form, c.other), c.stored);
            const QStringList texts = ClickAnswering(form, "btnOK", kConfirmAndClose);
            EXPECT_EQ(texts.value(1), CardOperationOf(c.form).success) << texts.join('/').toStdString();
        });
        EXPECT_EQ(result, 1);
        // Stored 130.5 and 530 show the save used 30 and not the refused digits.
        EXPECT_EQ(Value(c.check), c.stored);
    }
}

// A count 5 lowered to 3 by the after box; a goods without a row shows 0
// and gets one; stopped goods are not offered.
TEST_F(CardOperationFormsTest, CountAdjustmentChangesTheChosenGoodsCount)
{
    // M1 holds 5 of J1, the first item offered.
    Open("TfrmF_JCChange", "M1", [&](QWidget *form) {
        auto *goods = Find<KeyedComboBox>(form, "cbxGoods");
        // Two items only: stopped J3 is not offered.
        ASSERT_EQ(goods->count(), 2);
        EXPECT_EQ(goods->itemText(0), "[j1]按摩");
        // J2 has an empty code, so it shows its name with no bracketed code.
        EXPECT_EQ(goods->itemText(1), "足疗");
        EXPECT_EQ(TextOf(form, "edtNOWTIMES"), "5");
        // Typing the after count 3 against the current 5 derives a change of −2, which the box
        // shows as "(2)".
        Type(form, "edtLASTTIMES", "3");
        EXPECT_EQ(TextOf(form, "edtCHANGETIMES"), "(2)");
        ClickAnswering(form, "btnOK", kConfirmAndClose);
    });
    Open("TfrmF_JCChange", "M1", [&](QWidget *form) {
        // The second item, J2, has no count row for M1.
        Find<KeyedComboBox>(form, "cbxGoods")->setCurrentIndex(1);
        EXPECT_EQ(TextOf(form, "edtNOWTIMES"), "0");
        // Change 5 from 0 makes after 5; saving adds a row.
        Type(form, "edtCHANGETIMES", "5");
        EXPECT_EQ(TextOf(form, "edtLASTTIMES"), "5");
        ClickAnswering(form, "btnOK", kConfirmAndClose);
    });
    // J1 lowered from 5 to 3 and a new J2 row with 5.
    EXPECT_EQ(Rows("select T_L_GOODS_JC_ID, TIMES from T_L_JC_LAST where T_L_CLIENT_ID='M1' order by 1"),
              "J1 3 | J2 5 | ");
}

// An operator other than the administrator is offered the count goods open
// to every shop and those shown in one of the shops he may see.
TEST_F(CardOperationFormsTest, CountGoodsFollowTheOperatorsShops)
{
    // J4 is shop-limited and shown in s2; J5 is shown in s3 and set not shown (SHOW 0) in s2.
    Run("insert into T_L_GOODS_JC(ID, CODE, NAME, SHOPPRI) values('J4', 'j4', N'东店专项', 1), ('J5', 'j5', "
        "N'他店专项', 1) "
        "insert into T_L_GOODS_JC_SHOP(T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW) values('J4', 's2', 1), ('J5', 's3', 1), "
        "('J5', 's2', 0)");
    // The new goods and shop rows are inserted after SetUp, so cached dictionaries are refreshed
    // before a form reads them.
    RefreshDictCaches();
    // Builds the offer list for one operator; UserID is reset in TearDown.
    const auto offered = [&](const QString &user) {
        AppInfo.Insert("UserID", user);
        QStringList texts;
        Open("TfrmF_JCChange", "M1", [&](QWidget *form) {
            auto *goods = Find<KeyedComboBox>(form, "cbxGoods");
            for (int i = 0; i < goods->count(); ++i)
                texts << goods->itemText(i);
        });
        return texts;
    };
    // The operator may see the head shop '-1' and s2.
    AppInfo.Insert("ShopPri", "('-1','s2')");
    // E1 gets J4 through s2 but not J5, which is hidden in s2 and shown only in s3, outside his
    // shops.
    EXPECT_EQ(offered("E1"), (QStringList{"[j1]按摩", "足疗", "[j4]东店专项"}));
    // Operator "-1" is offered all four open goods whatever the shop rows say.
    EXPECT_EQ(offered("-1"), (QStringList{"[j1]按摩", "足疗", "[j4]东店专项", "[j5]他店专项"}));
}

// Each refusal of a transfer comes before any database check.
TEST_F(CardOperationFormsTest, TransfersRefuseTheirOwnCardAnUnknownCardAndAmountsNotAboveZero)
{
    // No case may change anything, checked once after all of them.
    const QString before = State();
    const struct {
        const char *form;
        const char *card;
        const char *amount;
        const char *refusal;
    } cases[] = {
        {"TfrmF_MoveAmt", "c1", "5", "转入转出卡号不能相同！"},
        {"TfrmF_MoveAmt", "C9", "5", "转入卡号不存在！"},
        {"TfrmF_MoveAmt", "C2' or '1'='1", "5", "转入卡号不存在！"},
        {"TfrmF_MoveAmt", "C2", "0", "转入金额不正确！"},
        {"TfrmF_MoveAmt", "C2", "-1", "转入金额不正确！"},
        {"TfrmF_MoveJF", "C1", "5", "转入转出卡号不能相同！"},
        {"TfrmF_MoveJF", "C2", "", "转入积分不正确！"},
    };
    // The first case's "c1" shows the own-card check ignores case against C1; the quoted text
    // finds no card; 0, −1 and blank amounts are refused.
    for (const auto &c : cases)
        Open(c.form, "M1", [&](QWidget *form) {
            SetText(form, "edtIN", c.card);
            // Editing-finished makes the form look up the typed card before OK.
            emit Find<QLineEdit>(form, "edtIN")->editingFinished();
            // Amount and points transfers keep the amount in different boxes.
            SetText(form, QString::fromLatin1(c.form) == "TfrmF_MoveAmt" ? "edtINAMT" : "edtINJF", c.amount);
            EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{c.refusal}) << c.form << c.card;
        });
    // A number changed after a valid one forgets the member found for it.
    Open("TfrmF_MoveAmt", "M1", [&](QWidget *form) {
        SetText(form, "edtIN", "C2");
        emit Find<QLineEdit>(form, "edtIN")->editingFinished();
        EXPECT_EQ(TextOf(form, "edtINNAME"), "乙");
        // Changed without an editing-finished, so no new lookup runs; OK must still refuse C9
        // rather than send to the member found for C2.
        SetText(form, "edtIN", "C9");
        SetText(form, "edtINAMT", "5");
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{"转入卡号不存在！"});
    });
    EXPECT_EQ(State(), before);
}

// An amount box left blank or typed empty is no amount above 0: refused with
// the form's own text before any database check, nothing sent.
TEST_F(CardOperationFormsTest, ATransferWithABlankAmountIsRefusedAsNoAmount)
{
    const QString before = State();
    const struct {
        const char *form;
        const char *box;
        const char *typed;
        const char *refusal;
    } cases[] = {
        {"TfrmF_MoveAmt", "edtINAMT", "", "转入金额不正确！"},
        {"TfrmF_MoveAmt", "edtINAMT", " ", "转入金额不正确！"},
        {"TfrmF_MoveJF", "edtINJF", "", "转入积分不正确！"},
        {"TfrmF_MoveJF", "edtINJF", " ", "转入积分不正确！"},
    };
    // The card is valid and looked up, so only the blank amount can cause the refusal.
    for (const auto &c : cases)
        Open(c.form, "M1", [&](QWidget *form) {
            KeyIn(form, "edtIN", "C2");
            // The comment beside this line gives the reason the signal is emitted by hand.
            emit Find<QLineEdit>(form, "edtIN")->editingFinished();   // an offscreen window may not pass focus on
            // The box first holds a valid 5, so the refusal comes from what c.typed leaves behind.
            KeyIn(form, c.box, "5");
            KeyIn(form, c.box, c.typed);
            // The found member is still shown, proving the card did not cause the refusal.
            EXPECT_EQ(TextOf(form, "edtINNAME"), "乙") << c.form;
            EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{c.refusal}) << c.form;
        });
    EXPECT_EQ(State(), before);
}

TEST_F(CardOperationFormsTest, TransfersMoveBalanceAndPointsToTheReceivingCard)
{
    Open("TfrmF_MoveAmt", "M1", [&](QWidget *form) {
        // The label shows M1's balance before the transfer.
        EXPECT_EQ(Find<QLabel>(form, "lblInfo")->text(), "当前会员余额：100.5元");
        SetText(form, "edtIN", "C2");
        SetText(form, "edtINAMT", "0.5");
        // The remark holds a quote, and it must come back stored as typed.
        SetText(form, "edtREMARK", "O'Brien 转");
        ClickAnswering(form, "btnOK", kConfirmAndClose);
    });
    Open("TfrmF_MoveJF", "M2", [&](QWidget *form) {
        SetText(form, "edtIN", "C1");
        SetText(form, "edtINJF", "5");
        ClickAnswering(form, "btnOK", kConfirmAndClose);
    });
    // M1 sends 0.5 of 100.5 to M2 (10 + 0.5); M2 sends all 5 points to M1 (500 + 5).
    EXPECT_EQ(Rows("select ID, AMT, JF from T_L_CLIENT where ID in ('M1','M2') order by ID"),
              "M1 100 505 | M2 10.5 0 | ");
    EXPECT_EQ(Value("select REMARK from T_L_MOVEAMT"), "O'Brien 转");
}

// The old number must be the member found; the new numbers free and not
// lost; the statement then moves the member to them.
TEST_F(CardOperationFormsTest, ReplacementRefusesLostAndTakenNumbersAndMovesTheMember)
{
    // Opened by card code C1, not member id, as the replacement form is handed it.
    const QString before = State();
    const struct {
        const char *oldBox;
        const char *number;
        const char *face;
        const char *refusal;
    } refused[] = {
        {"C2", "N1", "", "请输入旧会员卡号！"},
        {"C1", "", "", "请输入新会员卡号！"},
        {"C1", "LOST1", "", "该卡号已经挂失，不能再次使用！"},
        {"C1", "N1", "LOSTF", "该卡面号已经挂失，不能再次使用！"},
        {"C1", "C2", "", "新卡号已被其他人使用！"},
        {"C1", "N1", "F2", "新卡面号已被其他人使用！"},
    };
    // Rows cover an old number that is not the member's, an empty new number, a lost number, a
    // lost face number, a number in use and a face in use.
    for (const auto &c : refused)
        Open("TfrmF_ChangeCard", "C1", [&](QWidget *form) {
            EXPECT_EQ(TextOf(form, "edtName"), "甲");
            // The form starts with the handed-over code in the old-number box.
            EXPECT_EQ(TextOf(form, "edtO"), "C1");
            SetText(form, "edtO", c.oldBox);
            SetText(form, "edtN", c.number);
            SetText(form, "edtCARDBACKNO", c.face);
            EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{c.refusal}) << c.number;
        });
    // Opened from the menu, the old number is typed and looked up with Enter.
    Open("TfrmF_ChangeCard", "", [&](QWidget *form) {
        Type(form, "edtO", "C1' or '1'='1");
        // Answers the not-found box the lookup raises; answered() proves it appeared.
        ModalAnswer missing([](QWidget *box) {
            EXPECT_EQ(MessageBoxText(box), "卡号不存在！");
            box->close();
        });
        emit Find<QLineEdit>(form, "edtO")->returnPressed();
        EXPECT_TRUE(missing.answered());
        // No member is filled in for the quoted text.
        EXPECT_TRUE(TextOf(form, "edtName").isEmpty());
    });
    EXPECT_EQ(State(), before);
    // A valid replacement: old C1 found by Enter, new N1 free, face left empty, edtA 10.
    const int result = Open("TfrmF_ChangeCard", "", [&](QWidget *form) {
        Type(form, "edtO", "C1");
        emit Find<QLineEdit>(form, "edtO")->returnPressed();
        EXPECT_EQ(TextOf(form, "edtAMT"), "100.5");
        SetText(form, "edtN", "N1");
        SetText(form, "edtA", "10");
        ClickAnswering(form, "btnOK", kConfirmAndClose);
    });
    EXPECT_EQ(result, 1);
    // The face number is empty in the form and stored as null.
    EXPECT_EQ(Rows("select CODE, isnull(CARDBACKNO, 'null') from T_L_CLIENT where ID='M1'"), "N1 null | ");
    // The change record keeps old code C1 and face F1, LIMIT 1 and amount 10 from edtA.
    EXPECT_EQ(Rows("select OLDCODE, OLDCARDBACKNO, \"LIMIT\", AMT from T_L_CHANGERECORD where ID<>'R0'"),
              "C1 F1 1 10 | ");
    // The log names the old card code C1.
    EXPECT_EQ(Value("select DESCRIPTION from T_L_LOG where LOGTYPE=3"),
              "用户进行了[会员挂失/换卡]操作，会员卡号为：[C1]");
}

// A database whose change records have no LIMIT column keeps no numbers out
// of use: no blacklist probe is sent, the number is only checked as free.
TEST_F(CardOperationFormsTest, WithoutTheLimitColumnNoBlacklistProbeIsSent)
{
    // The view is dropped first because it is built on the table; the new table has the same lost
    // numbers but no LIMIT column.
    MainConn->Direct().executeNative(
        "DROP VIEW VIW_PRINT_CHANGECARD; DROP TABLE T_L_CHANGERECORD; "
        "CREATE TABLE T_L_CHANGERECORD (ID NVARCHAR(50), T_L_CLIENT_ID NVARCHAR(50), OLDCODE NVARCHAR(50), "
        "OLDCARDBACKNO NVARCHAR(50)); INSERT INTO T_L_CHANGERECORD VALUES('R0', 'x', 'LOST1', 'LOSTF')");
    QStringList statements;
    // Records every statement sent while the form runs.
    MainConn->SetStatementObserver([&](const QString &sql, const QStringList &) { statements << sql; });
    Open("TfrmF_ChangeCard", "C1", [&](QWidget *form) {
        // LOST1 would be refused with LIMIT present; here it reaches the confirmation.
        SetText(form, "edtN", "LOST1");
        SetText(form, "edtCARDBACKNO", "C2");
        // Cancel at the confirmation stops the save, so only the checks ran.
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Cancel}), QStringList{"确定执行换卡操作？"});
    });
    MainConn->SetStatementObserver(nullptr);
    // No statement touches OLDCODE, the lost-number lookup.
    EXPECT_TRUE(statements.filter("OLDCODE").isEmpty()) << statements.join('\n').toStdString();
    // The new number is still checked against member codes.
    EXPECT_FALSE(statements.filter("where CODE='LOST1'").isEmpty());
}

// The refund starts at the balance, the deposit follows the tick and the
// member read last; both are bounded by what the card holds.
TEST_F(CardOperationFormsTest, ReturnPresetsFollowTheMemberReadLastAndStayWithinTheCard)
{
    // Turns on deposit refund; TearDown clears it.
    AccOpt.Insert("BACKYAJIN", 1);
    // Sets every count row to 5; only M1's row exists.
    Run("update T_L_JC_LAST set TIMES=5");
    const QString before = State();
    Open("TfrmF_T_L_BACK", "M1", [&](QWidget *form) {
        // Refund preset is M1's full balance 100.5, deposit preset his 20.
        EXPECT_EQ(TextOf(form, "edtBACK"), "100.5");
        EXPECT_EQ(TextOf(form, "edtYAJIN"), "20");
        // One count row, M1's J1.
        EXPECT_EQ(Find<GridView>(form, "grdData")->Data()->RecordCount(), 1);
        Find<QCheckBox>(form, "chkYAJIN")->setChecked(false);
        // Unticked, the deposit to return drops to 0; ticking again restores it.
        EXPECT_EQ(TextOf(form, "edtYAJIN"), "0");
        Find<QCheckBox>(form, "chkYAJIN")->setChecked(true);
        // 100.51 is above the balance 100.5, so refused.
        SetText(form, "edtBACK", "100.51");
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}).value(0), "退款金额不能小于0或大于卡内余额！");
        SetText(form, "edtBACK", "100");
        // 21 is above the deposit 20, so refused.
        SetText(form, "edtYAJIN", "21");
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}).value(0), "退还押金不能小于0或大于卡押金！");
        // Set before clicking, so the next card dialog gives M2.
        cardAnswer = "M2";
        Click(form, "btnReadCard");
        EXPECT_EQ(TextOf(form, "edtCODE"), "C2");
        // Presets follow M2: balance 10, deposit 30, and no count rows.
        EXPECT_EQ(TextOf(form, "edtBACK"), "10");
        EXPECT_EQ(TextOf(form, "edtYAJIN"), "30");
        EXPECT_EQ(Find<GridView>(form, "grdData")->Data()->RecordCount(), 0);
        // The two refusals and the card read wrote nothing.
        EXPECT_EQ(State(), before);
        ClickAnswering(form, "btnOK", kConfirmAndClose);
    });
    // M2's balance and deposit are emptied and the card is marked returned.
    EXPECT_EQ(Rows("select AMT, YAJIN, BBACK from T_L_CLIENT where ID='M2'"), "0 0 1 | ");
    // Cash paid out: −(10 + 30) = −40.
    EXPECT_EQ(Value("select sum(AMT) from T_D_COSTCASH where CALLTYPE='BACKCARD'"), "-40");
}

// A deposit stored with fen before deposits were whole: the box offers its
// whole yuan, and paying that back pays the fen with it, so none stays on
// the returned card; less is paid back whole.
TEST_F(CardOperationFormsTest, ReturnPaysBackADepositStoredWithFenWhole)
{
    AccOpt.Insert("BACKYAJIN", 1);
    // Deposit with 0.5 fen part; the box shows 20.
    Run("update T_L_CLIENT set YAJIN=20.5 where ID='M1'");
    Open("TfrmF_T_L_BACK", "M1", [&](QWidget *form) {
        EXPECT_EQ(TextOf(form, "edtYAJIN"), "20");
        ClickAnswering(form, "btnOK", kConfirmAndClose);
    });
    EXPECT_EQ(Rows("select YAJIN, BBACK from T_L_CLIENT where ID='M1'"), "0 1 | ");
    // Paying 20 back pays the whole 20.5, so the cash row is −20.5.
    EXPECT_EQ(Value("select AMT from T_D_COSTCASH where CALLTYPE='BACKCARD' and ID like '%-YAJIN'"), "-20.5");

    Run("update T_L_CLIENT set YAJIN=30.5 where ID='M2'");
    Open("TfrmF_T_L_BACK", "M2", [&](QWidget *form) {
        // 29 of 30.5 is less than the whole yuan offered.
        SetText(form, "edtYAJIN", "29");
        ClickAnswering(form, "btnOK", kConfirmAndClose);
    });
    // 30.5 − 29 = 1.5 stays on the card.
    EXPECT_EQ(Rows("select YAJIN, BBACK from T_L_CLIENT where ID='M2'"), "1.5 1 | ");
}

TEST_F(CardOperationFormsTest, ShopChangeRefusesThePresentShopAndMovesToAnother)
{
    const QString before = State();
    Open("TfrmF_ChangeShop", "M1", [&](QWidget *form) {
        // Shop '-1' shows as 总店.
        EXPECT_EQ(TextOf(form, "edtOLD"), "总店");
        auto *shops = Find<KeyedComboBox>(form, "cbxNEW");
        // The shop list starts on the present shop, so OK at once is refused.
        EXPECT_EQ(shops->SelectedKey(), "-1");
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{"新旧店面不能相同！"});
        EXPECT_EQ(State(), before);
        // Any other shop passes; s2 is stored.
        shops->SelectKey("s2");
        ClickAnswering(form, "btnOK", kConfirmAndClose);
    });
    EXPECT_EQ(Value("select T_L_SHOP_ID from T_L_CLIENT where ID='M1'"), "s2");
}

// No confirmation and no log line; "永久" and a "指定时间" without a date
// clear the end date, the periods count from today.
TEST_F(CardOperationFormsTest, EndDateCountsFromTodayOrClearsTheDate)
{
    // Read once, so expected dates are fixed before the forms run.
    const QDate today = QDate::currentDate();
    const struct {
        const char *kind;
        const char *count;
        QDate expected;
    } cases[] = {
        {"永久", "", QDate()},
        {"指定时间", "", QDate()},
        {"月", "1", today.addMonths(1)},
        {"天", "0", today},
    };
    // "永久" and a blank "指定时间" clear the date; one month and zero days count from today.
    for (const auto &c : cases) {
        // Reset per case, so a cleared or unchanged date cannot pass by chance.
        Run("update T_L_CLIENT set ENDDATE='2001-01-01' where ID='M1'");
        Open("TfrmF_ChangeEndDate", "M1", [&](QWidget *form) {
            auto *kind = Find<QComboBox>(form, "cbxENDTYPE");
            kind->setCurrentText(QString::fromUtf8(c.kind));
            // The count box is enabled only for kinds EndCountEnabled accepts.
            EXPECT_EQ(Find<QWidget>(form, "edtENDQTY")->isEnabled(), EndCountEnabled(kind->currentText()));
            SetText(form, "edtENDQTY", c.count);
            // A single success box, with no confirmation before it.
            EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok}), QStringList{"恭喜，卡延期成功！"}) << c.kind;
        });
        // Only the date part is compared; a cleared date reads empty.
        EXPECT_EQ(Value("select ENDDATE from T_L_CLIENT where ID='M1'").left(10),
                  c.expected.isValid() ? c.expected.toString("yyyy-MM-dd") : QString())
            << c.kind;
    }
    // None of the four changes writes a log line.
    EXPECT_EQ(LogLines(), 0);
}

}   // namespace

namespace {

// The forms as an operator fills them show every caption whole (and are
// saved as pictures when TESSVIK_SHOTS names a folder).
TEST_F(CardOperationFormsTest, FilledFormsShowEveryCaptionWhole)
{
    // Each case opens one form with a member and fills what an operator would.
    const struct {
        const char *form;
        const char *member;
        const char *picture;
        std::function<void(QWidget *)> fill;
    } cases[] = {
        {"TfrmF_ChangeCard", "C1", "changecard.png", [](QWidget *f) { SetText(f, "edtN", "N0001"); }},
        {"TfrmF_T_L_BACK", "M1", "back.png", [](QWidget *) {}},
        {"TfrmF_AmtChange", "M1", "amtchange.png", [](QWidget *f) { Type(f, "edtLASTAMT", "80"); }},
        {"TfrmF_MoveAmt", "M1", "moveamt.png",
         [](QWidget *f) {
             SetText(f, "edtIN", "C2");
             emit Find<QLineEdit>(f, "edtIN")->editingFinished();
             SetText(f, "edtINAMT", "20");
         }},
        {"TfrmF_ChangeEndDate", "M1", "enddate.png",
         [](QWidget *f) {
             Find<QComboBox>(f, "cbxENDTYPE")->setCurrentText("年");
             SetText(f, "edtENDQTY", "1");
         }},
    };
    for (const auto &c : cases)
        Open(c.form, c.member, [&](QWidget *form) {
            c.fill(form);
            // Saves a picture of the filled form.
            Shot(form, c.picture);
            // An empty list means no control is cut or outside the form.
            EXPECT_EQ(CutOrOutsideControls(form), QStringList()) << c.form;
        });
}

// The member's end date in the panel of the card operations reads as the
// reports show dates, not as stored.
TEST_F(CardOperationFormsTest, TheMemberPanelShowsTheEndDateAsADate)
{
    // M2 gets a fixed end date so the panel text is known.
    Run("update T_L_CLIENT set ENDDATE='2027-12-15' where ID='M2'");
    // Three forms that show the member panel with edtENDDATE.
    for (const char *form : {"TfrmF_JFChange", "TfrmF_T_L_BACK", "TfrmF_ChangeEndDate"}) {
        SCOPED_TRACE(form);
        // The panel must match DateToStr, the format reports use, not the stored text.
        Open(QLatin1String(form), "M2",
             [](QWidget *w) { EXPECT_EQ(Find<QLineEdit>(w, "edtENDDATE")->text(), DateToStr(QDate(2027, 12, 15))); });
    }
}

}   // namespace
