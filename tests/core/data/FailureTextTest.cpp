// What a screen shows for a failed call: its own failure text, and below it
// the reason staff can act on; never a refusal's code nor a table's name.
#include "core/data/ServerProtocol.h"
#include "database/kit/Texts.h"

#include <gtest/gtest.h>

namespace {

// The screen's own failure text; every expected result begins with it.
const QString kFailure = QStringLiteral("数据保存失败，请联系管理员");
// The prefix a routine's error text carries ahead of its refusal or message.
const QString kProcedure = QString::fromLatin1(kProcedureErrorPrefix);

// what names the case in a failure report, error is the raw error text, and shown is what
// FailureText must return for it.
struct FailureCase {
    const char *what;
    QString error;
    QString shown;
};

}   // namespace

TEST(FailureTextTest, TheScreensFailureTextCarriesTheReasonStaffReadAndNothingOfTheProgramsOwn)
{
    const QString plain = kFailure;
    // The reason goes on its own line beneath the screen's failure text.
    const auto withReason = [](const QString &reason) { return kFailure + QLatin1Char('\n') + reason; };
    // Refusals, with a table name in parentheses or after the routine prefix, map to the text
    // staff read and the name is dropped; a routine's message passes through, even with the prefix
    // in other letter case and a trailing newline; a message equal to the screen's own text,
    // engine errors, a trigger's raw words and empty text all give the failure text alone.
    const FailureCase cases[] = {
        {"a write rule's refusal naming its table", RefusalText::NoRight + QStringLiteral(" (T_L_EMPLOY)"),
         withReason(QStringLiteral("您无权限执行此操作！"))},
        {"a routine's refusal of the right", kProcedure + RefusalText::NoRight,
         withReason(QStringLiteral("您无权限执行此操作！"))},
        {"another operator's call", kProcedure + RefusalText::OtherOperator,
         withReason(QStringLiteral("操作员与登录用户不符！"))},
        {"a held row", RefusalText::HeldRow + QStringLiteral(" (T_L_GOODS)"),
         withReason(QStringLiteral("数据有已被使用，不能删除！"))},
        {"a system row", RefusalText::SystemRow + QStringLiteral(" (T_L_EMPLOY)"),
         withReason(QStringLiteral("系统默认数据不允许删除！"))},
        {"a system row stopped", RefusalText::SystemRowStop + QStringLiteral(" (T_L_EMPLOY)"),
         withReason(QStringLiteral("系统默认数据不允许停用！"))},
        {"a procedure's message", kProcedure + ConsumptionText::ZeroBalance, withReason(ConsumptionText::ZeroBalance)},
        {"a procedure's message in other letter case",
         QStringLiteral("sql state: 42000, sql error code: 50000 ") + ConsumptionText::MemberChanged + "\n",
         withReason(ConsumptionText::MemberChanged)},
        {"a procedure's message that is the screen's own", kProcedure + kFailure, plain},
        {"a missing table", QStringLiteral("no such table: T_L_NOPE"), plain},
        {"a key of a table", QStringLiteral("UNIQUE constraint failed: T_L_EMPLOY.CODE"), plain},
        {"a busy database", QStringLiteral("database is locked"), plain},
        {"a trigger's own words", QStringLiteral("系统默认数据不允许删除！"), plain},
        {"a statement's syntax", QStringLiteral("near \"frm\": syntax error in select * frm T_L_CLIENT"), plain},
        {"the link", QStringLiteral("Connection refused"), plain},
        {"no error text at all", QString(), plain},
    };
    // Compared as std::string so a mismatch prints both texts beside the case's name.
    for (const FailureCase &c : cases)
        EXPECT_EQ(ServerProtocol::FailureText(kFailure, c.error).toStdString(), c.shown.toStdString()) << c.what;
}
