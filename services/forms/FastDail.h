#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class GridView;
class TreeSelPanel;

// "快速拨号": members by type, level, card number, name, shop, mobile,
// birthday and card end within days, and a tree of member types; one click
// dials a member's mobile or opens the SMS window for it.
class TfrmF_FastDail : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_FastDail(QWidget *parent = nullptr);

    void btnFindClick();

private:
    void BuildControls();
    void MakeTreeData();
    void grdDataClick(const QModelIndex &index);

    QString ModName = QStringLiteral("VIW_T_L_CLIENT_CALL");
    DBPkg *pData = nullptr;
    GridView *grdData = nullptr;
    TreeSelPanel *pnlTree = nullptr;
};
