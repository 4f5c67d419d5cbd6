// The pay windows' journal and payment rows on the shipped database, written
// only through their routines: a row settles its open journal row with the
// answer's trade number and amount, once per trade number; the refund claims
// and marks a row and changes nothing else; hostile values are refused and
// leave every row as it was.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/kit/Texts.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include "RefusedCalls.h"

#include <gtest/gtest.h>

namespace {

// Builds the call that opens a pay journal row: ID, service and trade number go in quoted, and the
// amount goes in unquoted as a number. Arguments are put into the text exactly as given, so the
// hostile cases can pass a doubled quote or statement text straight to the routine.
QString OpenPay(const QString &id, const QString &service, const QString &tradeNo, const QString &amount)
{
    // The multi-argument arg() fills %1 to %4 in one pass, so text in one argument that looks like
    // a placeholder is not filled again.
    return QStringLiteral("exec PRO_PAYJOURNAL_OPEN '%1','%2','%3',%4,N'会员消费','PC1','-1','-1'")
        .arg(id, service, tradeNo, amount);
}

// A WeChat Pay row of the journal row: trade number, service number, amount.
QString WXRow(const QString &journalId, const QString &tradeNo, const QString &transactionId, const QString &fee)
{
    // %4 fills both the total and the cash fee, and the empty text before the transaction number
    // is the coupon fee, which the first test reads back as null. For example,
    // WXRow("J1","W1","4200001","12.50") stores 12.5 and 12.5, a null coupon, and trade number W1.
    return QStringLiteral("exec PRO_SAVEPAYROW_WXPAY '%1','-1','wx1','mch1','o1','CFT','%4','%4','CNY','','%3','%2',"
                          "'20261215101010'")
        .arg(journalId, tradeNo, transactionId, fee);
}

// The service text picks the procedure suffix, so "WXPAY" calls PRO_REFUNDCLAIM_WXPAY. The id
// names the refund's own journal row (R1 later reads back as refunded), rowId names the payment
// row, and tradeNo is compared with that row's service number.
QString Claim(const QString &service, const QString &id, const QString &rowId, const QString &tradeNo,
              const QString &amount)
{
    return QStringLiteral("exec PRO_REFUNDCLAIM_%1 '%2','%3','%4',%5,N'退款','PC1','-1','-1'")
        .arg(service, id, rowId, tradeNo, amount);
}

class PayRowRoutineTest : public ShopDatabaseTest {
protected:
    SqlConnection &Db() { return MainConn->Direct(); }

    // Every payment row and journal row, every column.
    QString State()
    {
        // Each table is sorted by a key, so two snapshots compare equal only when the same rows
        // hold the same values. ExpectEachRefused compares this text before and after each refused
        // call.
        return RowsText({QStringLiteral("select * from T_L_ALIPAY order by out_trade_no"),
                         QStringLiteral("select * from T_L_WXPAY order by out_trade_no"),
                         QStringLiteral("select * from T_L_PAVLENPAY order by out_trade_no"),
                         QStringLiteral("select * from T_L_PAYJOURNAL order by ID")});
    }

    // A paid WeChat Pay trade W1 of 12.50 (journal J1); its row's ID.
    QString PaidW1()
    {
        // The journal row must be open first: a row routine called without one is refused with
        // NoJournal.
        Db().execute(OpenPay("J1", "wxpay", "W1", "12.5"));
        Db().execute(WXRow("J1", "W1", "4200001", "12.50"));
        // Claims identify the payment row by this ID, not by its trade number.
        return Scalar(QStringLiteral("select ID from T_L_WXPAY where out_trade_no='W1'"));
    }
};

}   // namespace

TEST_F(PayRowRoutineTest, ARowSettlesItsOpenJournalRowOncePerTradeNumber)
{
    const QString rowId = PaidW1();
    // The fee 12.50 reads back as 12.5. The creating user and shop are both -1, the values the
    // helpers pass. An unrefunded row has IsReturn 0 or null and no ReturnAmt.
    EXPECT_EQ(RowsText("select appid, openid, total_fee, cash_fee, coupon_fee is null, transaction_id, CREATEUSER, "
                       "T_L_SHOP_ID, isnull(IsReturn,0), ReturnAmt is null from T_L_WXPAY"),
              QStringLiteral("wx1 o1 12.5 12.5 1 4200001 -1 -1 0 1 | "));
    // Settling sets three things together: the state becomes paid, PAYROWID points at the new row,
    // and the done date is set.
    EXPECT_EQ(RowsText("select STATE, PAYROWID, DONEDATE is not null from T_L_PAYJOURNAL where ID='J1'"),
              QStringLiteral("paid %1 1 | ").arg(rowId));

    // The Alipay row takes the AppID from the settings, not from the caller.
    Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE='2016000000000001' where NAME='APAppID'"));
    // Before this, APAppID was changed in T_F_ACCOPT, and the call passes no AppID at all. The
    // row's APPID therefore can only have come from the settings.
    Db().execute(OpenPay("J2", "alipay", "A1", "0.01"));
    // The doubled quote in N'Tom''s shop' arrives as one quote and is stored as Tom's shop. The
    // empty buyer ID and receipt amount are stored as null.
    Db().execute(QStringLiteral("exec PRO_SAVEPAYROW_ALIPAY 'J2','-1','2026001','A1','','b***@x.com','0.01','','',"
                                "'','2026-12-15 10:00:00',N'Tom''s shop'"));
    EXPECT_EQ(RowsText("select trade_no, buyer_user_id is null, total_amount, receipt_amount is null, store_name, "
                       "APPID from T_L_ALIPAY"),
              QStringLiteral("2026001 1 0.01 1 Tom's shop 2016000000000001 | "));
    // A Pavlen row keeps the answer's missing texts empty.
    Db().execute(OpenPay("J3", "pavlen", "P1", "3"));
    // Unlike the WeChat Pay coupon, the Pavlen row keeps empty texts as empty strings, and the '0'
    // coupon fee is stored as 0.
    Db().execute(QStringLiteral("exec PRO_SAVEPAYROW_PAVLEN 'J3','-1','','','','','PV1','','','P1','3','0','','','',"
                                "'',''"));
    // The leading blank in the expected text is the empty openid.
    EXPECT_EQ(RowsText("select openid, total_fee, coupon_fee, CREATEDATE is not null from T_L_PAVLENPAY"),
              QStringLiteral(" 3 0 1 | "));

    // A second row for a number: the journal row is settled, and a row there
    // before its journal row is kept.
    Db().execute(QStringLiteral("insert into T_L_WXPAY(ID, out_trade_no, total_fee) values('old', 'W5', 5)"));
    // W5 already has the row named old, inserted directly before J5 was opened. Saving a row for
    // J5 must therefore fail with TradeTaken, and the existing row must stay.
    Db().execute(OpenPay("J5", "wxpay", "W5", "5"));
    // Three cases are checked. Repeating J1's settled row answers Settled, and opening a second
    // journal row for W1 answers JournalTaken. A row for W5 answers TradeTaken. State() must be
    // unchanged after each refusal.
    ExpectEachRefused(
        Db(),
        {{"the same trade again", WXRow("J1", "W1", "4200001", "12.50"), PayRowText::Settled},
         {"a second journal row for the number", OpenPay("J9", "wxpay", "W1", "12.5"), PayRowText::JournalTaken},
         {"a number with a row already", WXRow("J5", "W5", "4200005", "5"), PayRowText::TradeTaken}},
        [this] { return State(); });
}

TEST_F(PayRowRoutineTest, HostileValuesAreRefusedAndChangeNothing)
{
    // Only J1 is open, for wxpay, W1 and 12.5, so each row case differs from a valid one in
    // exactly one value.
    Db().execute(OpenPay("J1", "wxpay", "W1", "12.5"));
    // The format checks come before the match. An empty amount passes the amount format and is
    // refused as OtherTrade, while 12.505, -12.50 and an expression fail as BadAmount. An empty
    // service number fails as BadTradeNo. An Alipay row aimed at the wxpay journal row J1 answers
    // NoJournal. Journal amounts of 0 or below a fen are refused, and so are quotes in the
    // journal's ID or number.
    ExpectEachRefused(
        Db(),
        {
            {"a quote in the trade number", WXRow("J1", "W1''", "4200001", "12.50"), PayRowText::BadTradeNo},
            {"statement text as the trade number", WXRow("J1", "W1;delete from T_L_WXPAY", "4200001", "12.50"),
             PayRowText::BadTradeNo},
            {"an empty trade number", WXRow("J1", "", "4200001", "12.50"), PayRowText::BadTradeNo},
            {"no service number", WXRow("J1", "W1", "", "12.50"), PayRowText::BadTradeNo},
            {"three decimals", WXRow("J1", "W1", "4200001", "12.505"), PayRowText::BadAmount},
            {"a negative amount", WXRow("J1", "W1", "4200001", "-12.50"), PayRowText::BadAmount},
            {"an expression as amount", WXRow("J1", "W1", "4200001", "1,(select 1)"), PayRowText::BadAmount},
            {"no amount", WXRow("J1", "W1", "4200001", ""), PayRowText::OtherTrade},
            {"another amount", WXRow("J1", "W1", "4200001", "12.4"), PayRowText::OtherTrade},
            {"another trade number", WXRow("J1", "W2", "4200001", "12.50"), PayRowText::OtherTrade},
            {"no journal row", WXRow("J7", "W1", "4200001", "12.50"), PayRowText::NoJournal},
            {"another service's journal row",
             QStringLiteral("exec PRO_SAVEPAYROW_ALIPAY 'J1','-1','2026001','W1','','','12.5','','','','',''"),
             PayRowText::NoJournal},
            {"a journal amount below a fen", OpenPay("J8", "wxpay", "W8", "0.001"), PayRowText::BadAmount},
            {"a journal amount of 0", OpenPay("J8", "wxpay", "W8", "0"), PayRowText::BadAmount},
            {"an unknown service", OpenPay("J8", "cash", "W8", "1"), PayRowText::UnknownService},
            {"a quote in the journal's number", OpenPay("J8", "wxpay", "W8''", "1"), PayRowText::BadTradeNo},
            {"a quote in the journal's ID", OpenPay("J8''", "wxpay", "W8", "1"), PayRowText::BadTradeNo},
        },
        [this] { return State(); });
}

TEST_F(PayRowRoutineTest, TheRefundClaimsAndMarksTheRowAndNothingElse)
{
    // W1 becomes the row under refund, and W2's row is a bystander that must stay the same.
    const QString rowId = PaidW1();
    Db().execute(OpenPay("J2", "wxpay", "W2", "3"));
    Db().execute(WXRow("J2", "W2", "4200002", "3"));
    // Cases in order: a claim on W1's row with W2's service number 4200002 fails, as does a claim
    // for amount 1 against 12.5. Looking in the Alipay table or under an unknown ID finds no row.
    // Marking J1 fails because J1 is a pay journal row, not a claim.
    ExpectEachRefused(
        Db(),
        {{"another service number", Claim("WXPAY", "R1", rowId, "4200002", "12.5"), PayRowText::OtherTrade},
         {"another amount", Claim("WXPAY", "R1", rowId, "4200001", "1"), PayRowText::OtherTrade},
         {"another service's table", Claim("ALIPAY", "R1", rowId, "4200001", "12.5"), PayRowText::Gone},
         {"no row", Claim("WXPAY", "R1", "nothing", "4200001", "12.5"), PayRowText::Gone},
         {"a marking without a claim", QStringLiteral("exec PRO_REFUNDPAYROW_WXPAY 'J1','-1'"), PayRowText::NoJournal}},
        [this] { return State(); });

    // A claim that matches the row's service number and amount succeeds. It opens journal row R1
    // for the refund; the row's refund columns are checked only after the marking below.
    Db().execute(Claim("WXPAY", "R1", rowId, "4200001", "12.5"));
    // Snapshots are taken before the marking: all of W2, and every W1 column except the refund
    // columns. These prove that the marking touches only those columns.
    const QString others = RowsText("select * from T_L_WXPAY where out_trade_no='W2'");
    const QString unrefunded = RowsText(
        "select ID, appid, mch_id, openid, bank_type, total_fee, cash_fee, cash_fee_type, coupon_fee, transaction_id, "
        "out_trade_no, time_end, CREATEUSER, CREATEDATE, T_L_SHOP_ID from T_L_WXPAY where out_trade_no='W1'");
    // Once R1 holds the row, a second claim answers Claimed. Marking R1 through the Alipay routine
    // answers NoJournal, because R1's claim is on a WeChat Pay row.
    ExpectEachRefused(Db(),
                      {{"a second claim", Claim("WXPAY", "R2", rowId, "4200001", "12.5"), PayRowText::Claimed},
                       {"another service's marking", QStringLiteral("exec PRO_REFUNDPAYROW_ALIPAY 'R1','-1'"),
                        PayRowText::NoJournal}},
                      [this] { return State(); });

    // The marking is done by employee E1. It sets IsReturn, the claimed amount 12.5, the employee
    // and the return date.
    Db().execute(QStringLiteral("exec PRO_REFUNDPAYROW_WXPAY 'R1','E1'"));
    EXPECT_EQ(RowsText("select IsReturn, ReturnAmt, ReturnEmploy, RETURNDATE is not null from T_L_WXPAY where "
                       "out_trade_no='W1'"),
              QStringLiteral("1 12.5 E1 1 | "));
    EXPECT_EQ(
        RowsText("select ID, appid, mch_id, openid, bank_type, total_fee, cash_fee, cash_fee_type, coupon_fee, "
                 "transaction_id, out_trade_no, time_end, CREATEUSER, CREATEDATE, T_L_SHOP_ID from T_L_WXPAY where "
                 "out_trade_no='W1'"),
        unrefunded);
    EXPECT_EQ(RowsText("select * from T_L_WXPAY where out_trade_no='W2'"), others);
    EXPECT_EQ(Scalar("select STATE from T_L_PAYJOURNAL where ID='R1'"), QStringLiteral("refunded"));

    // A refund resumed after it was marked changes nothing; a refunded row takes no new claim.
    const QString refunded = State();
    // Marking again with employee -1 must leave ReturnEmploy as E1, so a resumed refund is a
    // no-op.
    Db().execute(QStringLiteral("exec PRO_REFUNDPAYROW_WXPAY 'R1','-1'"));
    EXPECT_EQ(State(), refunded);
    // After marking, a new claim answers Gone rather than Claimed: a refunded row cannot be
    // claimed.
    ExpectEachRefused(Db(),
                      {{"a claim on a refunded row", Claim("WXPAY", "R3", rowId, "4200001", "12.5"), PayRowText::Gone}},
                      [this] { return State(); });
}

TEST_F(PayRowRoutineTest, ARefusalOrDoubtNotesTheJournalRowOnly)
{
    Db().execute(OpenPay("J1", "alipay", "A1", "1"));
    // 500 characters is longer than the note column keeps.
    const QString longText(500, QLatin1Char('x'));
    Db().execute(QStringLiteral("exec PRO_PAYJOURNAL_NOTE 'J1','%1'").arg(longText));
    // The note is cut to 400 characters, and the state stays open, so a note alone does not end
    // the journal row.
    EXPECT_EQ(RowsText("select STATE, len(LASTERROR) from T_L_PAYJOURNAL"), QStringLiteral("open 400 | "));
    // Failing ends the row: the state becomes failed, the text is stored in LASTERROR, and the
    // done date is set.
    Db().execute(QStringLiteral("exec PRO_PAYJOURNAL_FAILED 'J1',N'余额不足'"));
    EXPECT_EQ(RowsText("select STATE, LASTERROR, DONEDATE is not null from T_L_PAYJOURNAL"),
              QStringLiteral("failed 余额不足 1 | "));
    // A settled row stays settled.
    Db().execute(OpenPay("J2", "alipay", "A2", "1"));
    Db().execute(QStringLiteral("exec PRO_SAVEPAYROW_ALIPAY 'J2','-1','2026002','A2','','','1','','','','',''"));
    // J2 was settled as paid just before, so this late failure must leave the state as it is.
    Db().execute(QStringLiteral("exec PRO_PAYJOURNAL_FAILED 'J2','late'"));
    EXPECT_EQ(Scalar("select STATE from T_L_PAYJOURNAL where ID='J2'"), QStringLiteral("paid"));
}
