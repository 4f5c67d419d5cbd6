#pragma once
#include <QString>

#include <optional>

class Pkg;

// What the count consumption and the points exchange hand the member
// password dialog TfrmF_InputClientPass.
struct InputClientPassRequest {
    // The card the dialog shows (ClientCode, ClientName), sent with an empty
    // ClientPassword: the password is checked by the database.
    struct Card {
        QString code;
        QString name;
    };

    QString memberId;   // InputPassClientID, emptied when the dialog closes
    std::optional<Card> card;   // left as it is when not given
    void ToParam(Pkg &param) const;
    static InputClientPassRequest FromParam(const Pkg &param);
};

void ClearPasswordMember(Pkg &param);

// Opens the dialog with the request; whether the password matched.
bool AskMemberPassword(const InputClientPassRequest &request);
