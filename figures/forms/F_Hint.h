#pragma once
#include "platform/ui/BaseForm.h"

#include <QDate>

#include <functional>

class GridView;
class QCheckBox;
class QModelIndex;
class QTabWidget;

// "会员提醒": the six reminder lists of today in tabs; a member of the
// birthday or expiry list is dialled or texted from its row, and the form
// can keep itself quiet for the rest of the day.
class TfrmF_Hint : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_Hint(QWidget *parent = nullptr);
    ~TfrmF_Hint() override;

    // The day the reminders count from; tests set a fixed one.
    static void SetToday(std::function<QDate()> today);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CellClicked(GridView *grid, const QModelIndex &index);
    void FitColumns();
    void SaveStyle();

    QTabWidget *pgcHint;
    QCheckBox *chkNotHint;
    GridView *grids_[6];
};
