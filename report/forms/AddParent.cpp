/*
 * Builds the shared content dialog: an editable item list, a display-format edit and a
 * capitalisation tick inside one group, then the alignment radios, the font and colour buttons and
 * OK/Cancel. Callers fill the widgets through the setters before showing it and read them back
 * through the getters once it closes. Subclasses can add widgets to the item group through
 * ItemGroup.
 */
#include "report/forms/AddParent.h"

#include "platform/ui/FormRegistry.h"
#include "report/forms/DesignDialogParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TFrmAddParent);

TFrmAddParent::TFrmAddParent(QWidget *parent) : QDialog(parent)
{
    SetUpDesignDialog(this, QStringLiteral("添加单元格内容"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(260);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    IsCapitalization = NamedCheck(this, QStringLiteral("IsCapitalization"), QStringLiteral("数据项大写显示"));
    auto *group = new QGroupBox(QStringLiteral("数据项"), this);
    itemGroup_ = new QVBoxLayout(group);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("添加类型"), ComboBox1);
    form->addRow(QStringLiteral("显示格式"), Edit1);
    itemGroup_->addLayout(form);
    itemGroup_->addWidget(IsCapitalization);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    // The address of commands_ is passed, not a copy, so commands given later through SetCommands
    // are the ones the buttons call.
    align_ = AddAlignGroups(this, layout);
    layout->addLayout(FontColorRow(this, &commands_));
    layout->addLayout(OkCancelRow(this));
}

void TFrmAddParent::SetItems(const QStringList &items, int selected)
{
    ComboBox1->clear();
    ComboBox1->addItems(items);
    // With an index of -1 no item is selected, and the edit text is cleared as well so no leftover
    // typed text remains.
    ComboBox1->setCurrentIndex(selected);
    if (selected < 0)
        ComboBox1->setEditText(QString());
}

int TFrmAddParent::ItemIndex() const
{
    // Typed text that matches no item exactly gives -1, e.g. a name that is not in the list.
    return ComboBox1->findText(ComboBox1->currentText());
}

QString TFrmAddParent::ItemText() const
{
    return ComboBox1->currentText();
}

void TFrmAddParent::SetFormat(const QString &format)
{
    Edit1->setText(format);
}

QString TFrmAddParent::Format() const
{
    return Edit1->text();
}

void TFrmAddParent::SetCapitalized(bool capitalized)
{
    IsCapitalization->setChecked(capitalized);
}

bool TFrmAddParent::Capitalized() const
{
    return IsCapitalization->isChecked();
}
