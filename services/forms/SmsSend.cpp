/*
 * Sends one SMS text to numbers typed in the first tab or to the ticked members of the second
 * tab's grid, either at once or at a chosen time. The constructor builds the tabs, text panel and
 * send bar, binds the member grid's data package, loads phrase templates into the text box's
 * context menu and fills the numbers box from Param. OK runs CheckBeforeSend, which validates the
 * input and collects recipients, then RunSend, which pushes them through an SmsRun behind a
 * progress bar and offers the send log afterward. Every close clears the handed-over numbers in
 * Param.
 */
#include "services/forms/SmsSend.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/SmsGateway.h"
#include "core/shell/Forms.h"
#include "core/shell/SmsHandover.h"
#include "platform/base/ProgramFolder.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/Binding.h"
#include "screens/DictGrid.h"
#include "screens/GridCommands.h"
#include "services/CallQueries.h"
#include "services/SmsBatch.h"
#include "services/forms/CallLists.h"

#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SmsSend);

namespace {

// Shared by both tabs: no typed numbers, or no member rows.
const QString kNoNumbers = QStringLiteral("无待发送号码！");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString ConfirmText()
{
    return QStringLiteral(
        "短信发送前请确认几点：\r\n\r\n1.当前电脑是否连上互联网\r\n2.系统配置是是否设置了短信帐号和密码\r\n"
        "3.确定发送的号码和内容无误\r\n\r\n短信一旦发送，不能撤销，确认请点击“确定”，否则点击“取消”");
}

QPlainTextEdit *Memo(QWidget *parent, const char *name)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    return memo;
}

QString NoteFile(const char *name)
{
    return QDir(ProgramFolder()).filePath(QLatin1String(name));
}

}

TfrmF_SmsSend::TfrmF_SmsSend(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_SmsSend"), parent)
{
    setWindowTitle(QStringLiteral("发送短信"));
    resize(1000, 640);
    BuildControls();
    // Called after BuildControls because grdData must already exist.
    pData = CreateDictGrid(this, ModName, grdData);
    // Makes the selection column editable so members can be ticked in the grid.
    SetSelColumnEditable(grdData);
    LoadPhrases();
    // Numbers handed over through Param are split and shown one per line.
    mmoMobile->setPlainText(SplitSmsMobiles(SmsWindowRequest::FromParam(Param).mobiles).join(QLatin1Char('\n')));
    ApplyFormLook(this);
}

void TfrmF_SmsSend::done(int result)
{
    // Runs on every close, accepted or cancelled, before the base class finishes the dialog.
    ClearSmsWindowNumbers(Param);
    TfrmBaseFormStyle::done(result);
}

void TfrmF_SmsSend::BuildControls()
{
    pgcSend = new QTabWidget(this);
    pgcSend->setObjectName(QStringLiteral("pgcSend"));
    pgcSend->addTab(BuildNumbersTab(), QStringLiteral("导入发送"));
    pgcSend->addTab(BuildMembersTab(), QStringLiteral("会员发送"));

    // BuildSendBar wires its OK button to btnOKClick; the progress bar it returns is kept for
    // RunSend.
    const SendBar bar = BuildSendBar(this, [this] { btnOKClick(); });
    bar.ok->setDefault(true);
    pbSend = bar.progress;

    auto *body = new QHBoxLayout;
    body->addWidget(pgcSend, 3);
    body->addWidget(BuildTextPanel(), 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(bar.row);
}

QWidget *TfrmF_SmsSend::BuildNumbersTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabImport"));
    mmoMobile = Memo(tab, "mmoMobile");
    // No wrapping keeps each number visibly on its own line.
    mmoMobile->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPlainTextEdit *info = Memo(tab, "mmoInfo");
    info->setReadOnly(true);
    info->setPlainText(ReadSmsNoteFile(NoteFile("SmsInfo.txt")));
    auto *layout = new QHBoxLayout(tab);
    layout->addWidget(mmoMobile, 1);
    layout->addWidget(info, 1);
    return tab;
}

QWidget *TfrmF_SmsSend::BuildMembersTab()
{
    return BuildSmsMemberPage(
        grdData, [this] { btnFindClick(); },
        [this](int value) {
            // Tick-all and untick-all act only once a member search has opened the dataset; before
            // the first search they do nothing.
            if (pData->GetDS()->Active())
                SetAllSel(pData->GetDS(), value);
        });
}

QWidget *TfrmF_SmsSend::BuildTextPanel()
{
    auto *panel = new QWidget(this);
    mmoContent = Memo(panel, "mmoContent");
    lblCount = new QLabel(QStringLiteral("已输入字数：0"), panel);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    connect(mmoContent, &QPlainTextEdit::textChanged, this,
            [this] { lblCount->setText(QStringLiteral("已输入字数：%1").arg(SmsLength(mmoContent->toPlainText()))); });
    rbNow = new QRadioButton(QStringLiteral("立即发送"), panel);
    rbNow->setObjectName(QStringLiteral("rbNow"));
    rbNow->setChecked(true);
    rbTime = new QRadioButton(QStringLiteral("定时发送"), panel);
    rbTime->setObjectName(QStringLiteral("rbTime"));
    dtpTime = new QDateTimeEdit(QDateTime::currentDateTime(), panel);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(kTimeFormat);
    // The time box stays disabled until timed sending is chosen, and choosing it resets the time
    // to now.
    dtpTime->setEnabled(false);
    connect(rbNow, &QRadioButton::clicked, this, [this] { dtpTime->setEnabled(false); });
    connect(rbTime, &QRadioButton::clicked, this, [this] {
        dtpTime->setEnabled(true);
        dtpTime->setDateTime(QDateTime::currentDateTime());
    });
    auto *notes = new QGroupBox(QStringLiteral("短信说明"), panel);
    QPlainTextEdit *note = Memo(notes, "mmoNote");
    note->setReadOnly(true);
    const QString noteText = ReadSmsNoteFile(NoteFile("SmsSend.txt"));
    // The built-in note is used when the note file yields empty text.
    note->setPlainText(noteText.isEmpty() ? QStringLiteral("短信内容为70个字符，超过70个字符的算多条短信。")
                                          : noteText);
    (new QVBoxLayout(notes))->addWidget(note);

    auto *when = new QHBoxLayout;
    when->addWidget(rbNow);
    when->addWidget(rbTime);
    when->addWidget(dtpTime, 1);
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("短信内容："), panel));
    layout->addWidget(mmoContent, 2);
    layout->addWidget(lblCount);
    layout->addLayout(when);
    layout->addWidget(notes, 1);
    return panel;
}

void TfrmF_SmsSend::LoadPhrases()
{
    auto *menu = new QMenu(mmoContent);
    menu->setObjectName(QStringLiteral("pmPhrases"));
    // A local package on MainConn that is released when the method returns; each menu action keeps
    // only its own copy of the content.
    DBPkg phrases;
    phrases.SetConn(MainConn);
    QString error;
    if (phrases.DBSQL(QStringLiteral("select * from T_L_SMSTEMP"), error)) {
        DataSet *rows = phrases.GetDS();
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString code = rows->FieldByName(QStringLiteral("CODE")).AsString();
            const QString name = rows->FieldByName(QStringLiteral("NAME")).AsString();
            const QString content = rows->FieldByName(QStringLiteral("CONTENT")).AsString();
            // The caption is "[code]name", for example "[01]Greeting", or just the name when CODE
            // is empty.
            menu->addAction(code.isEmpty() ? name : QLatin1Char('[') + code + QLatin1Char(']') + name, this,
                            [this, content] { mmoContent->setPlainText(content); });
        }
    }
    mmoContent->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context, so the connection ends with the menu; the click point
    // is mapped to screen coordinates for the popup.
    connect(mmoContent, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &at) { menu->popup(mmoContent->mapToGlobal(at)); });
}

void TfrmF_SmsSend::btnFindClick()
{
    FindMembers(pData, ModName, ReadMemberFilter(this));
}

bool TfrmF_SmsSend::CheckBeforeSend(QList<SmsRecipient> &recipients)
{
    // A blank SMS user name stops everything before any other check.
    if (AccOpt.GetString(QStringLiteral("SmsUserName")).trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请先设置短信账户！"), QStringLiteral("提示"));
        return false;
    }
    // Index 0 is the numbers tab because it was added first.
    const bool numbersTab = pgcSend->currentIndex() == 0;
    if (numbersTab && mmoMobile->toPlainText().isEmpty()) {
        ShowWarning(kNoNumbers, QStringLiteral("提示"));
        mmoMobile->setFocus();
        return false;
    }
    DataSet *rows = pData->GetDS();
    // The members tab needs an open dataset with at least one row; whether any row is ticked is
    // not checked here.
    if (!numbersTab && (!rows->Active() || rows->RecordCount() == 0)) {
        ShowWarning(kNoNumbers, QStringLiteral("提示"));
        return false;
    }
    if (mmoContent->toPlainText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入短信内容！"), QStringLiteral("提示"));
        mmoContent->setFocus();
        return false;
    }
    // The confirmation comes last, so it is shown only when every check has passed.
    if (!AskOkCancel(ConfirmText(), QStringLiteral("确认发送短信"), BoxIcon::Question))
        return false;
    // Recipients are filled only after confirmation, from whichever tab is current.
    recipients = numbersTab ? TypedSmsRecipients(mmoMobile->toPlainText()) : TickedSmsMembers(pData->GetDS());
    return true;
}

void TfrmF_SmsSend::btnOKClick()
{
    QList<SmsRecipient> recipients;
    if (CheckBeforeSend(recipients))
        RunSend(recipients);
}

void TfrmF_SmsSend::RunSend(const QList<SmsRecipient> &recipients)
{
    // The wire text is computed once and given both to the sender and to Run.
    const QString content = SmsWireText(mmoContent->toPlainText());
    // The box's display text, in kTimeFormat; an empty string means send now.
    const QString time = rbTime->isChecked() ? dtpTime->text() : QString();
    SmsRun run(GatewaySender(CurrentSmsAccount(), content, time), SmsPacing());
    SmsRunResult result;
    // The recipient count sets the progress range; Run calls step to advance the bar.
    RunWithProgress(this, pbSend, recipients.size(),
                    [&](const std::function<void()> &step) { result = run.Run(recipients, content, step); });
    // Answering yes opens the send log modally.
    if (AskYesNo(SmsRunSummary(result), QStringLiteral("提示"), BoxIcon::Question))
        ShowFormModal(QStringLiteral("TfrmF_SmsLog"));
}
