#pragma once
#include "members/OpeningBalances.h"

#include <QString>

class Pkg;

// What the opening balances screen (TfrmF_Start) opens an opening's editor
// (TfrmF_NewStart1 and its kin) with: a new opening (bEdit 0), or the row to
// change (bEdit 1) with its member (T_L_CLIENT_ID, T_L_CLIENT_NAME), its
// value under the table's key (OpeningTable::ParamKey) and, for a table per
// goods, its count goods (T_L_GOODS_JC_ID, T_L_GOODS_JC_NAME).
struct OpeningRequest {
    bool edit = false;
    QString memberId;
    QString memberName;
    QString value;
    QString goodsId;
    QString goodsName;
    // A new opening writes bEdit alone.
    void ToParam(Pkg &param, const OpeningTable &table) const;
    static OpeningRequest FromParam(const Pkg &param, const OpeningTable &table);
};
