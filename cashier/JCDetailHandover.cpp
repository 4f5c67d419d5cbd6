/*
 * Passes the bill ID of a package top-up to its goods list through the parameter package under
 * MID.
 */
#include "cashier/JCDetailHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kJCDetailBill = QStringLiteral("MID");

}

void JCDetailRequest::ToParam(Pkg &param) const
{
    param.Insert(kJCDetailBill, billId);
}

JCDetailRequest JCDetailRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kJCDetailBill)};
}
