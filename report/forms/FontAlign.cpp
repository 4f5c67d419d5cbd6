/*
 * Shows a small dialog with two three-choice radio groups, one for horizontal and one for vertical
 * cell alignment. The groups are built from the horizontal and vertical fields of align_, which
 * the caller reads through Align() once the dialog closes. It uses its own window and text
 * colours.
 */
#include "report/forms/FontAlign.h"

#include "platform/ui/FormRegistry.h"
#include "report/CellPainter.h"
#include "report/forms/DesignDialogParts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TFontAlignFrm);

TFontAlignFrm::TFontAlignFrm(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("单元格字体对齐"));
    QPalette look = palette();
    look.setColor(QPalette::Window, ColorFromWin(0x00D6DFCC));
    look.setColor(QPalette::WindowText, ColorFromWin(0x00292F22));
    setPalette(look);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup(this, QStringLiteral("RdHorz"), QStringLiteral("横向对齐"),
                                 {QStringLiteral("左对齐"), QStringLiteral("横向居中"), QStringLiteral("右对齐")}, 3,
                                 align_.Horz));
    layout->addWidget(RadioGroup(this, QStringLiteral("RdVert"), QStringLiteral("纵向对齐"),
                                 {QStringLiteral("上对齐"), QStringLiteral("纵向居中"), QStringLiteral("下对齐")}, 3,
                                 align_.Vert));
    layout->addLayout(OkCancelRow(this));
}
