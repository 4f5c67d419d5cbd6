/*
 * Writes and reads the member ID under the single ClientSelID key of a Pkg, so sender and window
 * agree.
 */
#include "members/MemberFormHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kMemberFormId = QStringLiteral("ClientSelID");

}   // namespace

void MemberFormRequest::ToParam(Pkg &param) const
{
    param.Insert(kMemberFormId, memberId);
}

MemberFormRequest MemberFormRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kMemberFormId)};
}
