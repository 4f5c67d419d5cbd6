#pragma once
#include "platform/ui/BaseForm.h"

#include <memory>

class DBPkg;
class GridPrinter;
class GridView;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

// "通话记录": the stored calls by time, type, number, operator, member and
// shop; plays recordings, calls back, copies numbers, sends SMS to the
// selected numbers and deletes records.
class TfrmF_CallRecord : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_CallRecord(QWidget *parent = nullptr);
    ~TfrmF_CallRecord() override;

    void LoadData();

private:
    void BuildControls();
    QStringList SelectedValues(const QString &field) const;
    QString CurrentValue(const QString &field) const;
    void grdDataClick(const QModelIndex &index);
    void ShowRemark();
    void btnFindClick();
    void btnCopyClick();
    void btnCallBackClick();
    void btnSmsClick();
    void btnDeleteClick();
    void btnSaveStyleClick();
    void btnSetNowColStyleClick();

    QString ModName = QStringLiteral("VIW_T_L_CALLRECORD");
    QString lastQuery;
    DBPkg *pData = nullptr;
    GridView *grdData = nullptr;
    std::unique_ptr<GridPrinter> prnList;
    QDateEdit *edtS = nullptr;
    QDateEdit *edtE = nullptr;
    QComboBox *cbxType = nullptr;
    QLineEdit *edtNUMBER = nullptr;
    QLineEdit *edtCREATEUSER = nullptr;
    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtNAME = nullptr;
    QLineEdit *edtT_L_SHOP = nullptr;
    QPlainTextEdit *mmoREMARK = nullptr;
};
