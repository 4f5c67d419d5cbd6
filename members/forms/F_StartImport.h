#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class QLineEdit;
class QPushButton;
struct OpeningImportKind;

// "期初余额导入", "期初计次余额导入", "期初积分导入": one form registered under
// the three class names of the opening imports; it reads the workbook's
// active sheet into one batch, sent in one transaction. While a run goes on
// its buttons are disabled and closing waits for the end.
class TfrmF_StartImport : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    TfrmF_StartImport(const OpeningImportKind &kind, QWidget *parent = nullptr);

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    void btnSelectClick();
    void btnOKClick();
    void Run();
    void SetRunning(bool running);
    static void OpenSampleFolder();

    const OpeningImportKind &kind_;
    DBPkg *pData = nullptr;
    QLineEdit *edtFileName = nullptr;
    QPushButton *btnOK = nullptr;
    QList<QWidget *> commands_;
    bool running_ = false;
    bool closePending_ = false;
};
