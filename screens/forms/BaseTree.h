#pragma once
#include "platform/ui/BaseForm.h"

class ButtonEdit;
class DBPkg;
class DbLineEdit;
class QToolButton;
class TreeList;

// A hierarchical code table (Param ModName; rows by ID and PID, with CODE
// and NAME) edited in one window: the tree on the left, the current row's
// fields on the right, in the states "view", "new" and "edit".
class TfrmBaseTree : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmBaseTree(QWidget *parent = nullptr);
    ~TfrmBaseTree() override;

    QString ModName;
    DBPkg *pData = nullptr;
    QString state;

private:
    void BuildControls();
    void FormCreate();
    QToolButton *AddButton(const QString &name, const QString &caption, void (TfrmBaseTree::*handler)());
    void btnNewClick();
    void btnEditClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnDeleteClick();
    void btnRefreshClick();
    void btnExportClick();
    void btnCloseClick();
    void edtFATHERIDPropertiesButtonClick();
    void EnterState(const QString &next);
    void SetControlState();
    void SetDisableControl();
    void qryAfterScroll();
    // False with the refusal in LastErrMsg, beside those of the record checks.
    bool CheckSave();
    bool CheckParent();
    void DoSave();
    void SetValue();
    void ReadRows();
    bool Allowed(const QString &code);

    TreeList *lstTree;
    DbLineEdit *edtCODE;
    DbLineEdit *edtName;
    ButtonEdit *edtFATHERID;
    QMetaObject::Connection scroll_;
};
