#pragma once
#include "figures/SumCard.h"
#include "platform/ui/BaseForm.h"

#include <QMap>

#include <functional>
#include <memory>

class ButtonEdit;
class DBPkg;
class QDateTimeEdit;
class QLabel;
class QRadioButton;
class TQuorvelReportStyle;

// "综合统计报表": the shop's takings of a period, shop and operator on one
// card from PRO_GETCALCSUM_BYALL, printed from its template and exported as
// a workbook.
class TfrmF_Sum : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_Sum(QWidget *parent = nullptr);
    ~TfrmF_Sum() override;

    // The clock the periods are counted from; tests set a fixed moment.
    static void SetClock(std::function<QDateTime()> clock);
    // Where an export is written and how it is opened; tests replace both.
    static void SetExportTarget(std::function<QString()> path, std::function<bool(const QString &)> open);

    QDateTime BeginDate;
    QDateTime EndDate;

private:
    QWidget *BuildFilters();
    QWidget *BuildCard();
    void SetPeriod();
    void RefreshHeader();
    void PickLookup(ButtonEdit *box);
    void btnQueryClick();
    void FillCard();
    bool HasResult() const;
    void Print(bool preview);
    void btnExportClick();

    QList<QRadioButton *> periods_;
    QDateTimeEdit *dtBegin;
    QDateTimeEdit *dtEnd;
    ButtonEdit *edtT_L_SHOP;
    ButtonEdit *edtT_L_EMPLOY;
    QLabel *lblBeginDate;
    QLabel *lblEndDate;
    QLabel *lblUserName;
    QLabel *lblShopName;
    QMap<QString, QLabel *> values_;
    SumLabels queried_;
    DBPkg *pData;
    DBPkg *pPrintD;
    TQuorvelReportStyle *rptPrint;
};
