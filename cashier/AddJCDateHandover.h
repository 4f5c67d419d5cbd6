#pragma once
#include <QString>

class Pkg;

// The count balance row TfrmF_AddJCDate extends (SelID), handed by the
// balance report.
struct AddJCDateRequest {
    QString balanceId;
    void ToParam(Pkg &param) const;
    static AddJCDateRequest FromParam(const Pkg &param);
};
