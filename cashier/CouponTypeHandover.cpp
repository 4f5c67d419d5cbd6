/*
 * Carries the edited coupon type's id through Param under the SelID key, in both directions.
 */
#include "cashier/CouponTypeHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kCouponTypeEdited = QStringLiteral("SelID");

}

void CouponTypeRequest::ToParam(Pkg &param) const
{
    param.Insert(kCouponTypeEdited, typeId);
}

CouponTypeRequest CouponTypeRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kCouponTypeEdited)};
}
