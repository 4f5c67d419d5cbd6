#pragma once
#include <QString>

#include <optional>

class Pkg;

// What the goods sale TfrmF_Cost is handed: the member to start with
// (CostClientID; the card dialog is asked when it is empty) and the
// suspended sale to resume (bHangup 1 and HangupID). The menu's chain and
// the member form write CostClientID from their own tables; the sale
// empties CostClientID and bHangup as it closes.
struct GoodsCostRequest {
    QString memberId;
    std::optional<QString> hangupId;
    void ToParam(Pkg &param) const;
    static GoodsCostRequest FromParam(const Pkg &param);
};

void ClearGoodsCostRequest(Pkg &param);

// The suspended sale picked in TfrmF_HangupList, resumed by the sale the
// menu's chain opens next.
struct SuspendedSalePick {
    QString hangupId;
    void ToParam(Pkg &param) const;
};
