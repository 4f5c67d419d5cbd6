#pragma once
#include "admin/forms/F_OPT.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTimeEdit;

// "邮箱备份数据库设定": the mail and schedule options of the mailed backup
// (T_F_ACCOPT). The password box is write-only and its value is kept sealed;
// HOUR is kept as "HH:mm". OK saves and has the main window reload AccOpt.
class TfrmF_BackupDBToMail : public TfrmF_OPT {
    Q_OBJECT
public:
    explicit TfrmF_BackupDBToMail(QWidget *parent = nullptr);

protected:
    void SetNotNull() override;
    QString OptionValue(const QWidget *control) const override;
    void btnOKClick() override;

private:
    QWidget *MailPage();
    QWidget *SchedulePage();
    QGroupBox *FrequencyGroup();
    void ApplyScheduleRules();
    void edtSENDMAILExit();
    void btnTestClick();
    void btn1Click();

    QTabWidget *pgc1;
    QLineEdit *edtSENDMAIL;
    QLineEdit *edtSENDPASSWORD;
    QComboBox *cbxSMTP;
    QLineEdit *edtACCEPT;
    QCheckBox *chkAUTOBACKUP;
    QTimeEdit *tmeHOUR;
    QGroupBox *grpFrequency;
    QRadioButton *rdbMonth;
    QRadioButton *rdbWeek;
    QRadioButton *rdbDay;
    QComboBox *cbxMONTHDAY;
    QList<QCheckBox *> weekdays;
    QCheckBox *chkZIP;
};
