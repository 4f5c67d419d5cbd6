/*
 * Keeps the table of card operation forms, each with its captions, hand-over key, member-check
 * code, receipt view and message texts. It also builds the SQL those forms send. Saving calls go
 * through CallText, which starts every call with the four CallHead values. Checks and reads are
 * plain strings with values quoted by QuotedStr. RunCardOperation runs the OK sequence through the
 * CardOperationSteps interface and stops at the first step that fails, returning which one failed.
 */
#include "members/CardOperations.h"

#include "database/kit/CallText.h"
#include "platform/base/SqlLiteral.h"
#include "screens/EditRules.h"

#include <QStringList>

namespace {

using namespace Procedure;

// The four values every card operation's call begins with.
CallText WithHead(const Signature &signature, const CallHead &head)
{
    // Puts the four head values in the order id, member, shop, user before any operation-specific
    // argument.
    CallText call(signature);
    call.Head(head.id, head.member, head.shop, head.user);
    return call;
}

}   // namespace

const QList<CardOperation> &CardOperations()
{
    // Values follow the CardOperation field order, and omitted trailing fields keep their
    // defaults: logs true and the "read the card first" prompt. Some rows differ on purpose or
    // share values. The replacement row has no business code, so no member check runs, and it has
    // its own no-member prompt. The end date row has no confirmation and no log line. The points
    // transfer shares MOVEAMT with the balance transfer, and the count adjustment shares
    // ChangeAmtClientID with the balance adjustment.
    static const QList<CardOperation> operations = {
        {"TfrmF_ChangeCard", "会员挂失/换卡", "ChangeCardClientCode", "", "VIW_PRINT_CHANGECARD", "确定执行换卡操作？",
         "恭喜，换卡成功！", "换卡失败，请联系管理员！", true, "请输入旧会员卡号！"},
        {"TfrmF_T_L_BACK", "会员退卡", "BackClientID", "BACKCARD", "VIW_PRINT_BACK", "确定执行退卡操作？",
         "恭喜，退卡成功！", "退卡失败，请联系管理员！"},
        {"TfrmF_AmtChange", "会员余额调整", "ChangeAmtClientID", "AMTCHANGE", "", "确定执行余额调整操作？",
         "恭喜，会员余额调整成功！", "会员余额调整失败，请联系管理员！"},
        {"TfrmF_JFChange", "会员积分调整", "ChangeJFClientID", "JFCHANGE", "VIW_PRINT_CHARGEJF",
         "确定执行会员积分调整操作？", "恭喜，会员积分调整成功！", "会员积分调整失败，请联系管理员！"},
        {"TfrmF_MoveAmt", "储值转账", "MoveAmtClientID", "MOVEAMT", "", "确定执行储值转账操作？",
         "恭喜，会员储值转账成功！", "会员储值转账失败，请联系管理员！"},
        {"TfrmF_MoveJF", "积分转账", "MoveJFClientID", "MOVEAMT", "", "确定执行积分转账操作？",
         "恭喜，会员积分转账成功！", "会员积分转账失败，请联系管理员！"},
        {"TfrmF_ChangeShop", "更换店面", "ChangeShopClientID", "CHANGESHOP", "", "确定执行更换店面操作？",
         "恭喜，更换店面操作成功！", "更换店面失败，请联系管理员！"},
        {"TfrmF_ChangeEndDate", "会员卡延期", "ChangeCardClientID", "CHANGEENDDATE", "", "", "恭喜，卡延期成功！",
         "卡延期失败，请联系管理员！", false},
        {"TfrmF_JCChange", "会员计次余额调整", "ChangeAmtClientID", "JCCHANGE", "", "确定执行余额调整操作？",
         "恭喜，会员计次商品余额调整成功！", "会员计次商品余额调整失败，请联系管理员！"},
    };
    return operations;
}

const CardOperation &CardOperationOf(const QString &formClass)
{
    // A default-constructed static operation: all texts are empty except noMember, and logs is
    // true.
    static const CardOperation none;
    for (const CardOperation &operation : CardOperations())
        if (operation.formClass == formClass)
            return operation;
    return none;
}

QString CardOperationLogText(const QString &caption, const QString &memberCode)
{
    // For caption 会员退卡 and code 1001, the result is 用户进行了[会员退卡]操作，会员卡号为：[1001].
    return QStringLiteral("用户进行了[") + caption + QStringLiteral("]操作，会员卡号为：[") + memberCode
           + QLatin1Char(']');
}

QString ChangeAmtSql(const CallHead &head, Currency current, Currency after, Currency change, const QString &remark)
{
    // Balance arguments go old, new, change.
    return WithHead(kSaveChangeAmt, head)
        .Money("@OLDAMT", current)
        .Money("@NEWAMT", after)
        .Money("@AMT", change)
        .Text("@REMARK", remark)
        .Sql();
}

QString ChangeJFSql(const CallHead &head, qint64 current, qint64 change, qint64 after, const QString &remark)
{
    // Points arguments go old, change, new, unlike the balance call.
    return WithHead(kSaveChangeJf, head)
        .Whole("@OLDJF", current)
        .Whole("@JF", change)
        .Whole("@NEWJF", after)
        .Text("@REMARK", remark)
        .Sql();
}

QString MoveAmtSql(const CallHead &head, Currency amount, const QString &receiver, const QString &remark)
{
    return WithHead(kSaveMoveAmt, head)
        .Money("@AMT", amount)
        .Text("@T_L_CLIENT_ID2", receiver)
        .Text("@REMARK", remark)
        .Sql();
}

QString MoveJFSql(const CallHead &head, qint64 points, const QString &receiver, const QString &remark)
{
    return WithHead(kSaveMoveJf, head)
        .Whole("@JF", points)
        .Text("@T_L_CLIENT_ID2", receiver)
        .Text("@REMARK", remark)
        .Sql();
}

QString ChangeShopSql(const CallHead &head, const QString &oldShop, const QString &newShop, const QString &remark)
{
    return WithHead(kSaveChangeShop, head)
        .Text("@OLDSHOPID", oldShop)
        .Text("@NEWSHOPID", newShop)
        .Text("@REMARK", remark)
        .Sql();
}

QString ReturnCardSql(const CallHead &head, Currency refund, Currency deposit, const QString &remark)
{
    // Refund and deposit are both money arguments, followed by the remark.
    return WithHead(kSaveReturnCard, head).Money("@AMT", refund).Money("@YAJIN", deposit).Text("@REMARK", remark).Sql();
}

QString ChangeRecordSql(const CallHead &head, const Replacement &replacement, bool takesFaceNumber)
{
    // The replacement fee is a whole number. @LIMIT is 1 when the blacklist is ticked and 0
    // otherwise. Both the blacklist group and the face number group are sent only when
    // takesFaceNumber is true.
    return WithHead(kSaveChangeRecord, head)
        .Text("@OLDCODE", replacement.oldCode)
        .Text("@NEWCODE", replacement.newCode)
        .Whole("@AMT", replacement.fee)
        .Text("@REMARK", replacement.remark)
        .Whole("@LIMIT", replacement.blacklist ? 1 : 0)
        .Text("@CARDBACKNO", replacement.faceNumber)
        .Send(Group::Blacklist, takesFaceNumber)
        .Send(Group::CardFace, takesFaceNumber)
        .Sql();
}

QString ChangeJCSql(const CallHead &head, const QString &goods, qint64 current, qint64 after, qint64 change,
                    const QString &remark)
{
    return WithHead(kSaveChangeJc, head)
        .Text("@T_L_GOODS_JC_ID", goods)
        .Whole("@OLDTIMES", current)
        .Whole("@NEWTIMES", after)
        .Whole("@TIMES", change)
        .Text("@REMARK", remark)
        .Sql();
}

QString EndDateSql(const QString &member, const QDate &endDate)
{
    // A valid date is quoted as yyyy-MM-dd, and an invalid one becomes an unquoted NULL that
    // clears ENDDATE.
    const QString value = endDate.isValid() ? QuotedStr(endDate.toString(QStringLiteral("yyyy-MM-dd")))
                                            : QStringLiteral("NULL");
    return QStringLiteral("update T_L_CLIENT set ENDDATE=") + value + QStringLiteral(" where ID=") + QuotedStr(member);
}

QString CheckCardNumberSql(const QString &cardNumber, const QString &businessCode)
{
    // Both values are quoted and separated by a comma as the procedure's two positional arguments.
    return QStringLiteral("EXEC PRO_CHECKCARD ") + QuotedStr(cardNumber) + QLatin1Char(',') + QuotedStr(businessCode);
}

QString CheckMemberIdSql(const QString &memberId, const QString &businessCode)
{
    return QStringLiteral("EXEC PRO_CHECKCARDID ") + QuotedStr(memberId) + QLatin1Char(',') + QuotedStr(businessCode);
}

QString NumberHolderSql(const QString &column, const QString &number)
{
    // The column name is inserted unquoted and only the number is quoted, so the caller must pass
    // a real column name.
    return QStringLiteral("select 1 from T_L_CLIENT where ") + column + QLatin1Char('=') + QuotedStr(number);
}

QString MemberByCodeSql(const QString &code)
{
    return QStringLiteral("select * from VIW_T_L_CLIENT where CODE=") + QuotedStr(code);
}

QString ReceiverSql(const QString &code)
{
    return QStringLiteral("select ID,NAME from T_L_CLIENT where CODE=") + QuotedStr(code);
}

QString CountBalanceSql(const QString &memberId, const QString &goodsId)
{
    return QStringLiteral("select TIMES from T_L_JC_LAST where T_L_CLIENT_ID=") + QuotedStr(memberId)
           + QStringLiteral(" and T_L_GOODS_JC_ID=") + QuotedStr(goodsId);
}

QString CountBalancesOfMemberSql(const QString &memberId)
{
    return QStringLiteral("select * from VIW_T_L_ALL_LAST_JC where T_L_CLIENT_ID=") + QuotedStr(memberId);
}

QString CountGoodsSql(bool restrictToShops, const QString &shopPri)
{
    // Without the shop restriction, every goods item that is not stopped is listed.
    QString sql = QStringLiteral("select * from T_L_GOODS_JC where isnull(ISSTOP,0)=0");
    if (restrictToShops)
        sql += QStringLiteral(" and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID IN(SELECT T_L_GOODS_JC_ID FROM "
                              "T_L_GOODS_JC_SHOP WHERE T_L_SHOP_ID in ")
               + shopPri + QStringLiteral(" AND ISNULL(SHOW,0)=1))) ");
    return sql;
}

QString CountGoodsText(const QString &code, const QString &name)
{
    // Code A1 with name 洗车 gives [A1]洗车; an empty code gives the name alone.
    return code.isEmpty() ? name : QLatin1Char('[') + code + QLatin1Char(']') + name;
}

QDate NewEndDate(const QString &kind, qint64 count, const QDate &chosen, const QDate &today)
{
    // An invalid chosen date is passed as a null QVariant. When MemberEndDate gives no date, the
    // result is a null QDate, which EndDateSql then writes as NULL.
    const std::optional<QVariant> date = MemberEndDate(kind, count, today,
                                                       chosen.isValid() ? QVariant(chosen) : QVariant());
    return date ? date->toDate() : QDate();
}

bool EndCountEnabled(const QString &kind)
{
    // Only these four period kinds use the count box.
    static const QStringList periods = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("周"),
                                        QStringLiteral("天")};
    return periods.contains(kind);
}

bool EndDateEnabled(const QString &kind)
{
    return kind == QStringLiteral("指定时间");
}

CardOperationOutcome RunCardOperation(const CardOperation &operation, CardOperationSteps &steps, const QString &newId)
{
    // With no member loaded, the operation's own no-member text is shown and nothing else runs.
    if (!steps.HasMember()) {
        steps.Warn(operation.noMember);
        return CardOperationOutcome::NoMember;
    }
    if (!steps.InputAccepted())
        return CardOperationOutcome::InputRefused;
    // The member check runs only for operations with a business code.
    if (!operation.businessCode.isEmpty()) {
        const QString refusal = steps.MemberRefusal();
        if (!refusal.isEmpty()) {
            steps.Warn(refusal);
            return CardOperationOutcome::MemberRefused;
        }
    }
    // An empty confirmation skips the question.
    if (!operation.confirmation.isEmpty() && !steps.Confirmed(operation.confirmation))
        return CardOperationOutcome::NotConfirmed;
    // The statement is built and sent once with the given ID. On failure only the failure text is
    // shown, and the form is neither accepted nor given the receipt step.
    if (!steps.Send(steps.Statement(newId))) {
        steps.Fail(operation.failure);
        return CardOperationOutcome::Failed;
    }
    steps.Inform(operation.success);
    // The log line uses the member code read after the save.
    if (operation.logs)
        steps.Log(CardOperationLogText(operation.caption, steps.MemberCode()));
    // Accepting comes before AfterSave, which receives the same ID the statement was built with.
    steps.Accept();
    steps.AfterSave(newId);
    return CardOperationOutcome::Done;
}
