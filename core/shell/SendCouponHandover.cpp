/*
 * Copies a SendCouponRequest's coupon type into a Pkg under the CouponID key, and reads it back
 * out.
 */
#include "core/shell/SendCouponHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kSendCouponType = QStringLiteral("CouponID");

}

void SendCouponRequest::ToParam(Pkg &param) const
{
    param.Insert(kSendCouponType, couponTypeId);
}

SendCouponRequest SendCouponRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kSendCouponType)};
}
