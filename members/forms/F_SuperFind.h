#pragma once
#include "members/MemberCriteria.h"
#include "platform/ui/BaseForm.h"

class DBPkg;
class GridView;
class KeyedComboBox;
class QTabWidget;

// "高级搜索": member criteria run at once or saved under a name, and the
// operator's saved searches ("我的搜索器"). Param SuperSQL receives the
// criteria text (MemberCriteria), never SQL.
class TfrmF_SuperFind : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SuperFind(QWidget *parent = nullptr);

    // The criteria text of the filled boxes.
    QString GetSQL() const;
    // Empties every box and selects the first item of every list.
    void Clear();
    // The lists of a query: "不限" (empty key) first when addAny; a failed
    // query leaves only that.
    static void FillFindCombo(const QString &sql, const QString &keyField, const QString &textField, bool addAny,
                              KeyedComboBox *combo);

private:
    QWidget *CriteriaPage();
    QWidget *SavedPage();
    QVariant CriterionValue(const Criterion &criterion) const;
    void btnReadCardClick();
    void btnOKClick();
    void btnFindClick();
    void btnDelClick();
    void ReturnSearch(const QString &criteriaText);

    QTabWidget *pgcMain;
    GridView *grdData;
    DBPkg *pData;
};
