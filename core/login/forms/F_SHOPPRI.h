#pragma once
#include "platform/ui/BaseForm.h"

class QTableWidget;

// The shops besides the own one whose data an operator (Param SelID) may
// see, saved into T_L_SHOP_PRI by one procedure call.
class TfrmF_SHOPPRI : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SHOPPRI(QWidget *parent = nullptr);

private:
    void LoadShops();
    void TickAll(bool ticked);
    void btnOKClick();

    QString EmployID;
    QTableWidget *grdShop;
};
