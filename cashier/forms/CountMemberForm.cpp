/*
 * Identifies the member on the first show only, then calls FirstShown; a non-OK close needs
 * MayClose, and each close that goes ahead empties the hand-off key.
 */
#include "cashier/forms/CountMemberForm.h"

#include "cashier/forms/CountMemberFrame.h"

void TCountMemberForm::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    frame->IdentifyFirst();
    FirstShown();
}

void TCountMemberForm::done(int result)
{
    if (result != mrOk && !MayClose())
        return;
    frame->ReleaseHandOff();
    TfrmBaseFormStyle::done(result);
}
