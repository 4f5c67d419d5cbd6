// 会员档案--新增 on the shipped database, worked by a shop assistant who is not
// the administrator: what 办卡缴纳押金 and 售卡缴纳金额 ask the counter to take
// reaches the card, the till and the handover's figures, and the card return
// pays the deposit back.
#include "ScreensDatabaseTest.h"
#include "core/data/AccountOptions.h"
#include "core/shell/Forms.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "support/Shots.h"

#include <QAction>
#include <QLabel>

namespace {

class NewMemberCashTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', N'分店') "
            "insert into T_L_CLIENTLEVEL(ID, CODE, NAME) values('L1', '01', N'金卡')");
        RefreshAllLookupData();
        LogInAs("u1", {"T_L_CLIENT", "T_L_CLIENT_NEW"}, "s1");
        AppInfo.Insert("T_L_SHOP_ID", "s1");
        Run("update T_F_ACCOPT set VALUE='20.00' where NAME='YAJINAMT' "
            "update T_F_ACCOPT set VALUE='5.00' where NAME='SALECARDAMT'");
    }

    void SwitchOptions(bool on)
    {
        Run(QStringLiteral("update T_F_ACCOPT set VALUE='%1' where NAME in ('YAJIN', 'SALECARD')").arg(on ? 1 : 0));
    }

    // Types the members into a new member's editor, each saved with 保存后新增
    // but the last, saved with OK; the texts of the boxes the saves show.
    QStringList Register(const QStringList &codes)
    {
        Param.Insert("ModName", "T_L_CLIENT");
        Param.Insert("SelID", "");
        QStringList shown;
        ModalAnswer editor([&](QWidget *form) {
            for (const QString &code : codes) {
                KeyIn(form, "edtCODE", code);
                KeyIn(form, "edtNAME", "张三");
                PickLevel(form);
                shown << ClickAndAnswer(form, code == codes.last() ? "btnOK" : "mnuSaveNew");
            }
            if (form->isVisible())
                Click(form, "btnCancel");
        });
        ShowFormModal("TfrmBaseEdit");
        EXPECT_TRUE(editor.answered());
        return shown;
    }

    static void PickLevel(QWidget *form)
    {
        ModalAnswer pick([](QWidget *dialog) {
            Find<GridView>(dialog, "grdData")->Data()->Locate("ID", {"L1"});
            Click(dialog, "btnOK");
        });
        Find<TMycxDBLookupEdit>(form, "edtT_L_CLIENTLEVEL_ID")->Button()->click();
    }

    QString Member(const QString &code) { return Scalar("select ID from T_L_CLIENT where CODE='" + code + "'"); }

    QString Till()
    {
        return RowsText("select C.CODE, T.CALLTYPE, T.PAYTYPE, T.AMT, T.T_L_SHOP_ID, T.CREATEUSER from T_D_COSTCASH T "
                        "join T_L_CLIENT C on C.ID=T.BILLID order by C.CODE, T.CALLTYPE");
    }

    // The handover's figures of the operator's shift that the registration moves.
    QString Shift()
    {
        const ResultSet figures = MainConn->Direct().query("exec PRO_GETCALCSUM '2000-01-01','2100-01-01','u1'");
        QStringList values;
        for (const char *figure : {"NEWCLIENTIN", "CARDSALEIN", "BACKIN", "NEWCLIENTCOUNT"})
            for (int i = 0; i < figures.columns.size(); ++i)
                if (figures.columns.at(i).name == QLatin1String(figure))
                    values << QLatin1String(figure) + QLatin1Char('=') + figures.rows.value(0).value(i).toString();
        return values.join(' ');
    }
};

}   // namespace

TEST_F(NewMemberCashTest, TheDepositAndTheCardsPriceAreTakenOncePerNewMemberUnderTheOperatorAndHisShop)
{
    SwitchOptions(true);
    EXPECT_EQ(Register({"8001", "8002"}).join('|').toStdString(), "|恭喜，数据保存成功");
    for (const char *code : {"8001", "8002"})
        EXPECT_EQ(Scalar(QStringLiteral("select YAJIN from T_L_CLIENT where CODE='%1'").arg(code)), "20") << code;
    EXPECT_EQ(Till().toStdString(), "8001 CARDSALE CASH 5 s1 u1 | 8001 NEWCLIENT CASH 20 s1 u1 | "
                                    "8002 CARDSALE CASH 5 s1 u1 | 8002 NEWCLIENT CASH 20 s1 u1 | ");
    EXPECT_EQ(Shift().toStdString(), "NEWCLIENTIN=40 CARDSALEIN=10 BACKIN=0 NEWCLIENTCOUNT=2");

    // 会员退卡's 退押金 pays back the deposit taken, never more.
    const QString returnCard = "exec PRO_SAVERETURNCARD 'back1','" + Member("8001") + "','s1','u1',0,%1,''";
    EXPECT_THROW(MainConn->Direct().execute(returnCard.arg(21)), SqlError);
    MainConn->Direct().execute(returnCard.arg(20));
    EXPECT_EQ(Shift().toStdString(), "NEWCLIENTIN=40 CARDSALEIN=10 BACKIN=-20 NEWCLIENTCOUNT=2");
}

TEST_F(NewMemberCashTest, WithBothOptionsOffNothingIsTaken)
{
    SwitchOptions(false);
    EXPECT_EQ(Register({"8003"}).join('|').toStdString(), "恭喜，数据保存成功");
    EXPECT_EQ(Scalar("select YAJIN from T_L_CLIENT where CODE='8003'"), "0");
    EXPECT_EQ(Till(), "");
    EXPECT_EQ(Shift().toStdString(), "NEWCLIENTIN=0 CARDSALEIN=0 BACKIN=0 NEWCLIENTCOUNT=1");
}

// What the save books is told before it: the deposit and the card's price,
// each while its option is on, and their sum.
TEST_F(NewMemberCashTest, TheEditorTellsWhatToCollectBeforeItSaves)
{
    Run("update T_F_ACCOPT set VALUE='10' where NAME='SALECARDAMT'");
    const struct {
        const char *deposit;   // YAJIN
        const char *cardSale;   // SALECARD
        const char *shown;   // empty: no label
    } cases[] = {
        {"1", "1", "应收：押金 20.00 元，售卡金额 10.00 元，合计 30.00 元"},
        {"1", "0", "应收：押金 20.00 元"},
        {"0", "1", "应收：售卡金额 10.00 元"},
        {"0", "0", ""},
    };
    for (const auto &c : cases) {
        Run(QStringLiteral("update T_F_ACCOPT set VALUE='%1' where NAME='YAJIN' "
                           "update T_F_ACCOPT set VALUE='%2' where NAME='SALECARD'")
                .arg(c.deposit, c.cardSale));
        ASSERT_TRUE(LoadAccopt());
        Param.Insert("ModName", "T_L_CLIENT");
        Param.Insert("SelID", "");
        ModalAnswer editor([&](QWidget *form) {
            auto *label = Find<QLabel>(form, "lblCashToCollect");
            EXPECT_EQ(label->isVisible() ? label->text().toStdString() : std::string(), c.shown);
            if (*c.shown) {
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            }
            Shot(form, "new-member-cash-to-collect.png");
            Click(form, "btnCancel");
        });
        ShowFormModal("TfrmBaseEdit");
        EXPECT_TRUE(editor.answered());
    }
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID<>'-1'"), 0);
}

// A 押金金额 with fen, kept from before the setting took whole yuan: what the
// editor asks, what the card and the till keep and what the handover counts
// are the same whole yuan.
TEST_F(NewMemberCashTest, ADepositSettingWithFenIsItsWholeYuanEverywhere)
{
    Run("update T_F_ACCOPT set VALUE='12.50' where NAME='YAJINAMT' "
        "update T_F_ACCOPT set VALUE='10' where NAME='SALECARDAMT'");
    SwitchOptions(true);
    ASSERT_TRUE(LoadAccopt());
    Param.Insert("ModName", "T_L_CLIENT");
    Param.Insert("SelID", "");
    QString asked;
    QString saved;
    ModalAnswer editor([&](QWidget *form) {
        asked = Find<QLabel>(form, "lblCashToCollect")->text();
        KeyIn(form, "edtCODE", "8005");
        KeyIn(form, "edtNAME", "张三");
        PickLevel(form);
        saved = ClickAndAnswer(form, "btnOK");
    });
    ShowFormModal("TfrmBaseEdit");
    ASSERT_TRUE(editor.answered());
    EXPECT_EQ(asked, "应收：押金 12.00 元，售卡金额 10.00 元，合计 22.00 元");
    EXPECT_EQ(saved, "恭喜，数据保存成功");
    EXPECT_EQ(Scalar("select YAJIN from T_L_CLIENT where CODE='8005'"), "12");
    EXPECT_EQ(Till().toStdString(), "8005 CARDSALE CASH 10 s1 u1 | 8005 NEWCLIENT CASH 12 s1 u1 | ");
    EXPECT_EQ(Shift().toStdString(), "NEWCLIENTIN=12 CARDSALEIN=10 BACKIN=0 NEWCLIENTCOUNT=1");
}
