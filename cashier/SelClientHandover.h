#pragma once
#include <QString>

#include <optional>

class Pkg;

// The card dialog asks TfrmF_SelClient to choose among the members a typed
// code matches (TmpCode); the member chosen comes back in SelClientID.
struct SelClientRequest {
    QString code;
    void ToParam(Pkg &param) const;
    static SelClientRequest FromParam(const Pkg &param);
};

struct SelClientPick {
    QString memberId;
    void ToParam(Pkg &param) const;
    static SelClientPick FromParam(const Pkg &param);
};

// Opens the choice; the member once one was accepted.
std::optional<QString> ChooseMemberOfCode(const QString &code);
