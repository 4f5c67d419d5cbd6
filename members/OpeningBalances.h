#pragma once
#include "database/kit/Signature.h"
#include "platform/dataset/Currency.h"

#include <QString>

// Members' opening balances: stored value, count-goods times and points, one
// table each, kept by the screen "会员期初" and its three editors.

enum class OpeningKind { Amount, Count, Points };

struct OpeningTable {
    QString Table;   // T_L_STARTAMT
    QString ValueColumn;   // AMT, TIMES, JF
    QString ParamKey;   // the editor's Param key of the value
    const Procedure::Signature *Reset = nullptr;
    bool PerGoods = false;   // one row per member and count goods
};
const OpeningTable &OpeningTableOf(OpeningKind kind);
// " exec" of the table's reset procedure for the member (and the goods of a
// count opening), under the operator and his shop.
QString ResetCallSql(const OpeningTable &table, const QString &memberId, const QString &goodsId);

// The screen's query of a tab; an empty ID adds no clause.
QString OpeningListSql(OpeningKind kind, const QString &memberId, const QString &goodsId = {});
// The list's delete of one row by its ID, whatever member it names (one
// long gone too). No reset follows it.
QString OpeningDeleteSql(OpeningKind kind, const QString &rowId);
// The names the editors show for a row handed over.
QString MemberNameSql(const QString &memberId);
QString CountGoodsNameSql(const QString &goodsId);

// The routine calls that write and remove a member's opening: the tables
// are written only by these procedures (the application server runs no
// statement that writes them). Points take no goods.
QString SaveOpeningAmountSql(const QString &memberId, Currency amount);
QString ClearOpeningAmountSql(const QString &memberId);
QString SaveWholeOpeningSql(OpeningKind kind, const QString &memberId, const QString &goodsId, qlonglong value);
QString ClearWholeOpeningSql(OpeningKind kind, const QString &memberId, const QString &goodsId);

// An editor's batch: the member's row (of those goods) is replaced by the
// value, or only deleted for 0; then the member's balance is reset.
QString AmountOpeningBatch(const QString &memberId, Currency amount);
QString WholeOpeningBatch(OpeningKind kind, const QString &memberId, const QString &goodsId, qlonglong value);
