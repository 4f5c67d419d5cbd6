/*
 * Moves the goods sale's start request through the shared parameter package: the member under
 * CostClientID and, when resuming, bHangup set to 1 with HangupID. Writing a request with a hangup
 * delegates to SuspendedSalePick, so both writers use the same keys.
 */
#include "cashier/GoodsCostHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kGoodsCostMember = QStringLiteral("CostClientID");
const QString kGoodsCostResumes = QStringLiteral("bHangup");
const QString kGoodsCostHangup = QStringLiteral("HangupID");

}

void GoodsCostRequest::ToParam(Pkg &param) const
{
    param.Insert(kGoodsCostMember, memberId);
    if (hangupId)
        SuspendedSalePick{*hangupId}.ToParam(param);
}

GoodsCostRequest GoodsCostRequest::FromParam(const Pkg &param)
{
    // Any bHangup value other than 1 means a fresh sale, and HangupID is then ignored.
    if (param.GetInteger(kGoodsCostResumes) != 1)
        return {param.GetString(kGoodsCostMember), std::nullopt};
    return {param.GetString(kGoodsCostMember), param.GetString(kGoodsCostHangup)};
}

void ClearGoodsCostRequest(Pkg &param)
{
    // Clearing resets only the member and the resume flag. A stale HangupID stays but is ignored
    // while bHangup is 0.
    param.Insert(kGoodsCostMember, QString());
    param.Insert(kGoodsCostResumes, 0);
}

void SuspendedSalePick::ToParam(Pkg &param) const
{
    param.Insert(kGoodsCostResumes, 1);
    param.Insert(kGoodsCostHangup, hangupId);
}
