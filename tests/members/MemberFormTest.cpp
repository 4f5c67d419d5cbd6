// The member form offscreen on the shipped database: its operation buttons
// against fake forms registered under the real class names, the history
// tabs, the save and its refusals, the password and the end dates.
#include "members/MemberForm.h"
#include "AnsweringForm.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "members/forms/F_T_L_CLIENT.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "screens/Binding.h"
#include "support/FormDriver.h"
#include "support/FormSwap.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// One opening seen by a fake form: the class that was asked for, and what Param held under the
// button's paramKey at that moment.
struct Opened {
    QString formClass;
    QString handedOver;
};

// Runs the real member form offscreen, with every operation form swapped for a fake that records
// what it was handed.
class MemberFormTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // M1 starts with AMT 100, JF 20, a count balance B1 of 5 times, two bills and one top-up.
        // K2 has both a goods line and a timed line in T_L_COSTJSD. M2 (card C2, mobile
        // 13900000002) is the member loaded by the card reads.
        Run("insert into T_L_CLIENTLEVEL(ID, CODE, NAME, ENDTYPE, ENDQTY) values('L1', '01', N'金卡', N'月', '3') "
            "insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_SHOP_ID, T_L_CLIENTLEVEL_ID, AMT, JF, ENDDATE, "
            "PASSWORD) "
            "values('M1', 'C1', N'甲', '13900000001', '-1', 'L1', 100, 20, '2030-01-01', 'Pw1'), "
            "('M2', 'C2', N'乙', '13900000002', '-1', 'L1', 5, 0, NULL, '') "
            "insert into T_L_GOODS(ID, CODE, NAME) values('G1', 'g1', N'洗发') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('J1', 'j1', N'按摩') "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('B1', 'M1', 'J1', 5) "
            "insert into T_L_COST(ID, BILLCODE, T_L_CLIENT_ID, AMT, CREATEDATE) values"
            "('K1', 'XF01', 'M1', 10.5, '2026-01-01 10:00:00'), ('K2', 'XF02', 'M1', 30, '2026-02-01 10:00:00'), "
            "('K3', 'XF03', 'M2', 1, '2026-02-01 10:00:00') "
            "insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, QTY, PRICE, AMT) values('D1', 'K1', 'G1', 1, 10.5, 10.5), "
            "('D2', 'K2', 'G1', 1, 10, 10) "
            "insert into T_L_COSTJSD(ID, MID, T_L_GOODS_ID, AMT) values('D3', 'K2', 'G1', 20) "
            "insert into T_L_CHARGE(ID, BILLCODE, T_L_CLIENT_ID, AMT, CREATEDATE) values('H1', 'CZ01', 'M1', 100, "
            "'2026-01-02')");
        // The dictionary tables are named before LoadModDict and RefreshDictCaches, so the form is
        // laid out from them.
        AppInfo.Insert("DD_MOD", "T_DD_MOD_TABLE");
        AppInfo.Insert("DD_COL", "T_DD_COL_TABLE");
        LoadModDict();
        RefreshDictCaches();
        // Card options start off; single tests switch UseIC or CardReadOnly on.
        AccOpt.Insert("CardReadOnly", 0);
        AccOpt.Insert("UseIC", 0);
        // For each button's form class a fake is registered. It appends the opening, runs
        // operationChange as if the operation had changed the balances, and returns an
        // AnsweringForm that ends with answer.
        fakes = std::make_unique<FormSwap>();
        for (const MemberButton &button : MemberButtons())
            fakes->Replace(button.formClass, [this, &button](QWidget *owner) -> QDialog * {
                opened.append({button.formClass, Param.GetString(button.paramKey)});
                Run(operationChange);
                return new AnsweringForm(owner, answer);
            });
    }
    void TearDown() override
    {
        // The fakes are released before the base teardown. UserID goes back to -1 because one test
        // switches to E1.
        fakes.reset();
        AppInfo.Insert("UserID", "-1");
        ShopDatabaseTest::TearDown();
    }

    // Empty SQL is skipped, so operationChange may be set to "" to make an operation change
    // nothing.
    static void Run(const QString &sql)
    {
        if (!sql.isEmpty())
            MainConn->Direct().execute(sql);
    }

    // Opens the form on the member and runs steps in it; the form still
    // open afterwards is closed. The modal result.
    static int Open(const QString &member, const std::function<void(TfrmF_T_L_CLIENT *)> &steps)
    {
        // The form takes its member from ClientSelID.
        Param.Insert("ClientSelID", member);
        // The steps run once the modal form shows. Closing it afterwards, if it is still visible,
        // lets ShowFormModal return.
        ModalAnswer form([&](QWidget *w) {
            steps(static_cast<TfrmF_T_L_CLIENT *>(w));
            if (w->isVisible())
                w->close();
        });
        ShowFormModal("TfrmF_T_L_CLIENT");
        EXPECT_TRUE(form.answered());
        // ShowFormModal leaves the dialog's result in Param under ModalResult.
        return Param.GetInteger("ModalResult");
    }

    // Field reads a column of the DBPkg's current record as text; Rows counts the records behind a
    // named grid.
    static QString Field(DBPkg *data, const QString &name) { return data->GetDS()->FieldByName(name).AsString(); }
    static int Rows(QWidget *form, const QString &grid) { return Find<GridView>(form, grid)->Data()->RecordCount(); }

    std::unique_ptr<FormSwap> fakes;
    QList<Opened> opened;
    // The default operation raises M1's AMT by 1 and lowers every count balance by 1. A re-read
    // therefore shows AMT one higher and TIMES 4.
    QString operationChange = "update T_L_CLIENT set AMT=AMT+1 where ID='M1' update T_L_JC_LAST set TIMES=TIMES-1";
    // The modal result each fake returns; 1 is taken as accepted, and 2 as Cancel further down.
    int answer = 1;
};

}   // namespace

TEST_F(MemberFormTest, EachOperationGetsTheMemberUnderItsKeyAndAnAcceptedOneRereadsTheBalances)
{
    Open("M1", [&](TfrmF_T_L_CLIENT *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("会员档案"));
        EXPECT_TRUE(Find<QToolButton>(form, "btnJCChange")->isVisible());   // T_L_CHANGEJC exists
        for (const MemberButton &button : MemberButtons()) {
            const std::string name = button.name.toStdString();
            // before is read on each pass, because every accepted operation has raised AMT by 1.
            const double before = Field(form->pData, "AMT").toDouble();
            Click(form, button.name);
            // Each click must open exactly one form. takeFirst empties the list for the next
            // button.
            ASSERT_EQ(opened.size(), 1) << name;
            EXPECT_EQ(opened.takeFirst().handedOver, button.handsOverCode ? "C1" : "M1") << name;
            // After an accepted operation, both the dataset and edtAMT show the re-read amount,
            // and pDataJC shows the lowered count.
            EXPECT_EQ(Field(form->pData, "AMT").toDouble(), before + 1) << name;
            EXPECT_EQ(Find<QLineEdit>(form, "edtAMT")->text().toDouble(), before + 1) << name;
            EXPECT_EQ(Field(form->pDataJC, "TIMES"), "4") << name;
            // Reset to 5 so that every pass can expect 4 again.
            Run("update T_L_JC_LAST set TIMES=5");
            EXPECT_EQ(Find<QToolButton>(form, button.name)->toolTip(), ButtonHint(button));
        }
        // From here on the fakes return 2.
        answer = 2;
        const QString shown = Field(form->pData, "AMT");
        Click(form, "btnCharge");
        EXPECT_EQ(Field(form->pData, "AMT"), shown);   // not re-read after Cancel
        // With its class unregistered, btnCost reports it as not found and leaves CostClientID
        // empty.
        FormRegistry::Unregister("TfrmF_Cost");
        EXPECT_EQ(ClickAndAnswer(form, "btnCost"), "Class TfrmF_Cost not found");
        EXPECT_TRUE(Param.GetString("CostClientID").isEmpty());
        Click(form, "btnExit");
        EXPECT_FALSE(form->isVisible());
    });
    // After btnExit the modal result is 2, and ClientSelID has been cleared for the next opening.
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
    EXPECT_TRUE(Param.GetString("ClientSelID").isEmpty());
}

TEST_F(MemberFormTest, PrivilegesForEveryButtonAndTheSwipeRuleOnlyOnTheMoneyBar)
{
    // E1 holds only these two privileges, which here are named like the form classes they guard.
    Run("insert into T_L_USERPRI(ID, USERID, PRI) values('p1', 'E1', 'TfrmF_Charge'), ('p2', 'E1', 'TfrmF_MoveAmt')");
    AppInfo.Insert("UserID", "E1");
    QStringList refusals;
    Open("M1", [&](TfrmF_T_L_CLIENT *form) {
        for (const MemberButton &button : MemberButtons())
            refusals << button.name + ":" + ClickAndAnswer(form, button.name);
        // With UserID -1 and CardReadOnly on, every bar-1 button answers with the swipe-only text.
        AppInfo.Insert("UserID", "-1");
        AccOpt.Insert("CardReadOnly", 1);
        for (const MemberButton &button : MemberButtons()) {
            if (button.bar == 1) {
                EXPECT_EQ(ClickAndAnswer(form, button.name), "系统设置只允许刷卡操作！") << button.name.toStdString();
            }
        }
        EXPECT_EQ(opened.size(), 3);   // the two granted and 卡延期
        // btnChangeShop is off bar 1, so it still opens under CardReadOnly and becomes the fourth
        // opening.
        Click(form, "btnChangeShop");
    });
    for (const MemberButton &button : MemberButtons()) {
        // 卡延期 opens for every operator of the member form.
        const bool granted = button.name == "btnCharge" || button.name == "btnMoveAmt"
                             || button.name == "btnChangeEndDate";
        // Exactly the three granted buttons recorded an empty answer; every other button recorded
        // the privilege refusal.
        EXPECT_TRUE(refusals.contains(button.name + ":" + (granted ? "" : "您无权限打开此模块！")))
            << button.name.toStdString();
    }
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened.last().formClass, "TfrmF_ChangeShop");
}

// With UseIC on and no member selected, the card dialog shows first, and only card reading works
// until a member is loaded.
TEST_F(MemberFormTest, WithoutAMemberOnlyReadingACardIsOfferedAndItLoadsTheMember)
{
    AccOpt.Insert("UseIC", 1);
    Param.Insert("ClientSelID", "");
    int emptyHeight = 0;
    // ModalChain answers the modal dialogs in order. The card dialog shown on opening is
    // cancelled, then the member form, still empty, runs the steps.
    ModalChain chain({[](QWidget *card) { Click(card, "btnCancel"); },
                      [&](QWidget *w) {
                          auto *form = static_cast<TfrmF_T_L_CLIENT *>(w);
                          EXPECT_FALSE(Find<QWidget>(form, "pnlClient")->isEnabled());
                          EXPECT_FALSE(Find<QToolButton>(form, "btnOK")->isEnabled());
                          EXPECT_FALSE(Find<QGroupBox>(form, "grpJC")->isVisible());
                          emptyHeight = form->height();
                          // With no member, btnCost opens nothing.
                          Click(form, "btnCost");
                          EXPECT_TRUE(opened.isEmpty());
                          // A mobile number typed in the card dialog finds the member too:
                          // 13900000002 loads M2.
                          ModalAnswer card([](QWidget *dialog) {
                              SetText(dialog, "edtCODE", "13900000002");
                              Click(dialog, "btnOK");
                          });
                          Click(form, "btnReadCard");
                          EXPECT_TRUE(Find<QWidget>(form, "pnlClient")->isEnabled());
                          EXPECT_TRUE(Find<QGroupBox>(form, "grpJC")->isVisible());
                          // Loading a member shows grpJC, and the form grows by exactly that box's
                          // height.
                          EXPECT_EQ(form->height(), emptyHeight + Find<QGroupBox>(form, "grpJC")->height());
                          EXPECT_EQ(Find<QLineEdit>(form, "edtNAME")->text(), QStringLiteral("乙"));
                          // A loaded member's card code is read-only, and the form switches
                          // ModalType to EDITCLIENT.
                          EXPECT_TRUE(Find<QLineEdit>(form, "edtCODE")->isReadOnly());
                          EXPECT_EQ(Param.GetString("ModalType"), "EDITCLIENT");
                          form->close();
                      }});
    ShowFormModal("TfrmF_T_L_CLIENT");
    EXPECT_TRUE(chain.Done());
    EXPECT_EQ(chain.Texts().size(), 2);
}

TEST_F(MemberFormTest, HistoryTabsLoadWhenShownFollowTheConsumptionAndAnotherCardReloadsThem)
{
    AccOpt.Insert("UseIC", 1);
    Open("M1", [&](TfrmF_T_L_CLIENT *form) {
        auto *pages = Find<QTabWidget>(form, "pgc1");
        // The cost history stays unqueried until its tab is shown.
        EXPECT_FALSE(form->pCost->GetDS()->Active());
        pages->setCurrentIndex(1);
        ASSERT_EQ(Rows(form, "grdCost"), 2);
        EXPECT_EQ(Field(form->pCost, "BILLCODE"), "XF02");   // newest first
        EXPECT_EQ(Find<QTabWidget>(form, "pgcDetail")->currentIndex(), 2);   // timed lines win
        EXPECT_EQ(Rows(form, "grdD1"), 1);
        // Moving the grid to row 1 makes the dataset follow to K1. K1 has only a goods line, so
        // detail tab 0 shows and pD3 holds nothing.
        Find<GridView>(form, "grdCost")
            ->Table()
            ->setCurrentIndex(Find<GridView>(form, "grdCost")->Table()->model()->index(1, 0));
        EXPECT_EQ(Field(form->pCost, "BILLCODE"), "XF01");
        EXPECT_EQ(Find<QTabWidget>(form, "pgcDetail")->currentIndex(), 0);
        EXPECT_FALSE(form->pD3->IsNotNull());
        pages->setCurrentIndex(2);
        EXPECT_EQ(Rows(form, "grdCharge"), 1);
        // Back on the cost tab before reading C2, so the reload of the tab being shown can be
        // checked.
        pages->setCurrentIndex(1);
        ModalAnswer card([](QWidget *dialog) {
            SetText(dialog, "edtCODE", "C2");
            Click(dialog, "btnOK");
        });
        Click(form, "btnReadCard");
        EXPECT_EQ(Find<QLineEdit>(form, "edtNAME")->text(), QStringLiteral("乙"));
        // The shown cost tab reloads at once for M2 and holds only its bill XF03.
        ASSERT_EQ(Rows(form, "grdCost"), 1);
        EXPECT_EQ(Field(form->pCost, "BILLCODE"), "XF03");
        EXPECT_FALSE(form->pCharge->GetDS()->Active());   // the other member's top-ups are gone
        pages->setCurrentIndex(2);
        // Showing the top-up tab again queries M2, who has none.
        EXPECT_EQ(Rows(form, "grdCharge"), 0);
    });
}

TEST_F(MemberFormTest, PendingEditsAreOfferedForSavingBeforeAnOperation)
{
    // This operation also adds a top-up, so the re-read charge grid should gain one row.
    operationChange = "update T_L_CLIENT set AMT=AMT+1 where ID='M1' "
                      "insert into T_L_CHARGE(ID, T_L_CLIENT_ID, AMT, CREATEDATE) values(newid(), 'M1', 1, getdate())";
    // Both answers are tried. Yes saves the pending name before the operation opens; No drops it,
    // and the re-read brings 甲 back.
    for (const bool save : {true, false}) {
        // The name is reset, so each round starts from the stored 甲.
        Run("update T_L_CLIENT set NAME=N'甲' where ID='M1'");
        QStringList boxes;
        Open("M1", [&](TfrmF_T_L_CLIENT *form) {
            Find<QTabWidget>(form, "pgc1")->setCurrentIndex(2);
            EXPECT_EQ(Rows(form, "grdCharge"), 1);
            Type(form, "edtNAME", save ? "甲一" : "甲二");
            // ClickAnswering answers the box with the given button and returns the texts of the
            // boxes it saw.
            boxes = ClickAnswering(form, "btnCharge", {save ? QMessageBox::Yes : QMessageBox::No});
            EXPECT_EQ(opened.size(), 1);
            opened.clear();
            EXPECT_EQ(Find<QLineEdit>(form, "edtNAME")->text(), save ? QStringLiteral("甲一") : QStringLiteral("甲"));
            // Either way, the balances and the top-up grid are re-read after the accepted
            // operation: AMT 101 and 2 charges.
            EXPECT_EQ(Field(form->pClient, "AMT").toDouble(), 101);
            EXPECT_EQ(Rows(form, "grdCharge"), 2);
            Click(form, "btnCharge");   // nothing pending: no question
            EXPECT_EQ(opened.size(), 1);
        });
        EXPECT_EQ(boxes, QStringList{QStringLiteral("会员资料已修改，是否先保存？")});
        EXPECT_EQ(Scalar("select NAME from T_L_CLIENT where ID='M1'"),
                  save ? QStringLiteral("甲一") : QStringLiteral("甲"));
        // The round's balance change and added top-ups are undone, so the next round again starts
        // at AMT 100 with one charge.
        Run("update T_L_CLIENT set AMT=100 where ID='M1' delete from T_L_CHARGE where ID<>'H1'");
        opened.clear();
    }
}

TEST_F(MemberFormTest, ASaveWritesOnlyWhatWasEditedAndTheBalancesCannotBeEdited)
{
    QString box;
    EXPECT_EQ(
        Open("M1",
             [&](TfrmF_T_L_CLIENT *form) {
                 EXPECT_EQ(Find<QLineEdit>(form, "edtAMT")->text(), "100");
                 // All balance and status fields are disabled, so the form cannot write them.
                 for (const char *balance : {"edtAMT", "edtJF", "edtYAJIN", "edtENDDATE", "edtISSTOP", "edtBBACK"})
                     EXPECT_FALSE(Find<QWidget>(form, balance)->isEnabled()) << balance;
                 Run("update T_L_CLIENT set AMT=555, JF=7 where ID='M1'");   // another till meanwhile
                 Type(form, "edtNAME", "甲乙");
                 box = ClickAndAnswer(form, "btnOK");
             }),
        1);
    EXPECT_EQ(box, QStringLiteral("恭喜，数据保存成功"));
    EXPECT_EQ(Scalar("select NAME from T_L_CLIENT where ID='M1'"), QStringLiteral("甲乙"));
    // Only the edited NAME is written, so the AMT 555 and JF 7 set behind the form survive the
    // save.
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID='M1' and AMT=555 and JF=7"), 1);
    // A successful save writes one type-3 log row naming the form caption and the saved name.
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3 and "
                    "DESCRIPTION=N'用户进行了[会员档案]操作，操作的数据为：[甲乙]'"),
              1);
    EXPECT_TRUE(Param.GetString("ClientSelID").isEmpty());
}

TEST_F(MemberFormTest, ARefusedSaveKeepsTheFormOpenWithTheEditsAndLogsNothing)
{
    // This change record makes LOST1 an old code of M2, which the save refuses to reuse.
    Run("insert into T_L_CHANGERECORD(ID, T_L_CLIENT_ID, OLDCODE, [LIMIT]) values('R1', 'M2', 'LOST1', 1)");
    struct Case {
        const char *control;
        const char *text;
        const char *refusal;
    };
    const Case cases[] = {{"edtCODE", "LOST1", "该卡号已经挂失，不能再次使用！"},
                          {"edtCODE", "C2", "“卡号”不允许重复！"},
                          {"edtNAME", "", "“姓名”不允许为空！"},
                          {"edtNAME", "丙", "数据保存失败，请联系管理员\n不许"}};
    // executeNative runs SQLite's own trigger syntax. The trigger aborts the update that sets NAME
    // to 丙. The refusal then shows the fixed failure text, a line break and 不许, without the SQL
    // State prefix of the raised message.
    MainConn->Direct().executeNative(
        "CREATE TRIGGER T_REFUSE BEFORE UPDATE OF NAME ON T_L_CLIENT WHEN NEW.NAME = '丙' BEGIN "
        "SELECT RAISE(ABORT, 'SQL State: 42000, SQL Error Code: 50000 不许'); END");
    for (const Case &c : cases) {
        QString box;
        // Each refusal keeps the form open with the typed text, and closing it then gives modal
        // result 2.
        EXPECT_EQ(Open("M1",
                       [&](TfrmF_T_L_CLIENT *form) {
                           Type(form, c.control, c.text);
                           box = ClickAndAnswer(form, "btnOK");
                           EXPECT_TRUE(form->isVisible());
                           EXPECT_EQ(Find<QLineEdit>(form, c.control)->text(), QString::fromUtf8(c.text));
                       }),
                  2)
            << c.text;
        EXPECT_EQ(box, QString::fromUtf8(c.refusal));
    }
    // After all four refusals, M1 keeps its code and name, and no save was logged.
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID='M1' and CODE='C1' and NAME=N'甲'"), 1);
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3"), 0);
}

TEST_F(MemberFormTest, ThePasswordIsStoredOnlyAsAHashWhateverTheFormSaves)
{
    // Even the plain 'Pw1' inserted in SetUp is stored as a pbkdf2-sha256 hash.
    const QString hash = Scalar("select PASSWORD from T_L_CLIENT where ID='M1'");
    EXPECT_TRUE(hash.startsWith("pbkdf2-sha256$"));
    Open("M1", [](TfrmF_T_L_CLIENT *form) {
        Type(form, "edtPHONE", "0571-1");
        ClickAndAnswer(form, "btnOK");
    });
    // Saving another field leaves the stored hash exactly as it was.
    EXPECT_EQ(Scalar("select PASSWORD from T_L_CLIENT where ID='M1'"), hash);   // not written back

    // A layout that shows the password masks it; a new one typed there is hashed.
    Run("insert into T_DD_BASEEDIT(ID, MOD, COL, LBL, CONTROL, DISABLE, X, Y, W, H, SEQ) "
        "values('pw', 'T_L_CLIENT', 'PASSWORD', N'密码', 'DBEDIT', 0, 1, 11, 2, 1, 215)");
    // The next opening is laid out with the new PASSWORD edit only after the caches are refreshed.
    RefreshDictCaches();
    Open("M1", [](TfrmF_T_L_CLIENT *form) {
        EXPECT_EQ(Find<QLineEdit>(form, "edtPASSWORD")->echoMode(), QLineEdit::Password);
        Type(form, "edtPASSWORD", "New Pw ");
        ClickAndAnswer(form, "btnOK");
    });
    const QString stored = Scalar("select PASSWORD from T_L_CLIENT where ID='M1'");
    EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$")) << stored.toStdString();
    // The typed "New Pw " checks against 'NEW PW', so the trailing space and letter case do not
    // count.
    EXPECT_EQ(Scalar("select PWDCOMPARE('NEW PW', PASSWORD) from T_L_CLIENT where ID='M1'"), "1");
    // The typed password appears in no log description.
    EXPECT_EQ(Count("select count(*) from T_L_LOG where DESCRIPTION like '%New Pw%'"), 0);
}

TEST_F(MemberFormTest, BothPagesShowEveryCaptionWhole)
{
    AccOpt.Insert("UseIC", 1);
    Open("M1", [](TfrmF_T_L_CLIENT *form) {
        Shot(form, "TfrmF_T_L_CLIENT.png");
        // CutOrOutsideControls lists the controls whose caption is cut or lies outside the form;
        // both pages must list none.
        EXPECT_EQ(CutOrOutsideControls(form), QStringList());
        Find<QTabWidget>(form, "pgc1")->setCurrentIndex(1);
        Shot(form, "TfrmF_T_L_CLIENT_cost.png");
        EXPECT_EQ(CutOrOutsideControls(form), QStringList());
    });
}

TEST_F(MemberFormTest, TheEndDateFollowsTheLevelOnlyForANewMemberAndAQuantityInWordsCountsAsNone)
{
    // The clock is fixed at 2026-05-31 09:30 so the derived end dates are exact. It is set back to
    // the real time at the end.
    TfrmBaseEdit::SetClock([] { return QDateTime(QDate(2026, 5, 31), QTime(9, 30)); });
    // L2's quantity is the word 两 rather than a number; L3 lasts one year.
    Run("insert into T_L_CLIENTLEVEL(ID, CODE, NAME, ENDTYPE, ENDQTY) values('L2', '02', N'周卡', N'周', N'两'), "
        "('L3', '03', N'年卡', N'年', '1')");
    // pick sets the level on the record and reads the ENDDATE that the form derived from it.
    const auto pick = [](TfrmBaseEdit *form, const QString &level) {
        SetFieldValue(form->pData->GetDS(), "T_L_CLIENTLEVEL_ID", level);
        return form->pData->GetDS()->FieldByName("ENDDATE").AsDateTime().date();
    };
    Param.Insert("ModName", "T_L_CLIENT");
    Param.Insert("SelID", "");
    // An empty SelID makes this a new member on the plain edit form. WA_DeleteOnClose is off
    // because the form lives on the stack.
    TfrmBaseEdit fresh;
    fresh.setAttribute(Qt::WA_DeleteOnClose, false);
    fresh.FormCreate();
    // A quantity in words counts as none, so the end date stays today. L3 adds one year:
    // 2026-05-31 becomes 2027-05-31.
    EXPECT_EQ(pick(&fresh, "L2"), QDate(2026, 5, 31));
    EXPECT_EQ(pick(&fresh, "L3"), QDate(2027, 5, 31));
    // For the existing M1, changing the level keeps the stored end date 2030-01-01.
    Open("M1", [&](TfrmF_T_L_CLIENT *form) { EXPECT_EQ(pick(form, "L3"), QDate(2030, 1, 1)); });
    TfrmBaseEdit::SetClock([] { return QDateTime::currentDateTime(); });
}

TEST_F(MemberFormTest, StylesOfTheCountBalancesByKeyAndOfTheShownDetailByMenu)
{
    QStringList designed;
    // design records the ModName that the style dialog opened for, then closes the dialog.
    const auto design = [&designed](QWidget *dialog) {
        designed << Param.GetString("ModName");
        dialog->close();
    };
    Open("M1", [&](TfrmF_T_L_CLIENT *form) {
        ModalAnswer count(design);
        // F6 on the count-balance grid designs the T_L_LAST_JC style.
        QTest::keyClick(Find<GridView>(form, "grdJC")->Table(), Qt::Key_F6);
        Find<QTabWidget>(form, "pgc1")->setCurrentIndex(1);
        ModalAnswer timed(design);
        // K2 is current, so the timed detail tab is shown, and the menu designs that grid's style,
        // RPT_JSCOST_DETAL_CLIENT.
        Click(form, "mnuDesignStyle");
        Find<GridView>(form, "grdD3")->Table()->setColumnWidth(1, 222);
        // The widened column is saved under the shown detail's module with width 222.
        Click(form, "mnuSaveStyle");
    });
    EXPECT_EQ(designed, (QStringList{"T_L_LAST_JC", "RPT_JSCOST_DETAL_CLIENT"}));
    EXPECT_EQ(Count("select count(*) from T_L_STYLE where MOD='RPT_JSCOST_DETAL_CLIENT' and WIDTH=222"), 1);
}

TEST_F(MemberFormTest, TheMobilesMenuMarksTheNumberLocalOrNotForTheNextSave)
{
    Open("M1", [](TfrmF_T_L_CLIENT *form) {
        // The menu only marks the record; the save that follows writes NOTLOCAL.
        Click(form, "mnuNotLocal");
        ClickAndAnswer(form, "btnOK");
    });
    // Count takes the first column of the first row, here NOTLOCAL itself, which must be 1.
    EXPECT_EQ(Count("select NOTLOCAL from T_L_CLIENT where ID='M1'"), 1);
    Open("M1", [](TfrmF_T_L_CLIENT *form) {
        Click(form, "mnuLocal");
        // Closing without saving leaves the stored 1 in place.
        form->close();   // not saved
    });
    EXPECT_EQ(Count("select NOTLOCAL from T_L_CLIENT where ID='M1'"), 1);
}
