#pragma once
#include <QString>

class Pkg;

// What the coupon list hands TfrmF_SendCoupon: the coupon type to start on
// (CouponID), emptied when the window closes.
struct SendCouponRequest {
    QString couponTypeId;
    void ToParam(Pkg &param) const;
    static SendCouponRequest FromParam(const Pkg &param);
};
