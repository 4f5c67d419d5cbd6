#pragma once
#include "cashier/PendingCheckout.h"
#include "cashier/TimedDesk.h"
#include "platform/ui/BaseForm.h"

#include <memory>

class DBPkg;
class GridView;
class KeyedComboBox;
class QLineEdit;
class QTimer;
class SaleNotices;

// "计时项目消费": the shop's open check-ins with their running amounts,
// refreshed every minute; checks members in, checks them out through the
// checkout and PRO_SAVECOSTJS, cancels a check-in, adds a remark, exports.
class TfrmF_JSCost : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_JSCost(QWidget *parent = nullptr);
    ~TfrmF_JSCost() override;

private:
    QWidget *BuildFilters();
    QWidget *BuildButtons();
    void BuildPopup();
    void LoadList();
    void RowChanged();
    bool HasRow();
    QString Row(const char *column);
    bool HasMember();
    QString Member(const char *column);
    void tmrRefreshTimer();
    void btnInClick();
    void ShowDueOfCheckIn(qint64 elapsedMs);
    void btnOutClick();
    bool RunCheckout(const DeskRow &row);
    void Save(const QString &sale, const DeskRow &row, const QString &call);
    void btnDeleteClick();
    void btnRemarkClick();

    DBPkg *pData = nullptr;
    DBPkg *pClient = nullptr;
    GridView *grdData = nullptr;
    QLineEdit *edtCODE1 = nullptr;
    QLineEdit *edtNAME1 = nullptr;
    KeyedComboBox *cbxITEM = nullptr;
    QTimer *tmrRefresh = nullptr;
    QString T_L_YEWUYUAN_ID;
    bool loading_ = false;
    int dialogs_ = 0;   // the timer waits while one of the desk's dialogs is open
    PendingCheckout pending_;
    std::unique_ptr<SaleNotices> notices_;
};
