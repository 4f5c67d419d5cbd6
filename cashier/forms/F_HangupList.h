#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class QCheckBox;
class QDateTimeEdit;
class QTableWidget;

// "挂单单据列表": the suspended sales of the shop, by default only the
// identified member's; hands the chosen one back for resumption or deletes one.
class TfrmF_HangupList : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_HangupList(QWidget *parent = nullptr);
    ~TfrmF_HangupList() override;

private:
    void LoadData();
    void ShowRows();
    void btnCallClick();
    void DeleteRow(int row, int column);
    QString RowValue(int row, const char *field) const;

    DBPkg *pData;
    QDateTimeEdit *edtBeginDate;
    QDateTimeEdit *edtEndDate;
    QCheckBox *chkALL;
    QTableWidget *grdData;
};
