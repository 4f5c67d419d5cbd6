#include "core/login/DBPassHandover.h"

#include "core/data/Globals.h"
#include "platform/base/Pkg.h"

void HandBackDBPassword(const QString &password)
{
    Param.Insert(QStringLiteral("InputDBPass"), password);
}
