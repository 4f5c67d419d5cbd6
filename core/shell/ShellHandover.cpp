/*
 * Keeps the hint toast's text and the accepted skin name in the shared Param under fixed keys;
 * HintToastText reads the toast text back.
 */
#include "core/shell/ShellHandover.h"

#include "core/data/Globals.h"
#include "platform/base/Pkg.h"

namespace {

const QString kHintToastText = QStringLiteral("pnlCaption");
const QString kChosenSkin = QStringLiteral("SkinName");

}

void SetHintToastText(const QString &text)
{
    Param.Insert(kHintToastText, text);
}

QString HintToastText()
{
    return Param.GetString(kHintToastText);
}

void HandBackChosenSkin(const QString &name)
{
    Param.Insert(kChosenSkin, name);
}
