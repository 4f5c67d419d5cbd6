#pragma once
#include <QString>

class Pkg;

// The coupon type the editor TfrmF_T_L_COUPON_TYPE opens (SelID; empty for a
// new one), handed by the coupon list and emptied when the editor closes.
struct CouponTypeRequest {
    QString typeId;
    void ToParam(Pkg &param) const;
    static CouponTypeRequest FromParam(const Pkg &param);
};
