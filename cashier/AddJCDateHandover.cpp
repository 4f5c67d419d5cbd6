/*
 * Stores the chosen count balance row's ID in Param under SelID and reads it back on the other
 * side.
 */
#include "cashier/AddJCDateHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kAddJCDateBalance = QStringLiteral("SelID");

}

void AddJCDateRequest::ToParam(Pkg &param) const
{
    param.Insert(kAddJCDateBalance, balanceId);
}

AddJCDateRequest AddJCDateRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kAddJCDateBalance)};
}
