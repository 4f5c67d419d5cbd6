#pragma once
#include "screens/forms/BEFindList.h"

class QMenu;

// Ticks any number of rows: SelID and SelName hold the ticked rows' IDs
// and names joined by ",".
class TfrmBEFindList_Muti : public TLookupListForm {
    Q_OBJECT
public:
    explicit TfrmBEFindList_Muti(QWidget *parent = nullptr);

protected:
    void btnOKClick() override;

private:
    void grdDataDblClick();
    void mnuAllSelClick(int tag);

    QMenu *pmSel;
};
