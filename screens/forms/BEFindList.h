#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class GridView;
class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QWidget;
struct LookupSource;

// What the two list lookups share: the caption-less frame under the asking
// control, the rows of the module (or of AddSQL) with the quick find panel
// and the lookup's columns, the clear box and the buttons. They speak to
// their caller only through Param; closing resets AddSQL, HideClear and
// NotFilter.
class TLookupListForm : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    DBPkg *pData = nullptr;
    QString ModName;
    QString ViwName;
    bool bShow = false;

    void done(int result) override;

protected:
    TLookupListForm(const QString &componentName, bool selection, QWidget *parent);
    // Builds the dialog: a derived dialog calls it at the end of its constructor.
    void FormCreate();
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual void btnOKClick() = 0;
    // Enter in the grid (the single pick accepts).
    virtual void GridEnter() { }
    // The data has rows (else the warning "没有数据可供选择！").
    bool HasRows();
    // True when the clear box is ticked: bClear is then set and the dialog accepted.
    bool AcceptedClear();

    GridView *grdData = nullptr;
    QWidget *pnlTop = nullptr;
    QWidget *pnl1 = nullptr;
    QCheckBox *chkClear = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnFindClick();
    void btnRefreshClick();
    void ReadModuleRow(LookupSource &source);
    // Runs a query into pData; false (rows kept) on failure.
    bool RunQuery(const QString &sql);
    void RunOwnQuery(bool firstQuery);
    bool IsFindControl(const QString &column) const;

    bool selection_;
    QStringList findColumns_;
};

// Picks one row of a module: SelID and SelName, or bClear.
class TfrmBEFindList : public TLookupListForm {
    Q_OBJECT
public:
    explicit TfrmBEFindList(QWidget *parent = nullptr);

protected:
    void btnOKClick() override;
    void GridEnter() override { btnOKClick(); }
};
