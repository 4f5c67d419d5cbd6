/*
 * Adds the walk-in tick and a single-shot timer to a card dialog. Ticking starts the timer, and on
 * timeout the walk-in answer is written to Param and the dialog closes with mrOk. The tick is
 * shown only when OffersWalkIn accepts the current card business.
 */
#include "cashier/forms/WalkInTick.h"

#include "cashier/CardCheck.h"
#include "core/data/Globals.h"
#include "core/shell/CardInputHandover.h"
#include "platform/base/SystemRows.h"
#include "platform/ui/BaseForm.h"

#include <QCheckBox>
#include <QTimer>

namespace {

constexpr int kWalkInDelayMs = 500;

}

QCheckBox *AddWalkInTick(TfrmBaseFormStyle *form)
{
    auto *chkSK = new QCheckBox(QStringLiteral("散客"), form);
    chkSK->setObjectName(QStringLiteral("chkSK"));
    chkSK->setToolTip(QStringLiteral("F2键为散客快捷键"));
    chkSK->setVisible(OffersWalkIn(CardBusiness()));
    auto *tmrOK = new QTimer(form);
    tmrOK->setObjectName(QStringLiteral("tmrOK"));
    tmrOK->setSingleShot(true);
    tmrOK->setInterval(kWalkInDelayMs);
    // Only a tick starts the timer; ticking again while it runs restarts the full 500 ms.
    QObject::connect(chkSK, &QCheckBox::toggled, tmrOK, [tmrOK](bool on) {
        if (on)
            tmrOK->start();
    });
    QObject::connect(tmrOK, &QTimer::timeout, form, [form] {
        // The answer goes into Param before the result is set, so the caller finds it there once
        // the dialog returns.
        CardAnswer{kWalkInMemberId, true}.ToParam(Param);
        form->SetModalResult(mrOk);
    });
    return chkSK;
}
