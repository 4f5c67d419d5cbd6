/*
 * Shows a sample label painted in a text colour and a background colour, each changed through a
 * titled colour dialog. SetColors loads both before showing, and the sample is repainted after
 * every change. TextColor and BackColor read the result.
 */
#include "report/forms/ColorSet.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormRegistry.h"
#include "report/CellPainter.h"
#include "report/DesignerRules.h"
#include "report/forms/DesignDialogParts.h"

#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TColorSetFrm);
TESSVIK_REGISTER_FORM(TColorForm);

TColorSetFrm::TColorSetFrm(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("颜色设置"));
    pnlSample = new QLabel(QStringLiteral("颜色设置"), this);
    pnlSample->setObjectName(QStringLiteral("pnlSample"));
    pnlSample->setAlignment(Qt::AlignCenter);
    pnlSample->setMinimumSize(180, 60);
    // Without this the label would not paint its Window palette colour, so the background colour
    // would not show.
    pnlSample->setAutoFillBackground(true);
    QPushButton *text = DialogButton(this, QStringLiteral("btnTextColor"), QStringLiteral("前景色"));
    QPushButton *back = DialogButton(this, QStringLiteral("btnBackColor"), QStringLiteral("背景色"));
    connect(text, &QPushButton::clicked, this, [this] { PickColor(text_, QStringLiteral("前景色")); });
    connect(back, &QPushButton::clicked, this, [this] { PickColor(back_, QStringLiteral("背景色")); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlSample);
    layout->addLayout(ButtonRow({text, back}));
    layout->addLayout(OkCancelRow(this));
    // Paints the initial member colours, so the sample is right even if SetColors is never called.
    ShowSample();
}

void TColorSetFrm::SetColors(uint32_t textColor, uint32_t backColor)
{
    text_ = textColor;
    back_ = backColor;
    ShowSample();
}

void TColorSetFrm::PickColor(uint32_t &color, const QString &title)
{
    QColorDialog dialog(ColorFromWin(color), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setWindowTitle(title);
    // On cancel, neither the colour nor the sample changes.
    if (dialog.exec() != QDialog::Accepted)
        return;
    color = WinFromColor(dialog.selectedColor());
    ShowSample();
}

void TColorSetFrm::ShowSample()
{
    QPalette sample = pnlSample->palette();
    // Window is the label's background and WindowText its text.
    sample.setColor(QPalette::Window, ColorFromWin(back_));
    sample.setColor(QPalette::WindowText, ColorFromWin(text_));
    pnlSample->setPalette(sample);
}
