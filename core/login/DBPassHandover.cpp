/*
 * Passes the typed password back through Param InputDBPass.
 */
#include "core/login/DBPassHandover.h"

#include "platform/base/Pkg.h"

void DBPassAnswer::ToParam(Pkg &param) const
{
    param.Insert(QStringLiteral("InputDBPass"), password);
}
