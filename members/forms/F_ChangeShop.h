/*
 * Declares the shop-change card operation, which overrides the preset, input-check and statement
 * hooks of TfrmCardOperation.
 */
#pragma once
#include "members/forms/CardOperation.h"

class KeyedComboBox;

// "更换店面": the member moved to another shop.
class TfrmF_ChangeShop : public TfrmCardOperation {
    Q_OBJECT
public:
    explicit TfrmF_ChangeShop(QWidget *parent = nullptr);

protected:
    void TakePresets() override;
    bool InputAccepted() override;
    QString Statement(const QString &newId) override;

private:
    QLineEdit *edtOLD;
    KeyedComboBox *cbxNEW;
    QLineEdit *edtREMARK;
};
