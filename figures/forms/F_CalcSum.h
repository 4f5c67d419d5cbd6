#pragma once
#include "platform/dataset/Currency.h"
#include "platform/ui/BaseForm.h"

#include <QMap>

#include <memory>

class DBPkg;
class GridView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class ReceiptPrinter;

// "交班统计": the operator's shift since the latest handover, stored through
// PRO_JBSUM; the shift's details and the earlier handovers, their reprint
// and the cancellation of the latest. Param ModalResult is 1 after a stored
// handover.
class TfrmF_CalcSum : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_CalcSum(QWidget *parent = nullptr);
    ~TfrmF_CalcSum() override;

    QString StartTime;
    QString EndTime;

private:
    QWidget *BuildFiguresPage();
    QWidget *BuildHistoryPage();
    QWidget *GridPage(const QString &name, const QString &module, DBPkg *&data);
    void ReadShift();
    void LoadDetails();
    void LoadHistory();
    void ReadProcedureFigures();
    void ShowFigures();
    void FigureEdited();
    bool BusinessAfterShift();
    void btnOKClick();
    void btnCancelJBClick();
    void btnPrintJBClick();

    QMap<QString, Currency> figures_;
    QMap<QString, QLineEdit *> edits_;
    QLabel *lblShiftTime;
    QLabel *lblUserName;
    QTabWidget *pgcMain;
    QPushButton *btnOK;
    GridView *grdJB;
    DBPkg *pClient = nullptr;
    DBPkg *pCharge = nullptr;
    DBPkg *pCost = nullptr;
    DBPkg *pChangeCard = nullptr;
    DBPkg *pBack = nullptr;
    DBPkg *pCash = nullptr;
    DBPkg *pJB = nullptr;
    std::unique_ptr<ReceiptPrinter> printer;
};
