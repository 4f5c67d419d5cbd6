/*
 * Passes lookup requests and answers through the shared Pkg Param under fixed key names.
 * OpenLookup writes the request with ToParam, shows the named dialog modally, and reads the pick
 * back only when the dialog was accepted; the dialog reads the same keys with FromParam and
 * answers with the HandBack functions. Fields that are optional are written only when given, so a
 * value left by an earlier lookup stays in Param until ResetLookupRequest overwrites it.
 */
#include "screens/LookupHandover.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"

namespace {

const QString kLookupModule = QStringLiteral("SelModName");
const QString kLookupTop = QStringLiteral("SelFormTop");
const QString kLookupLeft = QStringLiteral("SelFormLeft");
const QString kLookupId = QStringLiteral("SelID");
const QString kLookupName = QStringLiteral("SelName");
const QString kLookupCleared = QStringLiteral("bClear");
const QString kLookupAddSql = QStringLiteral("AddSQL");
const QString kLookupEveryShop = QStringLiteral("NotFilter");
const QString kLookupHideClear = QStringLiteral("HideClear");
const QString kLookupSubtree = QStringLiteral("SelIDs");

}

void LookupRequest::ToParam(Pkg &param) const
{
    if (addSql)
        param.Insert(kLookupAddSql, *addSql);
    param.Insert(kLookupModule, module);
    param.Insert(kLookupTop, at.y());
    param.Insert(kLookupLeft, at.x());
    param.Insert(kLookupId, selectedId);
    // A false everyShop writes nothing, so only ResetLookupRequest clears a NotFilter 1 left by an
    // earlier request.
    if (everyShop)
        param.Insert(kLookupEveryShop, 1);
    if (hideClear)
        param.Insert(kLookupHideClear, *hideClear ? 1 : 0);
}

LookupRequest LookupRequest::FromParam(const Pkg &param)
{
    // The point is rebuilt as (left, top), and NotFilter and HideClear count as set only for the
    // integer 1; AddSQL is always present in the result, as whatever GetString returns.
    return {param.GetString(kLookupModule).trimmed(),
            QPoint(param.GetInteger(kLookupLeft), param.GetInteger(kLookupTop)),
            param.GetString(kLookupId),
            param.GetString(kLookupAddSql),
            param.GetInteger(kLookupEveryShop) == 1,
            param.GetInteger(kLookupHideClear) == 1};
}

void ResetLookupRequest(Pkg &param)
{
    param.Insert(kLookupAddSql, QString());
    param.Insert(kLookupHideClear, 0);
    param.Insert(kLookupEveryShop, 0);
}

LookupPick LookupPick::FromParam(const Pkg &param)
{
    return {param.GetBool(kLookupCleared), param.GetString(kLookupId), param.GetString(kLookupName)};
}

void HandBackCleared(Pkg &param, bool cleared)
{
    param.Insert(kLookupCleared, cleared);
}

void HandBackRow(Pkg &param, const QString &id, const std::optional<QString> &name)
{
    param.Insert(kLookupId, id);
    // Without a name SelName is left untouched, so the pick may carry the name of an earlier
    // lookup.
    if (name)
        param.Insert(kLookupName, *name);
}

void HandBackSubtree(Pkg &param, const QString &quotedIds)
{
    param.Insert(kLookupSubtree, quotedIds);
}

std::optional<LookupPick> OpenLookup(const QString &formClass, const LookupRequest &request)
{
    // Param is shared, so the request overwrites whatever another lookup left under the same keys.
    request.ToParam(Param);
    ShowFormModal(formClass);
    if (!ModalAccepted())
        return std::nullopt;
    return LookupPick::FromParam(Param);
}
