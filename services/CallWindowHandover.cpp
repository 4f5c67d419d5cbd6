/*
 * Hands the ID of the newly saved member back to the caller under SelID.
 */
#include "services/CallWindowHandover.h"

#include "platform/base/Pkg.h"

void HandBackNewMember(Pkg &param, const QString &memberId)
{
    param.Insert(QStringLiteral("SelID"), memberId);
}
