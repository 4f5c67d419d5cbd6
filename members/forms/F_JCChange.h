#pragma once
#include "members/forms/CardOperation.h"

class KeyedComboBox;
class WholeNumberEdit;

// "会员计次余额调整": the member's count of one count goods corrected by a
// signed number of times.
class TfrmF_JCChange : public TfrmCardOperation {
    Q_OBJECT
public:
    explicit TfrmF_JCChange(QWidget *parent = nullptr);

    void LoadCbx();
    static int LoadJCTimes(const QString &clientId, const QString &goodsId);
    void SetTimes();

protected:
    void TakePresets() override { SetTimes(); }
    void ReadCardClick() override;
    bool InputAccepted() override;
    QString MemberRefusal() override;
    QString Statement(const QString &newId) override;

private:
    KeyedComboBox *cbxGoods;
    WholeNumberEdit *edtNOWTIMES;
    WholeNumberEdit *edtCHANGETIMES;
    WholeNumberEdit *edtLASTTIMES;
    QLineEdit *edtREMARK;
};
