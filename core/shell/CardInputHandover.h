#pragma once
#include <QString>

#include <optional>
#include <utility>

class Pkg;

// The member identification dialogs (TfrmF_CardInput, TfrmF_CardInputPass)
// and the windows that ask them for a member.

// The business the member is checked for, PRO_CHECKCARD's code (Param
// ModalType): named by the asking window, read by the dialogs' checks.
void SetCardBusiness(const QString &businessCode);
QString CardBusiness();

// The dialogs' answer: the member (Param T_L_CLIENT_ID), or the walk-in
// customer "-1" (bSanKe, left as it was when not given: the password
// dialog names only the walk-in customer).
struct CardAnswer {
    explicit CardAnswer(QString memberId_ = {}, std::optional<bool> walkIn_ = std::nullopt)
        : memberId(std::move(memberId_)), walkIn(walkIn_)
    {
    }

    QString memberId;
    std::optional<bool> walkIn;
    void ToParam(Pkg &param) const;
    static CardAnswer FromParam(const Pkg &param);
};

// Opens the card dialog, with the password when asked; the member's ID once
// the dialog accepted one.
std::optional<QString> AskForMemberCard(bool withPassword = false);
