/*
 * Passes the card dialog's typed code to TfrmF_SelClient and the chosen member back, both through
 * the global Param under fixed keys. ChooseMemberOfCode writes the request, shows the form
 * modally, and reads the pick only once the form was accepted.
 */
#include "cashier/SelClientHandover.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"

namespace {

const QString kSelClientCode = QStringLiteral("TmpCode");
const QString kSelClientPicked = QStringLiteral("SelClientID");

}

void SelClientRequest::ToParam(Pkg &param) const
{
    param.Insert(kSelClientCode, code);
}

SelClientRequest SelClientRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kSelClientCode)};
}

void SelClientPick::ToParam(Pkg &param) const
{
    param.Insert(kSelClientPicked, memberId);
}

SelClientPick SelClientPick::FromParam(const Pkg &param)
{
    return {param.GetString(kSelClientPicked)};
}

std::optional<QString> ChooseMemberOfCode(const QString &code)
{
    SelClientRequest{code}.ToParam(Param);
    ShowFormModal(QStringLiteral("TfrmF_SelClient"));
    // A cancelled choice gives nullopt, and SelClientID is not read.
    if (!ModalAccepted())
        return std::nullopt;
    return SelClientPick::FromParam(Param).memberId;
}
