#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class GridView;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class TreeSelPanel;
class WholeNumberEdit;
struct ClearJFFind;
struct ListQuery;

// "积分清零": the members found by type, card, name, mobile and points,
// ticked, get one new points value, one procedure call each; the members
// whose call failed are named.
class TfrmF_ClearJF : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_ClearJF(QWidget *parent = nullptr);

    QString ModName = QStringLiteral("T_L_CLIENT");
    QString TreeMod;
    QString TreeModIDField;
    DBPkg *pData = nullptr;

private:
    void BuildControls();
    void MoveTickColumnFirst();
    QWidget *BuildFindPanel();
    QWidget *BuildBottom();
    ClearJFFind FindValues() const;
    void RunQuery();
    void SetSelectedRows(int value);
    QList<int> TickedRows() const;
    void btnOKClick();

    TreeSelPanel *pnlTree = nullptr;
    GridView *grdData = nullptr;
    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtMOBILE = nullptr;
    WholeNumberEdit *edtBEGIN = nullptr;
    WholeNumberEdit *edtEND = nullptr;
    QSpinBox *edtJF = nullptr;
    QProgressBar *prgBar = nullptr;
};
