#pragma once
#include "platform/ui/BaseForm.h"

#include <QList>

class DBPkg;
class GridView;
class QComboBox;
class QDateEdit;
class QLineEdit;

// "短信发送记录": the send log by date, number and state; selected rows
// deleted (an operator without the rights over others' rows deletes only
// his own: it also opens after an SMS run of any operator), the grid's
// style saved and exported.
class TfrmF_SmsLog : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SmsLog(QWidget *parent = nullptr);

    void btnFindClick();
    void btnDeleteClick();

private:
    void BuildControls();
    // The selected rows the operator may delete.
    QList<int> DeletableSelection() const;

    QString ModName = QStringLiteral("T_L_SMSLOG");
    DBPkg *pData = nullptr;
    GridView *grdData = nullptr;
    QDateEdit *edtS = nullptr;
    QDateEdit *edtE = nullptr;
    QLineEdit *edtMobile = nullptr;
    QComboBox *cbxState = nullptr;
};
