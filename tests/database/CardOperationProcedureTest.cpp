// The balance and points adjustment and transfer procedures on the shipped
// database: what an accepted call writes, and that a refused one leaves
// every row as it was.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/CardOperationRoutines.h"
#include "database/ConsumptionRoutines.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Refusal pairs a call with a fragment that its error text must contain. ExpectRefusals matches by
// containment, so a short literal works as well as a shared text constant.
struct Refusal {
    const char *call;
    QString refusal;
};

// SetUp seeds five members that the refusal cases rely on. c1 and c2 are ordinary accounts,
// 'stopped' has ISSTOP, 'returned' has BBACK, and 'expired' has an ENDDATE long past.
class CardOperationProcedureTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, because the database and MainConn must exist before any
        // row can be inserted.
        ShopDatabaseTest::SetUp();
        // c1 starts at balance 50 and points 100, and c2 at 10 and 5. Every expected State text
        // below is computed from these numbers.
        Db().execute(QStringLiteral(
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', '001', 'Ann', 50, 100) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c2', '002', 'Bea', 10, 5) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, ISSTOP) values('stopped', '003', 'Bo', 10, 10, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, BBACK) values('returned', '004', 'Cy', 10, 10, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, ENDDATE) values('expired', '005', 'Di', 10, 10, "
            "'2001-01-01')"));
    }

    // Each statement in these tests goes through the main connection. The concurrency tests open
    // their own connections instead.
    SqlConnection &Db() { return MainConn->Direct(); }

    // Rows flattens a result into one string for exact comparison. Values in a row are joined by
    // single spaces and each row ends with " | ". An empty result gives an empty string, and an
    // empty or null value leaves an empty field, as in "a1 c1 50 -50 0  | ".
    QString Rows(const char *sql)
    {
        QString text;
        // Row order is whatever the caller's query gives, so each query that must compare exactly
        // carries its own order by.
        for (const QVariantList &row : Db().query(QString::fromUtf8(sql)).rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << value.toString();
            text += values.join(QLatin1Char(' ')) + QStringLiteral(" | ");
        }
        return text;
    }

    // Each call fails with its text and leaves the state as it was.
    template <size_t N> void ExpectRefusals(const Refusal (&cases)[N], const std::function<QString()> &state)
    {
        // The snapshot is taken once, before any case runs. Every case is compared with the state
        // before the whole list, so a refusal that wrote anything also shows up in every later
        // case.
        const QString before = state();
        for (const Refusal &c : cases) {
            // When a call is saved instead of refused, the failure is recorded and the loop goes
            // on, so one accepted case does not hide the others. Only SqlError is caught here.
            try {
                Db().execute(QString::fromUtf8(c.call));
                ADD_FAILURE() << "saved: " << c.call;
            } catch (const SqlError &error) {
                EXPECT_TRUE(error.text().contains(c.refusal)) << c.call << ": " << error.text().toStdString();
            }
            // The state is checked after every case, whether the call was refused or saved.
            EXPECT_EQ(state().toStdString(), before.toStdString()) << c.call;
        }
    }

    // Both members' balance and points, then every record and ledger row.
    QString State()
    {
        // State has three parts. The first is both members' balance and points. The second is the
        // four record tables joined by union all and sorted by ID. In transfer rows the third
        // column is the receiver, so a row reads bill, payer, receiver, amount, payer's after
        // value, remark. The third part is the points ledger.
        return Rows("select ID, AMT, JF from T_L_CLIENT where ID in ('c1','c2') order by ID")
               + Rows("select ID, T_L_CLIENT_ID, BEFOREVALUE, AMT, AFTERVALUE, REMARK from T_L_CHANGEAMT "
                      "union all select ID, T_L_CLIENT_ID, BEFOREVALUE, AMT, AFTERVALUE, REMARK from T_L_CHANGEJF "
                      "union all select ID, T_L_CLIENT_ID, T_L_CLIENT_ID2, AMT, AFTERVALUE, REMARK from T_L_MOVEAMT "
                      "union all select ID, T_L_CLIENT_ID, T_L_CLIENT_ID2, AMT, AFTERVALUE, REMARK from T_L_MOVEJF "
                      "order by 1")
               + Rows("select ID, T_L_CLIENT_ID, JFTYPE, JF from T_L_JF order by ID");
    }
};

// Balance: current, after, change. Points: current, change, after. Transfers:
// amount, receiver.
TEST_F(CardOperationProcedureTest, AppliesEachOperationToTheStoredValuesWithItsRecord)
{
    // Worked example: current 50, after 150.5, change 100.5 leaves c1 at 150.5, and the doubled
    // quote in the remark is read back single. Transfer 49.99 gives c1 50 - 49.99 = 0.01 and c2 10
    // + 49.99 = 59.99. Sending 'C2' in upper case still credits c2 (5 + 100 = 105) and stores the
    // receiver as sent. It also writes the ledger rows m1-IN +100 and m1-OUT -100.
    const struct {
        const char *call;
        const char *state;
    } cases[] = {
        {"exec PRO_SAVECHANGEAMT 'a1','c1','-1','-1',50,150.5,100.5,'O''Brien 调整'",
         "c1 150.5 100 | c2 10 5 | a1 c1 50 100.5 150.5 O'Brien 调整 | "},
        {"exec PRO_SAVECHANGEAMT 'a1','c1','-1','-1',50,0,-50,''", "c1 0 100 | c2 10 5 | a1 c1 50 -50 0  | "},
        {"exec PRO_SAVECHANGEJF 'j1','c1','-1','-1',100,-20,80,'x'",
         "c1 50 80 | c2 10 5 | j1 c1 100 -20 80 x | j1 c1 积分调整 -20 | "},
        {"exec PRO_SAVEMOVEAMT 'm1','c1','-1','-1',49.99,'c2','''; --'",
         "c1 0.01 100 | c2 59.99 5 | m1 c1 c2 49.99 0.01 '; -- | "},
        {"exec PRO_SAVEMOVEJF 'm1','c1','-1','-1',100,'C2',''",
         "c1 50 0 | c2 10 105 | m1 c1 C2 100 0  | m1-IN C2 积分转入 100 | m1-OUT c1 积分转出 -100 | "},
    };
    // Every case resets the tables and both members first. The cases reuse the IDs a1, j1 and m1
    // with different values, and a saved ID sent again with other values is refused.
    for (const auto &c : cases) {
        Db().execute(QStringLiteral("delete from T_L_CHANGEAMT delete from T_L_CHANGEJF delete from T_L_MOVEAMT "
                                    "delete from T_L_MOVEJF delete from T_L_JF update T_L_CLIENT set AMT=50, JF=100 "
                                    "where ID='c1' update T_L_CLIENT set AMT=10, JF=5 where ID='c2'"));
        // A refusal here throws SqlError out of the test body, so gtest reports the test as
        // failed.
        Db().execute(QString::fromUtf8(c.call));
        EXPECT_EQ(State().toStdString(), c.state) << c.call;
    }
}

TEST_F(CardOperationProcedureTest, RefusesWholeAndLeavesEveryRow)
{
    // Worked refusals: a current of 40 against a stored 50 is stale. 50 + 10 = 60, not 61, so the
    // after value mismatches. 50 - 50.01 falls below zero, and 100 - 101 points gives -1. A
    // transfer of 50.01 exceeds c1's 50. 'C1' is refused as the same member as c1 whatever the
    // case. A receiver of '-1' gets the walk-in text. A stopped payer is refused just as a stopped
    // member is.
    const Refusal cases[] = {
        {"exec PRO_SAVECHANGEAMT 'a1','stopped','-1','-1',10,20,10,''", QStringLiteral("该会员已停用！")},
        {"exec PRO_SAVECHANGEAMT 'a1','returned','-1','-1',10,20,10,''", QStringLiteral("该会员卡已退卡！")},
        {"exec PRO_SAVECHANGEJF 'j1','expired','-1','-1',10,1,11,''", QStringLiteral("该会员卡已过期！")},
        {"exec PRO_SAVECHANGEAMT 'a1','nobody','-1','-1',0,1,1,''", ConsumptionText::UnknownMember},
        {"exec PRO_SAVECHANGEAMT 'a1','c1','-1','-1',40,50,10,''", CardOperationText::StaleCurrent},
        {"exec PRO_SAVECHANGEAMT 'a1','c1','-1','-1',50,61,10,''", CardOperationText::AfterMismatch},
        {"exec PRO_SAVECHANGEAMT 'a1','c1','-1','-1',50,-0.01,-50.01,''", ConsumptionText::BalanceTooSmall},
        {"exec PRO_SAVECHANGEAMT 'a1','c1','-1','-1',50,x,10,''", ConsumptionText::NotANumber},
        {"exec PRO_SAVECHANGEJF 'j1','c1','-1','-1',100,-101,-1,''", ConsumptionText::PointsTooFew},
        {"exec PRO_SAVECHANGEJF 'j1','c1','-1','-1',100,0.5,100.5,''", CardOperationText::NotWhole},
        {"exec PRO_SAVECHANGEJF 'j1','c1','-1','-1',90,10,100,''", CardOperationText::StaleCurrent},
        {"exec PRO_SAVEMOVEAMT 'm1','c1','-1','-1',50.01,'c2',''", ConsumptionText::BalanceTooSmall},
        {"exec PRO_SAVEMOVEAMT 'm1','c1','-1','-1',0,'c2',''", CardOperationText::NotPositive},
        {"exec PRO_SAVEMOVEAMT 'm1','c1','-1','-1',-5,'c2',''", CardOperationText::NotPositive},
        {"exec PRO_SAVEMOVEAMT 'm1','c1','-1','-1',5,'C1',''", CardOperationText::SameMember},
        {"exec PRO_SAVEMOVEAMT 'm1','c1','-1','-1',5,'nobody',''", ConsumptionText::UnknownMember},
        {"exec PRO_SAVEMOVEAMT 'm1','c1','-1','-1',5,'-1',''", QStringLiteral("散客不能进行此操作！")},
        {"exec PRO_SAVEMOVEAMT 'm1','c1','-1','-1',5,'returned',''", QStringLiteral("该会员卡已退卡！")},
        {"exec PRO_SAVEMOVEAMT 'm1','stopped','-1','-1',5,'c1',''", QStringLiteral("该会员已停用！")},
        {"exec PRO_SAVEMOVEJF 'm1','c1','-1','-1',101,'c2',''", ConsumptionText::PointsTooFew},
        {"exec PRO_SAVEMOVEJF 'm1','c1','-1','-1',1.5,'c2',''", CardOperationText::NotWhole},
        {"exec PRO_SAVEMOVEJF 'm1','c1','-1','-1',1,'expired',''", QStringLiteral("该会员卡已过期！")},
    };
    // The lambda wraps the member function State so it fits ExpectRefusals' std::function
    // parameter.
    ExpectRefusals(cases, [&] { return State(); });
}

// An answer lost on the way: the same call sent again changes nothing more,
// while other values under a saved ID are refused.
TEST_F(CardOperationProcedureTest, ARepeatedCallSavesOnceAndOtherValuesUnderItsIdAreRefused)
{
    // Each pair holds a call that is saved and then sent again, and a second call that reuses its
    // ID with other values. The last pair saves m3 as a points transfer and then tries m3 as a
    // money transfer, so the ID is checked across both bill tables.
    const char *const calls[][2] = {
        {"exec PRO_SAVECHANGEAMT 'a1','c1','-1','-1',50,60,10,''",
         "exec PRO_SAVECHANGEAMT 'a1','c1','-1','-1',50,61,11,''"},
        {"exec PRO_SAVECHANGEJF 'j1','c1','-1','-1',100,10,110,''",
         "exec PRO_SAVECHANGEJF 'j1','c1','-1','-1',100,11,111,''"},
        {"exec PRO_SAVEMOVEAMT 'm1','c1','-1','-1',5,'c2',''", "exec PRO_SAVEMOVEAMT 'm1','c1','-1','-1',6,'c2',''"},
        {"exec PRO_SAVEMOVEJF 'm2','c1','-1','-1',5,'c2',''", "exec PRO_SAVEMOVEJF 'm2','c1','-1','-1',5,'c1',''"},
        // A bill ID is unique across the bill tables.
        {"exec PRO_SAVEMOVEJF 'm3','c1','-1','-1',5,'c2',''", "exec PRO_SAVEMOVEAMT 'm3','c1','-1','-1',5,'c2',''"},
    };
    for (const auto &call : calls) {
        Db().execute(QString::fromUtf8(call[0]));
        const QString once = State();
        // The identical second send must leave State unchanged: no second record, and no second
        // change to any balance.
        Db().execute(QString::fromUtf8(call[0]));
        EXPECT_EQ(State().toStdString(), once.toStdString()) << call[0];
        // The call with other values under the saved ID must throw and must write nothing.
        EXPECT_THROW(Db().execute(QString::fromUtf8(call[1])), SqlError) << call[1];
        EXPECT_EQ(State().toStdString(), once.toStdString()) << call[1];
    }
}

// Refund and deposit paid back, bounded by what the card holds; the rest of
// the balance is forfeited, points stay.
TEST_F(CardOperationProcedureTest, ReturnsACardWithinItsBalanceAndDeposit)
{
    // A deposit of 20 on c1 gives the bounds for the refusals: the refund is limited to the
    // balance of 50 and the deposit to 20.
    Db().execute(QStringLiteral("update T_L_CLIENT set YAJIN=20 where ID='c1'"));
    // The card snapshot is c1's balance, points, deposit and returned flag, then every return
    // bill, then every cash row.
    const auto card = [&] {
        return Rows("select AMT, JF, YAJIN, BBACK from T_L_CLIENT where ID='c1'")
               + Rows("select ID, T_L_CLIENT_ID, AMT, YAJIN, AFTERVALUE, REMARK from T_L_BACK")
               + Rows("select ID, CALLTYPE, AMT from T_D_COSTCASH order by ID");
    };
    // Worked bounds: 50.01 exceeds the balance of 50 and -1 is below zero. Deposit 21 exceeds 20
    // and -1 is below zero. 1.5 is not a whole deposit, and a card already returned is refused.
    const Refusal refused[] = {
        {"exec PRO_SAVERETURNCARD 'r1','c1','-1','-1',50.01,0,''", CardOperationText::RefundOutOfRange},
        {"exec PRO_SAVERETURNCARD 'r1','c1','-1','-1',-1,0,''", CardOperationText::RefundOutOfRange},
        {"exec PRO_SAVERETURNCARD 'r1','c1','-1','-1',10,21,''", CardOperationText::DepositOutOfRange},
        {"exec PRO_SAVERETURNCARD 'r1','c1','-1','-1',10,-1,''", CardOperationText::DepositOutOfRange},
        {"exec PRO_SAVERETURNCARD 'r1','c1','-1','-1',10,1.5,''", CardOperationText::NotWhole},
        {"exec PRO_SAVERETURNCARD 'r1','returned','-1','-1',0,0,''", QStringLiteral("该会员卡已退卡！")},
    };
    ExpectRefusals(refused, card);
    // The call refunds 40.5 of the 50 and 15 of the 20 deposit. It is sent twice to show that a
    // repeat saves once.
    const QString call = QStringLiteral("exec PRO_SAVERETURNCARD 'r1','c1','-1','-1',40.5,15,'丢失 ''旧卡'''");
    Db().execute(call);
    Db().execute(call);
    // The balance ends at 0, so the remaining 9.5 is forfeited. Points stay at 100, the deposit
    // left is 20 - 15 = 5, and BBACK is 1. Both cash rows carry CALLTYPE BACKCARD and a negative
    // amount for money paid out.
    const char *const returned = "0 100 5 1 | r1 c1 40.5 15 5 丢失 '旧卡' | r1-REFUND BACKCARD -40.5 | "
                                 "r1-YAJIN BACKCARD -15 | ";
    EXPECT_EQ(card().toStdString(), returned);
    // r1 with another refund is refused, because the ID is already saved.
    EXPECT_THROW(Db().execute(QStringLiteral("exec PRO_SAVERETURNCARD 'r1','c1','-1','-1',40,15,''")), SqlError);
    // A transfer into the returned c1 is refused, and the check after it shows the card unchanged.
    EXPECT_THROW(Db().execute(QStringLiteral("exec PRO_SAVEMOVEAMT 'm1','c2','-1','-1',1,'c1',''")), SqlError);
    EXPECT_EQ(card().toStdString(), returned);
}

// Deposits go back in whole yuan; a card's deposit stored with fen before
// deposits were whole goes back whole, fen and all, and nothing stays on it.
TEST_F(CardOperationProcedureTest, ADepositStoredWithFenGoesBackWithItsFen)
{
    // A deposit of 12.5 is stored with fen, unlike the whole-yuan deposits the procedure now
    // takes.
    Db().execute(QStringLiteral("update T_L_CLIENT set YAJIN=12.5 where ID='c1'"));
    const auto card = [&] {
        return Rows("select AMT, YAJIN, BBACK from T_L_CLIENT where ID='c1'")
               + Rows("select ID, CALLTYPE, AMT from T_D_COSTCASH order by ID");
    };
    // 12.4 and 0.5 are refused as not whole, and 12.51 exceeds the 12.5 held. Of the amounts with
    // fen, only the exact stored deposit gets through.
    const Refusal refused[] = {
        {"exec PRO_SAVERETURNCARD 'r1','c1','-1','-1',0,12.4,''", CardOperationText::NotWhole},
        {"exec PRO_SAVERETURNCARD 'r1','c1','-1','-1',0,0.5,''", CardOperationText::NotWhole},
        {"exec PRO_SAVERETURNCARD 'r1','c1','-1','-1',0,12.51,''", CardOperationText::DepositOutOfRange},
    };
    ExpectRefusals(refused, card);
    // The full 12.5 is accepted, which leaves YAJIN at 0 and writes a cash row of -12.5.
    Db().execute(QStringLiteral("exec PRO_SAVERETURNCARD 'r1','c1','-1','-1',50,12.5,''"));
    EXPECT_EQ(card().toStdString(), "0 0 1 | r1-REFUND BACKCARD -50 | r1-YAJIN BACKCARD -12.5 | ");
}

// A return that pays back part of the balance records what it closed and
// what was given up, so the balance reconciles from the bills.
TEST_F(CardOperationProcedureTest, APartialReturnKeepsTheBalanceClosedAndTheForfeitInItsBill)
{
    // Worked example: with a balance of 0.26, a refund of 0.20 closes 0.26 and forfeits 0.26 -
    // 0.20 = 0.06. Refund plus forfeit equals the balance closed.
    Db().execute(QStringLiteral("update T_L_CLIENT set AMT=0.26 where ID='c1'"));
    Db().execute(QStringLiteral("exec PRO_SAVERETURNCARD 'TK3','c1','-1','-1',0.20,0,'partial'"));
    EXPECT_EQ(Rows("select AMT, BBACK from T_L_CLIENT where ID='c1'").toStdString(), "0 1 | ");
    EXPECT_EQ(Rows("select AMT, CLOSEDAMT, FORFEITAMT from T_L_BACK where ID='TK3'").toStdString(), "0.2 0.26 0.06 | ");
    // Only the refund is paid out as cash. The forfeit appears only in the bill.
    EXPECT_EQ(Rows("select AMT from T_D_COSTCASH where BILLID='TK3'").toStdString(), "-0.2 | ");
}

// The stored shop is the one the screen showed; the new one exists and differs.
TEST_F(CardOperationProcedureTest, MovesAMemberToAnotherExistingShop)
{
    // The new shop s2 exists, and c1 is placed in shop '-1' so that its stored shop is known.
    Db().execute(QStringLiteral("insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', 'East') "
                                "update T_L_CLIENT set T_L_SHOP_ID='-1' where ID='c1'"));
    const auto shop = [&] {
        return Rows("select T_L_SHOP_ID from T_L_CLIENT where ID='c1'")
               + Rows("select ID, T_L_CLIENT_ID, OLDSHOPID, NEWSHOPID, REMARK from T_L_CHANGESHOP");
    };
    // The arguments are bill, member, two '-1' fields, the shop the screen showed, the new shop
    // and the remark. '-1' to '-1' is the same shop and 'nowhere' does not exist. Showing 's2'
    // while '-1' is stored is stale. A stopped member is refused even when the shown shop is
    // empty.
    const Refusal refused[] = {
        {"exec PRO_SAVECHANGESHOP 'h1','c1','-1','-1','-1','-1',''", CardOperationText::SameShop},
        {"exec PRO_SAVECHANGESHOP 'h1','c1','-1','-1','-1','nowhere',''", CardOperationText::UnknownShop},
        {"exec PRO_SAVECHANGESHOP 'h1','c1','-1','-1','s2','-1',''", CardOperationText::StaleShop},
        {"exec PRO_SAVECHANGESHOP 'h1','stopped','-1','-1','','s2',''", QStringLiteral("该会员已停用！")},
    };
    ExpectRefusals(refused, shop);
    // The call is sent twice to show that the repeat saves once.
    const QString call = QStringLiteral("exec PRO_SAVECHANGESHOP 'h1','c1','-1','-1','-1','s2','搬家 ''东区'''");
    Db().execute(call);
    Db().execute(call);
    const char *const moved = "s2 | h1 c1 -1 s2 搬家 '东区' | ";
    EXPECT_EQ(shop().toStdString(), moved);
    // h1 reused for c2 is refused and leaves c1's move as it was.
    EXPECT_THROW(Db().execute(QStringLiteral("exec PRO_SAVECHANGESHOP 'h1','c2','-1','-1','','s2',''")), SqlError);
    EXPECT_EQ(shop().toStdString(), moved);
}

// Old number, new number, fee, remark, then optionally blacklist and face
// number.
TEST_F(CardOperationProcedureTest, ReplacesACardWithAFreeNumberAndTakesTheFee)
{
    // c1 and c2 get face numbers F1 and F2. A record for another member with LIMIT 1 puts code L1
    // and face LF where the NumberLost and FaceLost refusals find them. 'l1' is refused too, so
    // that match ignores case.
    Db().execute(QStringLiteral(
        "update T_L_CLIENT set CARDBACKNO='F1' where ID='c1' update T_L_CLIENT set CARDBACKNO='F2' where ID='c2' "
        "insert into T_L_CHANGERECORD(ID, T_L_CLIENT_ID, OLDCODE, OLDCARDBACKNO, \"LIMIT\") values('old', 'x', 'L1', "
        "'LF', 1)"));
    const auto card = [&] {
        // The seeded 'old' record is left out so that only records written by these calls are
        // compared.
        return Rows("select CODE, CARDBACKNO from T_L_CLIENT where ID='c1'")
               + Rows(
                   "select ID, T_L_CLIENT_ID, OLDCODE, OLDCARDBACKNO, NEWCODE, NEWCARDBACKNO, \"LIMIT\", AMT, REMARK "
                   "from T_L_CHANGERECORD where ID<>'old' order by ID")
               + Rows("select ID, CALLTYPE, AMT from T_D_COSTCASH order by ID");
    };
    // The arguments are bill, member, two '-1' fields, old number, new number, fee and remark,
    // then optionally LIMIT and the new face number. '002' is c2's code, not c1's, so it is the
    // wrong old number. ' ' counts as no new number. '002' as the new number is taken by c2, and
    // 'F2' is c2's face number.
    const Refusal refused[] = {
        {"exec PRO_SAVECHANGERECORD 'n1','returned','-1','-1','004','N1',0,''", CardOperationText::Returned},
        {"exec PRO_SAVECHANGERECORD 'n1','-1','-1','-1','','N1',0,''", CardOperationText::WalkIn},
        {"exec PRO_SAVECHANGERECORD 'n1','nobody','-1','-1','009','N1',0,''", ConsumptionText::UnknownMember},
        {"exec PRO_SAVECHANGERECORD 'n1','c1','-1','-1','002','N1',0,''", CardOperationText::OldNumber},
        {"exec PRO_SAVECHANGERECORD 'n1','c1','-1','-1','001',' ',0,''", CardOperationText::NoNewNumber},
        {"exec PRO_SAVECHANGERECORD 'n1','c1','-1','-1','001','N1',-1,''", CardOperationText::FeeBelowZero},
        {"exec PRO_SAVECHANGERECORD 'n1','c1','-1','-1','001','N1',1.5,''", CardOperationText::NotWhole},
        {"exec PRO_SAVECHANGERECORD 'n1','c1','-1','-1','001','002',0,''", CardOperationText::NumberTaken},
        {"exec PRO_SAVECHANGERECORD 'n1','c1','-1','-1','001','l1',0,''", CardOperationText::NumberLost},
        {"exec PRO_SAVECHANGERECORD 'n1','c1','-1','-1','001','N1',0,'',0,'F2'", CardOperationText::FaceTaken},
        {"exec PRO_SAVECHANGERECORD 'n1','c1','-1','-1','001','N1',0,'',0,'LF'", CardOperationText::FaceLost},
    };
    ExpectRefusals(refused, card);
    // The fee is 10, LIMIT is 1 and the new face number is F9. The call is sent twice.
    const QString call = QStringLiteral(
        "exec PRO_SAVECHANGERECORD 'n1','c1','-1','-1','001','N1',10,'挂失 ''A''',1,'F9'");
    Db().execute(call);
    Db().execute(call);
    // A second replacement moves from N1 to N2 without a fee, LIMIT or face number.
    Db().execute(QStringLiteral("exec PRO_SAVECHANGERECORD 'n2','c1','-1','-1','N1','N2',0,''"));
    // c1 ends with code N2 and an empty face number. n2 records old N1 and F9, an empty new face,
    // LIMIT 0 and fee 0. The only cash row is n1's fee of 10, so a zero fee writes none.
    const char
        *const replaced = "N2  | n1 c1 001 F1 N1 F9 1 10 挂失 'A' | n2 c1 N1 F9 N2  0 0  | n1-FEE CHANGECARD 10 | ";
    EXPECT_EQ(card().toStdString(), replaced);
    // Reusing the bill ID n1 with other numbers is refused.
    EXPECT_THROW(Db().execute(QStringLiteral("exec PRO_SAVECHANGERECORD 'n1','c1','-1','-1','N2','N3',0,''")),
                 SqlError);
    // c2 cannot take 001, the number c1 gave up under n1.
    EXPECT_THROW(Db().execute(QStringLiteral("exec PRO_SAVECHANGERECORD 'n3','c2','-1','-1','002','001',0,''")),
                 SqlError);
    EXPECT_EQ(card().toStdString(), replaced);
}

// Goods before member: current, after, change. A member without a count
// row starts from 0 and gets one.
TEST_F(CardOperationProcedureTest, AdjustsACountFromTheStoredCountAndMakesAMissingRow)
{
    // c1 holds 5 counts on g1 and has no count row on g2. The arguments are bill, goods, member,
    // two '-1' fields, current, after, change and remark.
    Db().execute(QStringLiteral(
        "insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'G1', '洗车') "
        "insert into T_L_GOODS_JC(ID, CODE, NAME) values('g2', 'G2', '打蜡') "
        "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('l1', 'c1', 'g1', 5)"));
    const auto counts = [&] {
        return Rows("select T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES from T_L_JC_LAST order by T_L_GOODS_JC_ID")
               + Rows("select ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, BEFOREVALUE, AMT, AFTERVALUE, REMARK from "
                      "T_L_CHANGEJC order by ID");
    };
    // Worked refusals: current 4 against a stored 5 is stale. On g2 the missing row counts as 0,
    // so a current of 1 is stale. 5 - 2 = 3, not 4, so the after value mismatches. 5 - 6 = -1 and
    // 0 - 1 = -1 go below zero. 0.5 is not whole.
    const Refusal refused[] = {
        {"exec PRO_SAVECHANGEJC 'k1','g1','c1','-1','-1',4,6,2,''", CardOperationText::StaleCurrent},
        {"exec PRO_SAVECHANGEJC 'k1','g2','c1','-1','-1',1,2,1,''", CardOperationText::StaleCurrent},
        {"exec PRO_SAVECHANGEJC 'k1','g1','c1','-1','-1',5,4,-2,''", CardOperationText::AfterMismatch},
        {"exec PRO_SAVECHANGEJC 'k1','g1','c1','-1','-1',5,-1,-6,''", CardOperationText::CountBelowZero},
        {"exec PRO_SAVECHANGEJC 'k1','g2','c1','-1','-1',0,-1,-1,''", CardOperationText::CountBelowZero},
        {"exec PRO_SAVECHANGEJC 'k1','g1','c1','-1','-1',5,5.5,0.5,''", CardOperationText::NotWhole},
        {"exec PRO_SAVECHANGEJC 'k1','nothing','c1','-1','-1',0,1,1,''", CardOperationText::UnknownCountGoods},
        {"exec PRO_SAVECHANGEJC 'k1','g1','returned','-1','-1',0,1,1,''", QStringLiteral("该会员卡已退卡！")},
        {"exec PRO_SAVECHANGEJC 'k1','g1','stopped','-1','-1',0,1,1,''", QStringLiteral("该会员已停用！")},
        {"exec PRO_SAVECHANGEJC 'k1','g1','-1','-1','-1',0,1,1,''", QStringLiteral("散客不能进行此操作！")},
    };
    ExpectRefusals(refused, counts);
    // The call lowers g1 from 5 to 3 and is sent twice to show that the repeat saves once.
    const QString lower = QStringLiteral("exec PRO_SAVECHANGEJC 'k1','g1','c1','-1','-1',5,3,-2,'少 ''两次'''");
    Db().execute(lower);
    Db().execute(lower);
    // k2 raises g2 from 0 to 5 and creates the missing count row.
    Db().execute(QStringLiteral("exec PRO_SAVECHANGEJC 'k2','g2','c1','-1','-1',0,5,5,''"));
    const char *const adjusted = "c1 g1 3 | c1 g2 5 | k1 c1 g1 5 -2 3 少 '两次' | k2 c1 g2 0 5 5  | ";
    EXPECT_EQ(counts().toStdString(), adjusted);
    // k1 reused with other values is refused, and the counts stay as they were.
    EXPECT_THROW(Db().execute(QStringLiteral("exec PRO_SAVECHANGEJC 'k1','g1','c1','-1','-1',3,2,-1,''")), SqlError);
    EXPECT_EQ(counts().toStdString(), adjusted);
}

// Two workstations moving money both ways among three members near zero:
// some transfers are refused, none overdraws, and each balance is its start
// plus the records saved.
TEST_F(CardOperationProcedureTest, TwoConnectionsTransferringBothWaysKeepEveryBalanceExact)
{
    // All three members start at 2, so the total is 6. With transfers of 1.5, a member at 2 can
    // pay once and then holds 0.5 until it is paid, which forces refusals near zero.
    Db().execute(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, AMT) values('c3', '006', 'Cai', 2) "
                                "update T_L_CLIENT set AMT=2 where ID in ('c1','c2')"));
    // A server on the same data directory gives each thread its own connection to the one
    // database.
    const SqlServer server(home.path() + QStringLiteral("/Data"));
    const auto transfer = [&](int workstation) {
        const std::unique_ptr<SqlConnection> own = server.connect(QString::fromLatin1(ShopDatabase::kName));
        // The rings run in opposite directions: c1→c2→c3 for workstation 1 and c3→c2→c1 for
        // workstation 2. IDs 'w1-i' and 'w2-i' never collide.
        const QStringList ring = workstation == 1 ? QStringList{"c1", "c2", "c3"} : QStringList{"c3", "c2", "c1"};
        // Refusals are swallowed. Only the final state is judged, not which transfers won.
        for (int i = 0; i < 30; ++i) {
            try {
                own->execute(QStringLiteral("exec PRO_SAVEMOVEAMT 'w%1-%2','%3','-1','-1',1.5,'%4',''")
                                 .arg(workstation)
                                 .arg(i)
                                 .arg(ring.at(i % 3), ring.at((i + 1) % 3)));
            } catch (const SqlError &) {
            }
        }
    };
    std::thread first(transfer, 1);
    std::thread second(transfer, 2);
    first.join();
    second.join();
    // Transfers only move money between the three, so the total must still be 6.
    EXPECT_EQ(Scalar(QStringLiteral("select sum(AMT) from T_L_CLIENT where ID in ('c1','c2','c3')")),
              QStringLiteral("6"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CLIENT where AMT<0")), 0);
    // Each balance must equal 2, minus what its saved records sent, plus what they received.
    EXPECT_EQ(Count(QStringLiteral(
                  "select count(*) from T_L_CLIENT C where ID in ('c1','c2','c3') and C.AMT<>2 - (select "
                  "isnull(sum(AMT),0) from T_L_MOVEAMT where T_L_CLIENT_ID=C.ID) + (select isnull(sum(AMT),0) from "
                  "T_L_MOVEAMT where T_L_CLIENT_ID2=C.ID)")),
              0);
    // At least one transfer must have been saved, or the checks above would prove nothing.
    EXPECT_GT(Count(QStringLiteral("select count(*) from T_L_MOVEAMT")), 0);
}

// Two workstations at once: adjustments sent with the current value each
// saw (a stale one is refused) keep the balance equal to its start plus the
// saved changes; of two replacements to one new number exactly one wins.
TEST_F(CardOperationProcedureTest, TwoConnectionsAdjustingAndReplacingAtOnceKeepOneConsistentState)
{
    const SqlServer server(home.path() + QStringLiteral("/Data"));
    // Each round reads c1's balance and sends it as the current value. If the other workstation
    // saved in between, the call is stale and refused.
    const auto adjust = [&](int workstation) {
        const std::unique_ptr<SqlConnection> own = server.connect(QString::fromLatin1(ShopDatabase::kName));
        for (int i = 0; i < 30; ++i) {
            try {
                const QString current = own->query(QStringLiteral("select AMT from T_L_CLIENT where ID='c1'"))
                                            .rows.first()
                                            .value(0)
                                            .toString();
                // The changes are multiples of 0.25. Even if every decrease were saved, 30 × 0.75
                // = 22.5 is less than the starting 50, so the balance stays positive.
                const double change = workstation == 1 ? 1.25 : -0.75;
                own->execute(QStringLiteral("exec PRO_SAVECHANGEAMT 'w%1-%2','c1','-1','-1',%3,%4,%5,''")
                                 .arg(workstation)
                                 .arg(i)
                                 .arg(current)
                                 .arg(current.toDouble() + change)
                                 .arg(change));
            } catch (const SqlError &) {
            }
        }
    };
    // Two different members race for the new number 'NEW' under separate IDs. *won is set only
    // when the call returns without SqlError.
    const auto replace = [&](const char *member, const char *oldCode, int *won) {
        const std::unique_ptr<SqlConnection> own = server.connect(QString::fromLatin1(ShopDatabase::kName));
        try {
            own->execute(QStringLiteral("exec PRO_SAVECHANGERECORD 'r-%1','%1','-1','-1','%2','NEW',0,''")
                             .arg(QLatin1String(member), QLatin1String(oldCode)));
            *won = 1;
        } catch (const SqlError &) {
        }
    };
    // Each replacement thread writes its own flag, and the flags are read only after all joins.
    int firstWon = 0;
    int secondWon = 0;
    std::thread first(adjust, 1);
    std::thread second(adjust, 2);
    std::thread replaceFirst(replace, "c2", "002", &firstWon);
    std::thread replaceSecond(replace, "expired", "005", &secondWon);
    first.join();
    second.join();
    replaceFirst.join();
    replaceSecond.join();
    EXPECT_GT(Count(QStringLiteral("select count(*) from T_L_CHANGEAMT")), 0);
    // c1's balance must equal its starting 50 plus the changes in every saved adjustment record.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CLIENT C where ID='c1' and C.AMT<>50+(select "
                                   "isnull(sum(AMT),0) from T_L_CHANGEAMT where T_L_CLIENT_ID='c1')")),
              0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CLIENT where AMT<0")), 0);
    // Exactly one of the two replacements may win, and exactly one member and one record must
    // carry NEW.
    EXPECT_EQ(firstWon + secondWon, 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CLIENT where CODE='NEW'")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CHANGERECORD where NEWCODE='NEW'")), 1);
}

}   // namespace
