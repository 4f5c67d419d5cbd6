#pragma once
#include <QString>

class Pkg;

// The call window (TfrmF_ComingCall) saves a new member as the dictionary
// edit form does, handing the new member's ID back in SelID.
void HandBackNewMember(Pkg &param, const QString &memberId);
