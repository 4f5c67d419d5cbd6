/*
 * Makes a named ButtonEdit for a module whose button opens that box's pick list. The box is the
 * connection's context, so the connection ends together with the box.
 */
#include "members/forms/F_StartPickBox.h"

#include "platform/ui/FindEditors.h"
#include "screens/Binding.h"

ButtonEdit *OpeningPickBox(QWidget *owner, const QString &name, const QString &module)
{
    auto *box = new ButtonEdit(owner);
    box->setObjectName(name);
    box->SetModule(module);
    QObject::connect(box, &ButtonEdit::ButtonClicked, box, [box] { PickForButtonEdit(box, false); });
    return box;
}
