#pragma once
#include "core/data/ModuleRights.h"
#include "platform/ui/BaseForm.h"

class DBPkg;
class GridView;

// "电子券管理": the coupon types, newest first, with their sent and used
// counts; creates, edits, sends, deletes, stops and starts them.
class TfrmF_CouponList : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_CouponList(QWidget *parent = nullptr);

private:
    void BuildControls();
    void Refresh();
    bool HasCurrent();
    QString Current(const char *column);
    void OpenEditor(const QString &id);
    void btnSendClick();
    void btnDeleteClick();
    void SetStopped(bool stop);

    const QString ModName = ScreenRight::kCouponListModule;
    GridView *grdData = nullptr;
    DBPkg *pData = nullptr;
};
