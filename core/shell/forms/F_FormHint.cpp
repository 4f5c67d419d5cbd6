/*
 * Builds the hint toast as a non-modal, always-on-top window. Its centred, word-wrapped label
 * shows the text set earlier through SetHintToastText. It is placed at the bottom right of the
 * screen at 321 by 178, and a single-shot timer closes it after 3000 ms.
 */
#include "core/shell/forms/F_FormHint.h"

#include "core/shell/ShellHandover.h"
#include "platform/ui/FormRegistry.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_FormHint);

TfrmF_FormHint::TfrmF_FormHint(QWidget *owner) : TfrmBaseFormStyle(QStringLiteral("frmF_FormHint"), owner)
{
    setWindowTitle(QStringLiteral("提示"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(false);
    // The text is read once, here, so it must be set before the toast is created; changing it
    // afterwards doesn't change a toast already shown.
    pnl1 = new QLabel(HintToastText(), this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setAlignment(Qt::AlignCenter);
    pnl1->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnl1);
    PlaceAtBottomRight(this, QSize(321, 178));
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    connect(tmr1, &QTimer::timeout, this, &QWidget::close);
    tmr1->start(3000);
}
