#pragma once
#include <QString>

// The sa password the password dialog (TfrmF_DBPass) accepted, for the
// standalone login (InputDBPass).
void HandBackDBPassword(const QString &password);
