/*
 * Builds the SQL text of the opening-balance screen and its editors. OpeningTableOf gives each
 * kind its table, value column, Param key, reset routine and per-goods flag. The list, delete,
 * name, save and clear statements are built from those. The two batch functions join one write
 * call with the reset call into a single text. The reset reads the shop and user from AppInfo at
 * the moment the text is built, so a batch holds the values of that moment.
 */
#include "members/OpeningBalances.h"

#include "core/data/Globals.h"
#include "database/kit/CallText.h"
#include "platform/base/SqlLiteral.h"

namespace {

// An empty ID gives no clause, so OpeningListSql lists every member's rows.
QString MemberClause(const QString &memberId)
{
    return memberId.isEmpty() ? QString() : QStringLiteral(" and T_L_CLIENT_ID=") + QuotedStr(memberId);
}

QString GoodsClause(const QString &goodsId)
{
    return goodsId.isEmpty() ? QString() : QStringLiteral(" and T_L_GOODS_JC_ID=") + QuotedStr(goodsId);
}

}   // namespace

// The three descriptions are built once and returned by reference, so callers may keep the
// pointer. Points, and any value outside the three, reach the shared return after the switch.
const OpeningTable &OpeningTableOf(OpeningKind kind)
{
    static const OpeningTable amount{QStringLiteral("T_L_STARTAMT"), QStringLiteral("AMT"), QStringLiteral("AMT"),
                                     &Procedure::kResetAmt, false};
    // Count is the one per-goods table. Its Param key "Times" differs in case from its column
    // TIMES.
    static const OpeningTable count{QStringLiteral("T_L_STARTJC"), QStringLiteral("TIMES"), QStringLiteral("Times"),
                                    &Procedure::kResetJc, true};
    static const OpeningTable points{QStringLiteral("T_L_STARTJF"), QStringLiteral("JF"), QStringLiteral("JF"),
                                     &Procedure::kResetJf, false};
    switch (kind) {
    case OpeningKind::Amount:
        return amount;
    case OpeningKind::Count:
        return count;
    case OpeningKind::Points:
        break;
    }
    return points;
}

QString ResetCallSql(const OpeningTable &table, const QString &memberId, const QString &goodsId)
{
    // The leading blank separates this call from the write call it is appended to. An empty goods
    // ID is still passed as a text argument for amount and points.
    return QLatin1Char(' ')
           + Procedure::CallText(*table.Reset)
                 .Text("@T_L_CLIENT_ID", memberId)
                 .Text("@T_L_GOODS_JC_ID", goodsId)
                 .Text("@T_L_SHOP_ID", AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")))
                 .Text("@USERID", AppInfo.GetString(QStringLiteral("USERID")))
                 .Sql();
}

QString OpeningListSql(OpeningKind kind, const QString &memberId, const QString &goodsId)
{
    const OpeningTable &table = OpeningTableOf(kind);
    // The count query kept its two blanks before "where".
    const QString from = QStringLiteral("select * from ") + table.Table
                         + (table.PerGoods ? QStringLiteral("  where 1=1 ") : QStringLiteral(" where 1=1 "));
    // The goods clause is added only for the count table; any goodsId given for amount or points
    // is ignored.
    return from + MemberClause(memberId) + (table.PerGoods ? GoodsClause(goodsId) : QString());
}

QString OpeningDeleteSql(OpeningKind kind, const QString &rowId)
{
    // Any kind other than Amount or Count deletes from the points table.
    const Procedure::Signature &routine = kind == OpeningKind::Amount  ? Procedure::kDeleteStartAmt
                                          : kind == OpeningKind::Count ? Procedure::kDeleteStartJc
                                                                       : Procedure::kDeleteStartJf;
    return Procedure::CallText(routine).Text("@ID", rowId).Sql();
}

QString MemberNameSql(const QString &memberId)
{
    return QStringLiteral("select NAME from T_L_CLIENT where ID=") + QuotedStr(memberId);
}

QString CountGoodsNameSql(const QString &goodsId)
{
    return QStringLiteral("select NAME from T_L_GOODS_JC where ID=") + QuotedStr(goodsId);
}

QString SaveOpeningAmountSql(const QString &memberId, Currency amount)
{
    // The amount goes in as money, while times and points go in through Whole.
    return Procedure::CallText(Procedure::kSaveStartAmt).Text("@T_L_CLIENT_ID", memberId).Money("@AMT", amount).Sql();
}

QString ClearOpeningAmountSql(const QString &memberId)
{
    return Procedure::CallText(Procedure::kClearStartAmt).Text("@T_L_CLIENT_ID", memberId).Sql();
}

QString SaveWholeOpeningSql(OpeningKind kind, const QString &memberId, const QString &goodsId, qlonglong value)
{
    if (kind == OpeningKind::Count)
        return Procedure::CallText(Procedure::kSaveStartJc)
            .Text("@T_L_CLIENT_ID", memberId)
            .Text("@T_L_GOODS_JC_ID", goodsId)
            .Whole("@TIMES", value)
            .Sql();
    // Points take no goods argument, so goodsId is dropped here.
    return Procedure::CallText(Procedure::kSaveStartJf).Text("@T_L_CLIENT_ID", memberId).Whole("@JF", value).Sql();
}

QString ClearWholeOpeningSql(OpeningKind kind, const QString &memberId, const QString &goodsId)
{
    if (kind == OpeningKind::Count)
        return Procedure::CallText(Procedure::kClearStartJc)
            .Text("@T_L_CLIENT_ID", memberId)
            .Text("@T_L_GOODS_JC_ID", goodsId)
            .Sql();
    return Procedure::CallText(Procedure::kClearStartJf).Text("@T_L_CLIENT_ID", memberId).Sql();
}

QString AmountOpeningBatch(const QString &memberId, Currency amount)
{
    // An amount equal to a default Currency, the header's 0, clears the row instead of saving a
    // zero.
    const QString write = amount == Currency() ? ClearOpeningAmountSql(memberId)
                                               : SaveOpeningAmountSql(memberId, amount);
    return write + ResetCallSql(OpeningTableOf(OpeningKind::Amount), memberId, {});
}

QString WholeOpeningBatch(OpeningKind kind, const QString &memberId, const QString &goodsId, qlonglong value)
{
    // For example, a count of 5 gives the save call with @TIMES 5 followed by the reset, while 0
    // gives the clear call followed by the same reset.
    const QString write = value == 0 ? ClearWholeOpeningSql(kind, memberId, goodsId)
                                     : SaveWholeOpeningSql(kind, memberId, goodsId, value);
    return write + ResetCallSql(OpeningTableOf(kind), memberId, goodsId);
}
