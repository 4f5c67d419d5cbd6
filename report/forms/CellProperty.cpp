/*
 * Collects borders, diagonals, alignment, font and colours for the selected cells in one dialog
 * that always starts from fixed defaults. The font and colour buttons open the standard Qt dialogs
 * and keep the result in members only when the user accepts. Values gathers everything into an
 * AllCellProperties after the dialog closes.
 */
#include "report/forms/CellProperty.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormRegistry.h"
#include "report/CellPainter.h"
#include "report/DesignerRules.h"
#include "report/TextMetrics.h"
#include "report/forms/DesignDialogParts.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TPropertyForm);

namespace {

// Returns a combo box owned by owner, filled with items and set to index.
QComboBox *NamedList(QWidget *owner, const QString &name, const QStringList &items, int index)
{
    auto *list = new QComboBox(owner);
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentIndex(index);
    return list;
}

}

TPropertyForm::TPropertyForm(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("单元格综合属性设置"));
    font_ = LogFontRecord::Default();
    font_.Height = -16;
    font_.CharSet = kGb2312CharSet;
    cbHorzAlign = NamedList(this, QStringLiteral("cbHorzAlign"),
                            {QStringLiteral("水平居左"), QStringLiteral("水平居中"), QStringLiteral("水平居右")}, 0);
    // Starts at index 1 to match the VertAlign default of AllCellProperties.
    cbVertAlign = NamedList(this, QStringLiteral("cbVertAlign"),
                            {QStringLiteral("垂直靠上"), QStringLiteral("垂直居中"), QStringLiteral("垂直靠下")}, 1);
    auto *align = new QGroupBox(QStringLiteral("对齐"), this);
    auto *alignForm = new QFormLayout(align);
    alignForm->addRow(QStringLiteral("水平对齐"), cbHorzAlign);
    alignForm->addRow(QStringLiteral("垂直对齐"), cbVertAlign);

    QPushButton *font = DialogButton(this, QStringLiteral("btnFont"), QStringLiteral("字体"));
    QPushButton *text = DialogButton(this, QStringLiteral("btnTextColor"), QStringLiteral("字体颜色"));
    QPushButton *back = DialogButton(this, QStringLiteral("btnBackColor"), QStringLiteral("背景色"));
    connect(font, &QPushButton::clicked, this, &TPropertyForm::PickFont);
    connect(text, &QPushButton::clicked, this, [this] { PickColor(text_); });
    connect(back, &QPushButton::clicked, this, [this] { PickColor(back_); });

    auto *groups = new QHBoxLayout;
    groups->addWidget(BorderGroup(this, lines_, widths_));
    groups->addWidget(DiagonalGroup(this, diagonals_));
    groups->addWidget(align);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(ButtonRow({font, text, back}));
    layout->addLayout(OkCancelRow(this));
}

void TPropertyForm::PickFont()
{
    // The stored font is converted for the dialog and converted back. It changes only when the
    // dialog is accepted.
    QFontDialog dialog(FontFromLogFont(font_), this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setOption(QFontDialog::ScalableFonts);
    if (dialog.exec() == QDialog::Accepted)
        font_ = LogFontFromFont(dialog.selectedFont());
}

// color refers to text_ or back_, so the chosen colour lands in the member that belongs to the
// clicked button. Cancelling leaves it unchanged.
void TPropertyForm::PickColor(uint32_t &color)
{
    QColorDialog dialog(ColorFromWin(color), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    if (dialog.exec() == QDialog::Accepted)
        color = WinFromColor(dialog.selectedColor());
}

AllCellProperties TPropertyForm::Values() const
{
    // The braces follow the field order of AllCellProperties: borders, diagonal mask, font, text
    // colour, back colour, then the horizontal and vertical indexes, each from 0 to 2.
    return {ReadBorders(lines_, widths_), ReadDiagonals(diagonals_),  font_, text_, back_,
            cbHorzAlign->currentIndex(),  cbVertAlign->currentIndex()};
}
