/*
 * Moves the member to another shop as a card operation. The constructor builds the member panel
 * and a group with the current shop name (read-only), a combo of every row of T_L_SHOP keyed by
 * ID, and a remark row, then calls Start. TakePresets fills the old shop name from the member's
 * record. InputAccepted refuses when the chosen key equals the member's T_L_SHOP_ID. Statement
 * builds the SQL from the new record id, the old shop ID, the chosen key and the remark.
 */
#include "members/forms/F_ChangeShop.h"

#include "platform/ui/FindEditors.h"
#include "platform/ui/FormRegistry.h"
#include "screens/Binding.h"

#include <QFormLayout>

TESSVIK_REGISTER_FORM(TfrmF_ChangeShop);

TfrmF_ChangeShop::TfrmF_ChangeShop(QWidget *parent) : TfrmCardOperation(QStringLiteral("TfrmF_ChangeShop"), parent)
{
    MemberPanel();
    QFormLayout *rows = Group(QStringLiteral("grpShop"), QStringLiteral("店面设置"));
    edtOLD = Named<QLineEdit>(QStringLiteral("edtOLD"), this);
    edtOLD->setReadOnly(true);
    cbxNEW = Named<KeyedComboBox>(QStringLiteral("cbxNEW"), this);
    rows->addRow(QStringLiteral("原店面："), edtOLD);
    rows->addRow(QStringLiteral("新店面："), cbxNEW);
    edtREMARK = RemarkRow(rows, QStringLiteral("备  注："));
    FillComboKeys(QStringLiteral("select ID,NAME from T_L_SHOP"), QStringLiteral("ID"), QStringLiteral("NAME"), false,
                  cbxNEW);
    // The first shop is chosen when the query loaded any; with an empty list the index is -1 and
    // nothing is chosen.
    cbxNEW->setCurrentIndex(cbxNEW->count() > 0 ? 0 : -1);
    Start();
}

void TfrmF_ChangeShop::TakePresets()
{
    edtOLD->setText(MemberText(QStringLiteral("T_L_SHOP_NAME")));
}

bool TfrmF_ChangeShop::InputAccepted()
{
    // Both sides are upper-cased, so keys "s01" and "S01" count as the same shop and are refused.
    if (cbxNEW->SelectedKey().toUpper() != MemberText(QStringLiteral("T_L_SHOP_ID")).toUpper())
        return true;
    Refuse(QStringLiteral("新旧店面不能相同！"), cbxNEW);
    return false;
}

QString TfrmF_ChangeShop::Statement(const QString &newId)
{
    return ChangeShopSql(Head(newId), MemberText(QStringLiteral("T_L_SHOP_ID")), cbxNEW->SelectedKey(),
                         edtREMARK->text());
}
