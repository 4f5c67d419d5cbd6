#pragma once
#include <QString>

class Pkg;

// The member the member window (TfrmF_T_L_CLIENT) opens on (ClientSelID);
// without one it asks for a card. Emptied again as the window closes.
struct MemberFormRequest {
    QString memberId;
    void ToParam(Pkg &param) const;
    static MemberFormRequest FromParam(const Pkg &param);
};
