#pragma once
#include "platform/ui/BaseForm.h"

#include <QList>

class DBPkg;
class GridView;
class QDateTimeEdit;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QTabWidget;
struct SmsRecipient;

// "发送短信": one text to numbers typed or handed over in Param SmsMobile,
// or to the ticked members of a filtered list, now or scheduled at the
// gateway; every attempt logged, the counts shown at the end. It tests no
// right: its menu row and the member list test "TfrmF_SmsSend", the call
// windows and the reminders open it for every operator of theirs.
class TfrmF_SmsSend : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SmsSend(QWidget *parent = nullptr);

    void btnFindClick();
    void btnOKClick();
    void done(int result) override;

protected:
private:
    void BuildControls();
    QWidget *BuildNumbersTab();
    QWidget *BuildMembersTab();
    QWidget *BuildTextPanel();
    void LoadPhrases();
    bool CheckBeforeSend(QList<SmsRecipient> &recipients);
    void RunSend(const QList<SmsRecipient> &recipients);

    QString ModName = QStringLiteral("VIW_T_L_CLIENT_SMS");
    DBPkg *pData = nullptr;
    QTabWidget *pgcSend = nullptr;
    QPlainTextEdit *mmoMobile = nullptr;
    QPlainTextEdit *mmoContent = nullptr;
    QLabel *lblCount = nullptr;
    QRadioButton *rbNow = nullptr;
    QRadioButton *rbTime = nullptr;
    QDateTimeEdit *dtpTime = nullptr;
    QProgressBar *pbSend = nullptr;
    GridView *grdData = nullptr;
};
