#pragma once
#include <QString>

// What the shell's own small windows are handed and hand back.

// The text of the main window's hint toast (TfrmF_FormHint, pnlCaption),
// put in before the toast is created.
void SetHintToastText(const QString &text);
QString HintToastText();

// The skin the skin chooser (TfrmF_SelSkin) accepted (SkinName).
void HandBackChosenSkin(const QString &name);
