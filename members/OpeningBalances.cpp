#include "members/OpeningBalances.h"

#include "core/data/Utils.h"
#include "database/kit/CallText.h"

namespace {

QString MemberClause(const QString &memberId)
{
    return memberId.isEmpty() ? QString() : QStringLiteral(" and T_L_CLIENT_ID=") + QuotedStr(memberId);
}

QString GoodsClause(const QString &goodsId)
{
    return goodsId.isEmpty() ? QString() : QStringLiteral(" and T_L_GOODS_JC_ID=") + QuotedStr(goodsId);
}

// The member's row (of those goods) replaced by the value, or only deleted for 0.
QString RowStatements(const OpeningTable &table, const QString &memberId, const QString &goodsId, const QString &value,
                      bool zero)
{
    const QString m = QuotedStr(memberId);
    QString batch = QStringLiteral("delete from ") + table.Table + QStringLiteral(" where T_L_CLIENT_ID=") + m;
    if (table.PerGoods)
        batch += QStringLiteral(" and T_L_GOODS_JC_ID=") + QuotedStr(goodsId);
    if (!zero) {
        const QString columns = table.PerGoods ? QStringLiteral("(T_L_CLIENT_ID, T_L_GOODS_JC_ID, ")
                                               : QStringLiteral("(T_L_CLIENT_ID, ");
        const QString keys = table.PerGoods ? m + QLatin1Char(',') + QuotedStr(goodsId) : m;
        batch += QStringLiteral(" insert into ") + table.Table + columns + table.ValueColumn
                 + QStringLiteral(") values (") + keys + QLatin1Char(',') + value + QLatin1Char(')');
    }
    return batch;
}

}   // namespace

const OpeningTable &OpeningTableOf(OpeningKind kind)
{
    static const OpeningTable amount{QStringLiteral("T_L_STARTAMT"),
                                     QStringLiteral("AMT"),
                                     QStringLiteral("AMT"),
                                     &Procedure::kResetAmt,
                                     false,
                                     true};
    static const OpeningTable count{QStringLiteral("T_L_STARTJC"), QStringLiteral("TIMES"), QStringLiteral("Times"),
                                    nullptr, true};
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

QString ResetCallSql(const OpeningTable &table, const QString &memberId)
{
    if (!table.Reset)
        return {};
    return QLatin1Char(' ') + Procedure::CallText(*table.Reset).Text("@T_L_CLIENT_ID", memberId).Sql();
}

QString OpeningListSql(OpeningKind kind, const QString &memberId, const QString &goodsId)
{
    const OpeningTable &table = OpeningTableOf(kind);
    // The count query kept its two blanks before "where".
    const QString from = QStringLiteral("select * from ") + table.Table
                         + (table.PerGoods ? QStringLiteral("  where 1=1 ") : QStringLiteral(" where 1=1 "));
    return from + MemberClause(memberId) + (table.PerGoods ? GoodsClause(goodsId) : QString());
}

QString OpeningDeleteSql(OpeningKind kind, const QString &rowId)
{
    if (OpeningTableOf(kind).ByRoutine)
        return Procedure::CallText(Procedure::kDeleteStartAmt).Text("@ID", rowId).Sql();
    return QStringLiteral("delete from ") + OpeningTableOf(kind).Table + QStringLiteral(" where ID=")
           + QuotedStr(rowId);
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
    return Procedure::CallText(Procedure::kSaveStartAmt).Text("@T_L_CLIENT_ID", memberId).Money("@AMT", amount).Sql();
}

QString AmountOpeningBatch(const QString &memberId, Currency amount)
{
    const QString write = amount == Currency()
                              ? Procedure::CallText(Procedure::kClearStartAmt).Text("@T_L_CLIENT_ID", memberId).Sql()
                              : SaveOpeningAmountSql(memberId, amount);
    return write + ResetCallSql(OpeningTableOf(OpeningKind::Amount), memberId);
}

QString WholeOpeningBatch(OpeningKind kind, const QString &memberId, const QString &goodsId, qlonglong value)
{
    const OpeningTable &table = OpeningTableOf(kind);
    return RowStatements(table, memberId, goodsId, QString::number(value), value == 0) + ResetCallSql(table, memberId);
}
