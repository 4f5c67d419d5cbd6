/*
 * Moves the member-search answers through a Pkg under fixed keys. ToParam writes the one field and
 * FromParam reads it back by the same key, so the sender and the reader must both go through these
 * functions.
 */
#include "members/SuperFindHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kSearchCriteria = QStringLiteral("SuperSQL");
const QString kSearchName = QStringLiteral("FilterName");

}   // namespace

void SuperFindAnswer::ToParam(Pkg &param) const
{
    param.Insert(kSearchCriteria, criteria);
}

SuperFindAnswer SuperFindAnswer::FromParam(const Pkg &param)
{
    return {param.GetString(kSearchCriteria)};
}

void SaveFilterAnswer::ToParam(Pkg &param) const
{
    param.Insert(kSearchName, name);
}

SaveFilterAnswer SaveFilterAnswer::FromParam(const Pkg &param)
{
    return {param.GetString(kSearchName)};
}
