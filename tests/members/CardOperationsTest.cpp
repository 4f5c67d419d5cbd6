// The card operations' statements and the order of their OK, without widgets.
#include "members/CardOperations.h"
#include "tests/support/Money.h"

#include <gtest/gtest.h>

namespace {

// Every statement starts with these four values in this order. The quote in the third one shows it
// doubled in the SQL text.
const CallHead kHead{QStringLiteral("N1"), QStringLiteral("c1"), QStringLiteral("s'1"), QStringLiteral("-1")};

// Each builder writes exec, its procedure, the head, then its own arguments. Text is single-quoted
// with inner quotes doubled; Money is written as a plain decimal (100.5, -20.5, 0.01); integers
// are bare; empty text becomes ''.
TEST(CardOperationsSql, EachCallCarriesItsArgumentsInItsOrder)
{
    const Replacement replacement{"O'1", "N2", 10, "丢 'x'", true, ""};
    const struct {
        QString sql;
        const char *expected;
    } cases[] = {
        {ChangeAmtSql(kHead, Money("100.5"), Money("80"), Money("-20.5"), "O'Brien"),
         "exec PRO_SAVECHANGEAMT 'N1','c1','s''1','-1',100.5,80,-20.5,'O''Brien'"},
        {ChangeJFSql(kHead, 500, -200, 300, ""), "exec PRO_SAVECHANGEJF 'N1','c1','s''1','-1',500,-200,300,''"},
        {MoveAmtSql(kHead, Money("0.01"), "c'2", "r"), "exec PRO_SAVEMOVEAMT 'N1','c1','s''1','-1',0.01,'c''2','r'"},
        {MoveJFSql(kHead, 7, "c2", ""), "exec PRO_SAVEMOVEJF 'N1','c1','s''1','-1',7,'c2',''"},
        {ChangeShopSql(kHead, "-1", "s2", "搬"), "exec PRO_SAVECHANGESHOP 'N1','c1','s''1','-1','-1','s2','搬'"},
        {ReturnCardSql(kHead, Money("1234.56"), Money("12.5"), ""),
         "exec PRO_SAVERETURNCARD 'N1','c1','s''1','-1',1234.56,12.5,''"},
        {ChangeRecordSql(kHead, replacement, false),
         "exec PRO_SAVECHANGERECORD 'N1','c1','s''1','-1','O''1','N2',10,'丢 ''x'''"},
        {ChangeRecordSql(kHead, replacement, true),
         "exec PRO_SAVECHANGERECORD 'N1','c1','s''1','-1','O''1','N2',10,'丢 ''x''',1,''"},
        {ChangeJCSql(kHead, "g1", 5, 3, -2, ""), "exec PRO_SAVECHANGEJC 'N1','g1','c1','s''1','-1',5,3,-2,''"},
        {EndDateSql("c'1", QDate(2027, 2, 28)), "update T_L_CLIENT set ENDDATE='2027-02-28' where ID='c''1'"},
        {EndDateSql("c1", QDate()), "update T_L_CLIENT set ENDDATE=NULL where ID='c1'"},
        {NumberHolderSql("CARDBACKNO", "a'b"), "select 1 from T_L_CLIENT where CARDBACKNO='a''b'"},
        {CountGoodsSql(false, "('s1')"), "select * from T_L_GOODS_JC where isnull(ISSTOP,0)=0"},
        {CountGoodsSql(true, "('s1')"),
         "select * from T_L_GOODS_JC where isnull(ISSTOP,0)=0 and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID "
         "IN(SELECT T_L_GOODS_JC_ID FROM T_L_GOODS_JC_SHOP WHERE T_L_SHOP_ID in ('s1') AND ISNULL(SHOW,0)=1))) "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.sql.toStdString(), c.expected);
}

// NewEndDate counts from today by kind. The permanent kind and an empty kind give a null date. One
// year from 29 Feb 2024 clamps to 28 Feb 2025, and one month from 31 Jan to 28 Feb. Two weeks add
// 14 days (14 Mar). Zero days is today, and -1 goes back a day. The chosen-date kind returns the
// chosen date whatever the count.
TEST(CardOperationsEndDate, CountsFromTodayByKind)
{
    const QDate leapDay(2024, 2, 29);
    const QDate chosen(2030, 5, 6);
    const struct {
        const char *kind;
        qint64 count;
        QDate today;
        QDate expected;
    } cases[] = {
        {"永久", 3, leapDay, QDate()},           {"", 3, leapDay, QDate()},
        {"年", 1, leapDay, QDate(2025, 2, 28)},  {"月", 1, QDate(2025, 1, 31), QDate(2025, 2, 28)},
        {"周", 2, leapDay, QDate(2024, 3, 14)},  {"天", 0, leapDay, leapDay},
        {"天", -1, leapDay, QDate(2024, 2, 28)}, {"指定时间", 5, leapDay, chosen},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NewEndDate(QString::fromUtf8(c.kind), c.count, chosen, c.today), c.expected) << c.kind;
    // The chosen-date kind with no date picked gives a null end date.
    EXPECT_EQ(NewEndDate(QStringLiteral("指定时间"), 1, QDate(), leapDay), QDate());
    // Only counting kinds enable the count field, and only the chosen-date kind enables the date
    // field.
    EXPECT_TRUE(EndCountEnabled(QStringLiteral("周")));
    EXPECT_FALSE(EndCountEnabled(QStringLiteral("永久")));
    EXPECT_TRUE(EndDateEnabled(QStringLiteral("指定时间")));
    EXPECT_FALSE(EndDateEnabled(QStringLiteral("天")));
}

// Records what the frame asks of its form.
class RecordingSteps : public CardOperationSteps {
public:
    // Every answer defaults to the success path, so a case flips one field to stop the frame at
    // one step.
    bool member = true;
    bool input = true;
    QString refusal;
    bool confirm = true;
    bool sent = true;
    // Each call the frame makes, with its argument, in order. Tests compare the whole list.
    QStringList calls;

    // HasMember is not recorded, so a missing member shows only through the warning that follows.
    bool HasMember() const override { return member; }
    bool InputAccepted() override { return Note("input", input); }
    QString MemberRefusal() override
    {
        calls << QStringLiteral("check");
        return refusal;
    }
    bool Confirmed(const QString &question) override { return Note("confirm " + question, confirm); }
    // Statement is not recorded. Its text reappears in the send line, which shows the id the frame
    // handed on (N1).
    QString Statement(const QString &newId) override { return "exec X " + newId; }
    bool Send(const QString &statement) override { return Note("send " + statement, sent); }
    QString MemberCode() const override { return QStringLiteral("001"); }
    void Warn(const QString &text) override { calls << "warn " + text; }
    void Inform(const QString &text) override { calls << "inform " + text; }
    void Fail(const QString &text) override { calls << "fail " + text; }
    void Log(const QString &text) override { calls << "log " + text; }
    void Accept() override { calls << QStringLiteral("accept"); }
    void AfterSave(const QString &newId) override { calls << "after " + newId; }

private:
    // Records the call first, then returns the arranged answer, so a refusal is still logged.
    bool Note(const QString &call, bool answer)
    {
        calls << call;
        return answer;
    }
};

// RunCardOperation checks in order: member, input, member refusal, confirmation, send. The first
// failing step ends the run with its own outcome, and no later step is called. Only a successful
// send goes on to inform, log, accept and AfterSave. The questions and messages come from the
// balance-adjustment row.
TEST(CardOperationsFrame, SendsOnlyAfterEveryCheckAndFinishesInOrder)
{
    const CardOperation &amt = CardOperationOf(QStringLiteral("TfrmF_AmtChange"));
    const struct {
        const char *name;
        void (*arrange)(RecordingSteps &);
        CardOperationOutcome outcome;
        QStringList calls;
    } cases[] = {
        {"no member", [](RecordingSteps &s) { s.member = false; }, CardOperationOutcome::NoMember, {"warn 请先读卡！"}},
        {"input", [](RecordingSteps &s) { s.input = false; }, CardOperationOutcome::InputRefused, {"input"}},
        {"refused member",
         [](RecordingSteps &s) { s.refusal = "该会员卡已挂失！"; },
         CardOperationOutcome::MemberRefused,
         {"input", "check", "warn 该会员卡已挂失！"}},
        {"cancel",
         [](RecordingSteps &s) { s.confirm = false; },
         CardOperationOutcome::NotConfirmed,
         {"input", "check", "confirm 确定执行余额调整操作？"}},
        {"failed",
         [](RecordingSteps &s) { s.sent = false; },
         CardOperationOutcome::Failed,
         {"input", "check", "confirm 确定执行余额调整操作？", "send exec X N1",
          "fail 会员余额调整失败，请联系管理员！"}},
        {"done",
         [](RecordingSteps &) {},
         CardOperationOutcome::Done,
         {"input", "check", "confirm 确定执行余额调整操作？", "send exec X N1", "inform 恭喜，会员余额调整成功！",
          "log 用户进行了[会员余额调整]操作，会员卡号为：[001]", "accept", "after N1"}},
    };
    for (const auto &c : cases) {
        // A fresh recorder per case keeps earlier runs out of calls.
        RecordingSteps steps;
        c.arrange(steps);
        EXPECT_EQ(RunCardOperation(amt, steps, QStringLiteral("N1")), c.outcome) << c.name;
        EXPECT_EQ(steps.calls, c.calls) << c.name;
    }
}

// The end date asks nothing and logs nothing; the replacement checks no
// member in the frame and names its missing member by the old number.
TEST(CardOperationsFrame, FollowsEachFormsRow)
{
    RecordingSteps endDate;
    RunCardOperation(CardOperationOf(QStringLiteral("TfrmF_ChangeEndDate")), endDate, QStringLiteral("N1"));
    // The end-date row has no confirm between check and send, and no log between inform and
    // accept.
    EXPECT_EQ(endDate.calls,
              QStringList({"input", "check", "send exec X N1", "inform 恭喜，卡延期成功！", "accept", "after N1"}));
    RecordingSteps replacement;
    RunCardOperation(CardOperationOf(QStringLiteral("TfrmF_ChangeCard")), replacement, QStringLiteral("N1"));
    EXPECT_FALSE(replacement.calls.contains(QStringLiteral("check")));
    // The same recorder is reused with no member and cleared calls. The frame then warns once, in
    // the replacement's wording, and stops.
    replacement.member = false;
    replacement.calls.clear();
    RunCardOperation(CardOperationOf(QStringLiteral("TfrmF_ChangeCard")), replacement, QStringLiteral("N1"));
    EXPECT_EQ(replacement.calls, QStringList({"warn 请输入旧会员卡号！"}));
    // The points move's row carries the business code MOVEAMT.
    EXPECT_EQ(CardOperationOf(QStringLiteral("TfrmF_MoveJF")).businessCode, QStringLiteral("MOVEAMT"));
}

}   // namespace
