#pragma once
#include "platform/office/Workbook.h"
#include "platform/ui/BaseForm.h"
#include "screens/ExcelImport.h"

#include <optional>
#include <vector>

class KeyedComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The import wizard: the module and the workbook, the pairs of database
// fields and workbook titles, then the run with its progress. Opened with
// Param ModName (and a path in ExcelFileName or ExcelName); ModalResult 1
// after a run.
class TfrmF_ExcelImport : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_ExcelImport(QWidget *parent = nullptr);

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *MakeFirstPage();
    QWidget *MakeSecondPage();
    QWidget *MakeThirdPage();
    void FillModules();
    void ShowPage(int page);
    void btnPrevClick();
    void btnNextClick();
    bool CheckFirstPage();
    bool ReadWorkbookFile();
    void FillFields();
    void btnMatchClick();
    void btn1Click();
    void btnOkClick();
    bool ChecksPassed();
    void RunImport();
    void btnBrowseClick();
    void DropFiles(const QList<QUrl> &urls);
    void OpenSampleFolder();

    QStackedWidget *nbSet;
    KeyedComboBox *cbxModName;
    QLineEdit *edtFileName;
    QLabel *lblExcelImport;
    QListWidget *lstCol;
    QListWidget *lstExcel;
    QListWidget *lstMatch;
    QLabel *lblNowOpe;
    QProgressBar *pro;
    QPushButton *btnPrev;
    QPushButton *btnNext;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    QString ModName;
    QString LastMod;
    QString LastPath;
    std::vector<ImportColumn> columns_;
    std::vector<ImportField> fields_;
    std::optional<Workbook> workbook_;
    bool running_ = false;
};
