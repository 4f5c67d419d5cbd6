#pragma once
#include "members/OpeningBalances.h"
#include "platform/ui/BaseForm.h"

#include <array>

class ButtonEdit;
class DBPkg;
class GridView;
class QTabWidget;
class QToolBar;

// "会员期初": the members' opening stored value, count-goods times and
// points in three tabs (points only where the table exists), each with its
// filters, its editor, import and export.
class TfrmF_Start : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_Start(QWidget *parent = nullptr);

    DBPkg *pAMT = nullptr;
    DBPkg *pJC = nullptr;
    DBPkg *pJF = nullptr;

private:
    struct Page {
        OpeningKind kind;
        QString suffix;   // of the controls' names: Amt, JC, JF
        QString caption;
        QString editor;
        QString import;
        QString exportName;
        ButtonEdit *member = nullptr;
        ButtonEdit *goods = nullptr;
        GridView *grid = nullptr;
        DBPkg *data = nullptr;
    };

    QToolBar *BuildToolBar();
    QWidget *BuildPage(Page &page);
    void AddRowMenu(Page &page);
    void Query(Page &page);
    void NewRow(Page &page);
    void EditRow(Page &page);
    void DeleteRow(Page &page);
    void Import(Page &page);
    void OpenEditor(const Page &page);

    std::array<Page, 3> pages;
    QTabWidget *pgcStart = nullptr;
};
