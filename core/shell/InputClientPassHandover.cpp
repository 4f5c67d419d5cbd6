/*
 * Moves a member password request between InputClientPassRequest and the shared Param package, and
 * opens TfrmF_InputClientPass with it. AskMemberPassword writes the request into Param, shows the
 * dialog modally and reads back whether it closed with OK.
 */
#include "core/shell/InputClientPassHandover.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"

namespace {

const QString kPasswordMember = QStringLiteral("InputPassClientID");
const QString kPasswordCardCode = QStringLiteral("ClientCode");
const QString kPasswordCardName = QStringLiteral("ClientName");
const QString kPasswordGiven = QStringLiteral("ClientPassword");

}

void InputClientPassRequest::ToParam(Pkg &param) const
{
    // The card keys are written only when a card is given, so without one the ClientCode and
    // ClientName already in Param stay. ClientPassword is emptied on each call that carries a
    // card.
    if (card) {
        param.Insert(kPasswordCardCode, card->code);
        param.Insert(kPasswordCardName, card->name);
        param.Insert(kPasswordGiven, QString());
    }
    param.Insert(kPasswordMember, memberId);
}

InputClientPassRequest InputClientPassRequest::FromParam(const Pkg &param)
{
    // Always yields a card, built from whatever ClientCode and ClientName hold at the time.
    return {param.GetString(kPasswordMember),
            Card{param.GetString(kPasswordCardCode), param.GetString(kPasswordCardName)}};
}

void ClearPasswordMember(Pkg &param)
{
    param.Insert(kPasswordMember, QString());
}

bool AskMemberPassword(const InputClientPassRequest &request)
{
    request.ToParam(Param);
    // An unknown class makes ShowFormModal throw, so this function then returns nothing.
    ShowFormModal(QStringLiteral("TfrmF_InputClientPass"));
    return ModalAccepted();
}
