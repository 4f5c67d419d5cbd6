#pragma once
#include "platform/base/Pkg.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/BaseForm.h"
#include "screens/ListQuery.h"

#include <memory>

class DBPkg;
class GridPrinter;
class GridView;
class QGroupBox;
class QMenu;
class QSplitter;
class QToolButton;
class TreeSelPanel;

// The list window of one dictionary module (Param ModName): its rows with
// the module's columns, find panel and category tree, new, edit, delete,
// import, export, styles and printing, and on the operator list the
// privilege copy. Opened in a tab of the main window.
class TfrmBaseList : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmBaseList(QWidget *parent = nullptr);
    ~TfrmBaseList() override;

    // The list's select; a descendant (the member list) gives its own.
    virtual ListQuery MakeQueryString();

    QString ModName;
    QString View;
    QString EditForm;
    QString TreeMod;
    QString TreeModIDField;
    DBPkg *pData = nullptr;
    Pkg Pkg1;
    Pkg Pkg2;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The query's parts the module row, the find panel, the tree and the
    // operator give.
    ListQuerySource QuerySource();

private:
    void BuildControls();
    QToolButton *AddButton(const QString &name, const QString &caption);
    void MakeTreeData();
    void SetOpe();
    void SetOpeButton(QToolButton *button, Pkg &ope, const QString &text);
    static void ShowOnBar(QToolButton *button, bool visible);
    void FormShow();
    // Shows the error and keeps the rows when the list cannot be read.
    bool RunQuery();
    bool ReadRows(const QString &sql);
    QList<ListFindValue> FindValues() const;

    QString CurrentId() const;
    // Opens the form modally; false (the registry's error shown) when it cannot.
    bool OpenModal(const QString &className);
    void OpenEditForm(const QString &selId);

    void btnFindClick();
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void DeleteIds(const QStringList &ids);
    void btnRefreshClick();
    void btnImportClick();
    void btnExportClick();
    void btnOpeClick(QToolButton *button, Pkg &ope);
    void mnuCopyClick();
    void mnuPasteClick();

    QGroupBox *pnlFind;
    GridView *grdData;
    TreeSelPanel *pnlTree;
    QSplitter *splTree;
    QToolButton *btnOpe;
    QToolButton *btnOpe2;
    QMenu *pmuPri;
    std::unique_ptr<GridPrinter> prnList;
    bool shown_ = false;
};
