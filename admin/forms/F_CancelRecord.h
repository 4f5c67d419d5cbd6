#pragma once
#include "platform/ui/BaseForm.h"

class QTabWidget;

// "单据撤销统计表": one tab per row of VIW_T_DD_CANCEL, each a dictionary
// grid of its query, exported from the popup menu.
class TfrmF_CancelRecord : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_CancelRecord(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillTabs();
    void AddTab(const QString &caption, const QString &module, const QString &query);
    void ExportActiveTab();

    QTabWidget *pgcMain;
    bool filled_ = false;
};
