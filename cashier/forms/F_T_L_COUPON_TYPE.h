/*
 * Declares the coupon-type dialog and the private steps behind its OK button. Its entry widgets
 * are a name, whole-number amounts and limits, a money limit, three radio buttons, two nullable
 * dates, a day count and a message. Values() reads them into one CouponTypeValues. The checks
 * NameTaken and BelowSent, and then Store, take that value as input. Store returns a RowUpdate and
 * reports its failure text through error.
 */
#pragma once
#include "platform/ui/BaseForm.h"

class NullableDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class MoneyEdit;
class WholeNumberEdit;
struct CouponTypeValues;
enum class RowUpdate;

// "制作电子券": creates a coupon type (Param SelID empty) or edits the type
// whose ID is in SelID; gives 1 after a save.
class TfrmF_T_L_COUPON_TYPE : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_T_L_COUPON_TYPE(QWidget *parent = nullptr);

protected:
    void done(int result) override;

private:
    void BuildControls();
    void LoadType();
    void ValidityChanged();
    CouponTypeValues Values() const;
    bool Refused(const QString &text, const QString &focus);
    bool NameTaken(const CouponTypeValues &values);
    bool BelowSent(const CouponTypeValues &values);
    RowUpdate Store(const CouponTypeValues &values, QString &error) const;
    void btnOKClick();

    QString SelID;
    QLineEdit *edtNAME;
    WholeNumberEdit *edtAMT;
    WholeNumberEdit *edtQTY;
    WholeNumberEdit *edtDAYGETLIMIT;
    WholeNumberEdit *edtDAYUSELIMIT;
    WholeNumberEdit *edtGETLIMIT;
    MoneyEdit *edtAMTLIMIT;
    QRadioButton *rdb1;
    QRadioButton *rdb2;
    QRadioButton *rdb3;
    NullableDateEdit *edtBEGINDATE;
    NullableDateEdit *edtENDDATE;
    WholeNumberEdit *edtINCDAY;
    QPlainTextEdit *mmoMSG;
};
