/*
 * Saves and restores the copied operator's ID and name under fixed Pkg keys, so that a later Paste
 * can read what Copy stored.
 */
#include "screens/BaseListHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kCopiedId = QStringLiteral("CopyUserID");
const QString kCopiedName = QStringLiteral("CopyUserName");

}   // namespace

void CopiedOperator::ToParam(Pkg &param) const
{
    param.Insert(kCopiedId, id);
    param.Insert(kCopiedName, name);
}

CopiedOperator CopiedOperator::FromParam(const Pkg &param)
{
    return {param.GetString(kCopiedId), param.GetString(kCopiedName)};
}
