#pragma once
#include "screens/forms/BaseList.h"

class QMenu;

// The member list: the base list of module T_L_CLIENT restricted to the
// operator's shops, with stop and restart, SMS to the chosen members, the
// filter menu (shared filters and the operator's saved searches), the
// advanced search, and the member form for editing.
class TfrmF_ClientList : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmF_ClientList(QWidget *parent = nullptr);

    ListQuery MakeQueryString() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddMemberButtons();
    void Rewire();
    void MakeMenu();
    void AddFilterItems(QMenu *menu, const QString &sql, const QString &nameField, const QString &criteriaField);

    void RunListQuery(const ListQuery &query);
    void LoadRows(const QString &sql);
    void Reload();
    void ShowLoadFailure();

    bool HasRows();
    QString Field(const QString &name);
    bool OpenModal(const QString &className);
    void OpenAndReload(const QString &className);
    ListQuery ConditionQuery(const QString &criteria, bool search);

    void btnNewClick();
    void btnEditClick();
    void btnStopClick();
    void btnUnlockClick();
    void SetStop(bool stop);
    void btnSMSClick();
    void mnuClick(const QString &criteria);
    void btnSuperFindClick();

    QString lastSql_;
    bool shown_ = false;
};
