#pragma once
#include "platform/ui/BaseForm.h"

#include <QVector>

class DBPkg;
class GridView;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The call window: the caller's member record for editing (or a new member
// with the number), the member's count balances and history, accept and
// hang-up, and a remark stored with the call record.
class TfrmF_ComingCall : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_ComingCall(QWidget *parent = nullptr);

    // The driver's messages: 1024 (talk began or call over), 1025 (the call
    // record was stored, Param NewCallID).
    Q_INVOKABLE void PhoneMessage(int msg, int wParam, int lParam);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct History {
        GridView *grid;
        DBPkg *data;
        QString query;   // up to the member's ID
        QString order;
    };

    void BuildControls();
    void SetCallButtons();
    void MakeMemberControls();
    void Refresh();
    void ShowMemberFormColumnsReadOnly();
    void LoadHistory(const History &history);
    void pgc1Change(int index);
    void btnSaveClick();
    bool CheckSave();
    void FormClose();

    QString ModName = QStringLiteral("T_L_CLIENT");
    QString number;
    QString CallRecordID;
    bool bEdit = false;
    DBPkg *pClient = nullptr;
    DBPkg *pData = nullptr;
    QTabWidget *pgc1 = nullptr;
    QWidget *pnlClient = nullptr;
    QWidget *pnlButtom = nullptr;
    QWidget *pnlRemark = nullptr;
    QPlainTextEdit *mmoCallRemark = nullptr;
    QPlainTextEdit *mmoCallListRemark = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnAccept = nullptr;
    QPushButton *btnHangup = nullptr;
    History balances{};
    QVector<History> histories;   // by tab, from the second
    bool closed_ = false;
};
