#pragma once
#include "cashier/PendingCheckout.h"
#include "platform/dataset/Currency.h"
#include "platform/ui/BaseForm.h"

#include <functional>
#include <memory>

class DBPkg;
class QLabel;
class QPushButton;
class SaleNotices;

// The common road of the money windows that serve one member: the member
// panel "会员信息" labelled from the edit layout of VIW_T_L_CLIENT, the
// member handed over in Param or identified by the card dialog, the
// salesmen pick, and OK's road from the member check through the checkout
// to the one saving call and what follows it. A failed save keeps the
// accepted checkout (PendingCheckout), so the next OK retries only the save.
class TMemberMoneyForm : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    // The business of one window.
    struct Road {
        QString modalType;   // Param ModalType for the card dialog and CheckCardId
        QString callType;   // the checkout's CallType and the cloud notice's type
        QString memberKey;   // the Param key a caller hands the member over in
        QString failure;   // the error box of a failed save
        QString success;   // the information box of a saved one
        bool writesLog = true;   // the operation log line (top-ups write none)
    };
    TMemberMoneyForm(const QString &componentName, const QString &caption, Road road, QWidget *parent);
    ~TMemberMoneyForm() override;

protected:
    void closeEvent(QCloseEvent *event) override;

    // The member panel above the window's entry, the buttons below it; then
    // the member of the opening: handed over, or from the card dialog.
    void BuildWindow(QWidget *entry);
    void btnReadCardClick();
    // The multi-pick of module T_L_YEWUYUAN, starting from the chosen ones
    // when startFromChosen.
    void btnSelYeWuYuanClick(bool startFromChosen);
    // After every load of the member; the salesmen are the member's when
    // TICHENG is 1.
    virtual void MemberLoaded() { }
    // Where the focus goes after the card dialog.
    virtual void FocusAfterReadCard() = 0;

    bool HasMember() const;
    QString Member(const QString &column) const;
    QString MemberId() const { return Member(QStringLiteral("ID")); }

    // OK's road after the window's own checks. sale describes what is checked
    // out; makeCall gives the saving call for a new bill ID.
    void CheckOutAndSave(const QString &sale, Currency due, const std::function<QString(const QString &)> &makeCall);

    QString T_L_YEWUYUAN_ID;
    DBPkg *pClient;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnSelYeWuYuan = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblYEWUYUAN = nullptr;

private:
    void BuildButtons();
    void LoadFirstMember();
    void LoadMember(const QString &id);
    bool RunCheckout(Currency due);
    void Save(const QString &sale, const QString &billId, const QString &call);
    void AfterSaved(const QString &billId);

    Road road_;
    PendingCheckout pending_;
    std::unique_ptr<SaleNotices> notices_;
};
