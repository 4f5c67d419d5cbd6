/*
 * Passes the member-card business and the dialogs' answer through the shared Param package under
 * fixed keys, and opens the card dialog for a caller. The asking window sets the business before
 * calling AskForMemberCard. The dialog writes its answer with ToParam, and AskForMemberCard reads
 * it back after an accepted close.
 */
#include "core/shell/CardInputHandover.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"

namespace {

const QString kCardBusiness = QStringLiteral("ModalType");
const QString kCardMember = QStringLiteral("T_L_CLIENT_ID");
const QString kCardWalkIn = QStringLiteral("bSanKe");

}

void SetCardBusiness(const QString &businessCode)
{
    Param.Insert(kCardBusiness, businessCode);
}

QString CardBusiness()
{
    return Param.GetString(kCardBusiness);
}

void CardAnswer::ToParam(Pkg &param) const
{
    param.Insert(kCardMember, memberId);
    // walkIn is written only when it is set, which leaves any earlier bSanKe value in Param.
    if (walkIn)
        param.Insert(kCardWalkIn, *walkIn);
}

CardAnswer CardAnswer::FromParam(const Pkg &param)
{
    return CardAnswer(param.GetString(kCardMember), param.GetBool(kCardWalkIn));
}

std::optional<QString> AskForMemberCard(bool withPassword)
{
    ShowFormModal(withPassword ? QStringLiteral("TfrmF_CardInputPass") : QStringLiteral("TfrmF_CardInput"));
    // A cancelled dialog gives no ID, whatever T_L_CLIENT_ID holds.
    if (!ModalAccepted())
        return std::nullopt;
    return CardAnswer::FromParam(Param).memberId;
}
