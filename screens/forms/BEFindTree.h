#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class QCheckBox;
class QPushButton;
class TreeList;

// Picks one node of a module's ID/PID tree: SelID, SelName and the quoted
// IDs of its subtree in SelIDs, or bClear.
class TfrmBEFindTree : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmBEFindTree(QWidget *parent = nullptr);
    void done(int result) override;

    DBPkg *pData = nullptr;

private:
    void FormCreate();
    void btnOKClick();

    TreeList *lstTree;
    QCheckBox *chkClear;
};
