#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class QTableWidget;

// "选择会员": the members that match Param TmpCode; the chosen one's ID
// comes back in Param SelClientID.
class TfrmF_SelClient : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SelClient(QWidget *parent = nullptr);
    ~TfrmF_SelClient() override;

private:
    void Load();
    void btnOKClick();

    DBPkg *pData;
    QTableWidget *grdData;
};
