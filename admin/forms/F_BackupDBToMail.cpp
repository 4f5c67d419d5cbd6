/*
 * Builds the mail-backup options dialog on the TfrmF_OPT base. A mail tab holds the sender,
 * password, SMTP host and recipient. A schedule tab holds the time, frequency and zip choices. The
 * base loads and saves the options. This class overrides only how HOUR and the password are read
 * and written. It keeps the enables in step through ApplyScheduleRules whenever the auto-backup
 * switch or a frequency button toggles. The test button sends a test mail with the typed values.
 * OK saves and then broadcasts a reload command to the main window.
 */
#include "admin/forms/F_BackupDBToMail.h"

#include "admin/MailBackup.h"
#include "admin/MailSettings.h"
#include "core/data/Config.h"
#include "core/data/DBPkg.h"
#include "core/shell/MainTimers.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageBus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_BackupDBToMail);

namespace {

// Each pair gives the suffix of a checkbox name and its caption, Monday first. This order is also
// the order of the weekdays list.
const char *const kWeekdays[][2] = {{"ONE", "周一"},  {"TWO", "周二"}, {"THREE", "周三"}, {"FOUR", "周四"},
                                    {"FIVE", "周五"}, {"SIX", "周六"}, {"SEVEN", "周日"}};

// btnTestClick finds controls by object name, so these names must match those
// FirstMissingTestEntry returns.
template <typename T> T *Named(QWidget *parent, const QString &name)
{
    auto *w = new T(parent);
    w->setObjectName(name);
    return w;
}

template <typename T> T *Captioned(QWidget *parent, const QString &name, const QString &caption)
{
    auto *w = Named<T>(parent, name);
    w->setText(caption);
    return w;
}

QHBoxLayout *Row(std::initializer_list<QWidget *> widgets)
{
    // The trailing stretch keeps the widgets packed to the left.
    auto *row = new QHBoxLayout;
    for (QWidget *w : widgets)
        row->addWidget(w);
    row->addStretch();
    return row;
}

}   // namespace

TfrmF_BackupDBToMail::TfrmF_BackupDBToMail(QWidget *parent) : TfrmF_OPT(QStringLiteral("frmF_BackupDBToMail"), parent)
{
    setWindowTitle(QStringLiteral("邮箱备份数据库设定"));
    // pgc1 must exist before the pages are built, because each page is made as its child.
    pgc1 = Named<QTabWidget>(pnl1, QStringLiteral("pgc1"));
    pgc1->addTab(MailPage(), QStringLiteral("邮箱信息设定"));
    pgc1->addTab(SchedulePage(), QStringLiteral("备份计划设定"));
    auto *layout = new QVBoxLayout(pnl1);
    layout->addWidget(pgc1);
}

QWidget *TfrmF_BackupDBToMail::MailPage()
{
    auto *page = Named<QWidget>(pgc1, QStringLiteral("tab1"));
    edtSENDMAIL = Named<QLineEdit>(page, QStringLiteral("edtSENDMAIL"));
    edtSENDPASSWORD = Named<QLineEdit>(page, QStringLiteral("edtSENDPASSWORD"));
    edtSENDPASSWORD->setEchoMode(QLineEdit::Password);
    MarkSecret(edtSENDPASSWORD, SecretForm::AsTyped);
    cbxSMTP = Named<QComboBox>(page, QStringLiteral("cbxSMTP"));
    // The box is editable, so any host can be typed; the list only offers choices.
    cbxSMTP->setEditable(true);
    cbxSMTP->addItems(SmtpHostList());
    edtACCEPT = Named<QLineEdit>(page, QStringLiteral("edtACCEPT"));
    auto *btnTest = Captioned<QPushButton>(page, QStringLiteral("btnTest"), QStringLiteral("发送测试"));
    auto *btn1 = Captioned<QPushButton>(page, QStringLiteral("btn1"), QStringLiteral("查看配置说明"));
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("发件人邮箱："), edtSENDMAIL);
    form->addRow(QStringLiteral("发件人邮箱密码："), edtSENDPASSWORD);
    form->addRow(QStringLiteral("SMTP服务器："), cbxSMTP);
    form->addRow(QStringLiteral("收件人邮箱："), edtACCEPT);
    form->addRow(Row({btnTest, btn1}));
    connect(edtSENDMAIL, &QLineEdit::editingFinished, this, &TfrmF_BackupDBToMail::edtSENDMAILExit);
    connect(btnTest, &QPushButton::clicked, this, &TfrmF_BackupDBToMail::btnTestClick);
    connect(btn1, &QPushButton::clicked, this, &TfrmF_BackupDBToMail::btn1Click);
    return page;
}

QWidget *TfrmF_BackupDBToMail::SchedulePage()
{
    auto *page = Named<QWidget>(pgc1, QStringLiteral("tab2"));
    chkAUTOBACKUP = Captioned<QCheckBox>(page, QStringLiteral("chkAUTOBACKUP"), QStringLiteral("启用自动备份"));
    tmeHOUR = Named<QTimeEdit>(page, QStringLiteral("tmeHOUR"));
    tmeHOUR->setDisplayFormat(QStringLiteral("HH:mm"));
    chkZIP = Captioned<QCheckBox>(page, QStringLiteral("chkZIP"), QStringLiteral("启用压缩备份"));
    chkZIP->setToolTip(QStringLiteral("建议启用，压缩后减少存储空间，便于邮箱附件存储"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(chkAUTOBACKUP);
    layout->addLayout(Row({new QLabel(QStringLiteral("时间为："), page), tmeHOUR}));
    layout->addWidget(FrequencyGroup());
    layout->addWidget(chkZIP);
    layout->addStretch();
    connect(chkAUTOBACKUP, &QCheckBox::toggled, this, &TfrmF_BackupDBToMail::ApplyScheduleRules);
    return page;
}

QGroupBox *TfrmF_BackupDBToMail::FrequencyGroup()
{
    // It is made with the form as parent; adding it to the tab's layout reparents it onto the tab.
    grpFrequency = Named<QGroupBox>(this, QStringLiteral("grpFrequency"));
    grpFrequency->setTitle(QStringLiteral("频次设定"));
    rdbMonth = Captioned<QRadioButton>(grpFrequency, QStringLiteral("rdbMonth"), QStringLiteral("每月备份"));
    rdbWeek = Captioned<QRadioButton>(grpFrequency, QStringLiteral("rdbWeek"), QStringLiteral("每周备份"));
    rdbDay = Captioned<QRadioButton>(grpFrequency, QStringLiteral("rdbDay"), QStringLiteral("每日备份"));
    cbxMONTHDAY = Named<QComboBox>(grpFrequency, QStringLiteral("cbxMONTHDAY"));
    // The days stop at 28, so the chosen day exists in every month. Day 15 is picked at start.
    for (int day = 1; day <= 28; ++day)
        cbxMONTHDAY->addItem(QString::number(day));
    cbxMONTHDAY->setCurrentText(QStringLiteral("15"));
    auto *days = new QHBoxLayout;
    for (const auto &[option, caption] : kWeekdays) {
        // For example, {"ONE","周一"} makes a checkbox named chkONE captioned 周一. The caption is
        // read as UTF-8.
        weekdays << Captioned<QCheckBox>(grpFrequency, QStringLiteral("chk") + QLatin1String(option),
                                         QString::fromUtf8(caption));
        days->addWidget(weekdays.last());
    }
    days->addStretch();
    auto *layout = new QVBoxLayout(grpFrequency);
    layout->addLayout(Row({rdbMonth, new QLabel(QStringLiteral("每月的"), grpFrequency), cbxMONTHDAY,
                           new QLabel(QStringLiteral("号"), grpFrequency)}));
    layout->addWidget(rdbWeek);
    layout->addLayout(days);
    layout->addWidget(rdbDay);
    for (QRadioButton *frequency : {rdbMonth, rdbWeek, rdbDay})
        connect(frequency, &QRadioButton::toggled, this, &TfrmF_BackupDBToMail::ApplyScheduleRules);
    return grpFrequency;
}

void TfrmF_BackupDBToMail::SetNotNull()
{
    // The base reads time boxes as "H:mm:ss"; HOUR is read as the schedule reads it.
    DataSet *rows = pData->GetDS();
    // Applies only when the options are loaded and have a HOUR row. Otherwise the time box keeps
    // its current time.
    if (rows->Active() && rows->Locate(QStringLiteral("NAME"), {QStringLiteral("HOUR")}, Qt::CaseInsensitive))
        tmeHOUR->setTime(ParseBackupHour(rows->FieldByName(QStringLiteral("VALUE")).AsString()));
    // The enables follow the loaded checks, and the dialog always opens on the mail tab.
    ApplyScheduleRules();
    pgc1->setCurrentIndex(0);
}

QString TfrmF_BackupDBToMail::OptionValue(const QWidget *control) const
{
    // The HOUR value is written in the form that ParseBackupHour reads in SetNotNull.
    if (control == tmeHOUR)
        return BackupHourText(tmeHOUR->time());
    // Only a typed password is sealed. An empty box goes to the base reading unchanged.
    if (control == edtSENDPASSWORD && !edtSENDPASSWORD->text().isEmpty())
        return SealMailPassword(edtSENDPASSWORD->text());
    return TfrmF_OPT::OptionValue(control);
}

void TfrmF_BackupDBToMail::ApplyScheduleRules()
{
    // The arguments are, in order, the auto switch, weekly, and monthly. Daily is implied when
    // neither weekly nor monthly is checked.
    const ScheduleEnables enables = ScheduleEnablesFor(chkAUTOBACKUP->isChecked(), rdbWeek->isChecked(),
                                                       rdbMonth->isChecked());
    for (QCheckBox *day : weekdays)
        day->setEnabled(enables.weekdays);
    cbxMONTHDAY->setEnabled(enables.monthDay);
    grpFrequency->setEnabled(enables.frequency);
    tmeHOUR->setEnabled(enables.hour);
    chkZIP->setEnabled(enables.zip);
}

void TfrmF_BackupDBToMail::edtSENDMAILExit()
{
    const QString host = SmtpHostForSender(edtSENDMAIL->text());
    // An empty host leaves the typed SMTP host as it is.
    if (!host.isEmpty())
        cbxSMTP->setEditText(host);
}

void TfrmF_BackupDBToMail::btnTestClick()
{
    const QString password = SecretValue(edtSENDPASSWORD);
    // The first missing entry supplies both the warning text and the object name of the control to
    // focus.
    const MissingEntry missing = FirstMissingTestEntry(edtSENDMAIL->text(), password, cbxSMTP->currentText(),
                                                       edtACCEPT->text());
    if (!missing.message.isEmpty()) {
        ShowWarning(missing.message, QStringLiteral("提示"));
        findChild<QWidget *>(missing.control)->setFocus();
        return;
    }
    try {
        SmtpSettings settings;
        settings.server = cbxSMTP->currentText().trimmed();
        settings.user = edtSENDMAIL->text().trimmed();
        settings.password = OpenMailPassword(password);
        // MailCA under [Login] in Config.ini is passed as the CA file, or an empty string when it
        // is absent.
        settings.caFile = ReadIniString(QStringLiteral("Config.ini"), QStringLiteral("Login"), QStringLiteral("MailCA"),
                                        QString());
        SendMail(settings, TestMailMessage(edtSENDMAIL->text().trimmed(), edtACCEPT->text(), ProgramFolder()));
    } catch (const SmtpError &error) {
        ShowError(QStringLiteral("测试邮件发送失败，原因是：") + error.text(), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("恭喜，测试邮件发送成功!"), QStringLiteral("提示"));
}

void TfrmF_BackupDBToMail::btn1Click()
{
    const QString guide = ProgramPath(QStringLiteral("邮件发送说明.doc"));
    // Nothing happens when the guide file is missing.
    if (QFile::exists(guide))
        QDesktopServices::openUrl(QUrl::fromLocalFile(guide));
}

void TfrmF_BackupDBToMail::btnOKClick()
{
    // A refused save leaves the dialog open and sends no reload.
    if (!SaveOptions())
        return;
    // The reload command is sent before the dialog closes.
    MainBus().send(WM_MAINCOMMAND, MAINCMD_RELOADOPTIONS);
    SetModalResult(mrOk);
}
