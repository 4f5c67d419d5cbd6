/*
 * Shows a read-only toast for an incoming or outgoing call. The constructor reads the call
 * direction and number and stores the number in ParamSelf. It lays out one labelled box per kBoxes
 * field, taking captions from the VIW_T_L_CLIENT_CALL edit layout, and LoadMember fills the boxes
 * from CallerMemberQuery on MainConn. The detail button hands the number on to TfrmF_ComingCall,
 * and the hang-up button, visible only for an outgoing call, sends the phone box its hang-up
 * commands.
 */
#include "services/forms/CallHint.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "core/shell/PhoneHandover.h"
#include "platform/base/FormatSettings.h"
#include "platform/dataset/DataSet.h"
#include "platform/devices/PhoneBox.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBus.h"
#include "services/CallQueries.h"

#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_CallHint);

namespace {

const QString kModule = QStringLiteral("VIW_T_L_CLIENT_CALL");
// These names match the uppercase keys of LayoutCaptions and the result columns LoadMember copies;
// REMARK's box takes the mmo prefix, every other box takes edt.
constexpr const char *kBoxes[] = {"NAME", "CODE",  "T_L_SHOP_NAME", "T_L_CLIENTTYPE_NAME", "T_L_CLIENTLEVEL_NAME",
                                  "SEX",  "REMARK"};

// The captions of the module's edit layout by column.
QHash<QString, QString> LayoutCaptions()
{
    QHash<QString, QString> captions;
    DBPkg *layout = GetEditLayout(kModule);
    DataSet *rows = layout ? layout->GetDS() : nullptr;
    if (!rows || !rows->Active())
        return captions;
    // Keys are trimmed and uppercased, so a COL value like " name " still matches the NAME box;
    // with no layout there are no captions and each label shows only "：".
    for (rows->First(); !rows->Eof(); rows->Next())
        captions.insert(rows->FieldByName(QStringLiteral("COL")).AsString().trimmed().toUpper(),
                        rows->FieldByName(QStringLiteral("LBL")).AsString());
    return captions;
}

}

TfrmF_CallHint::TfrmF_CallHint(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_CallHint"), parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    const bool callIn = CallFlagOn(CallFlag::CallIn);
    const QString number = CallNumber();
    // LoadMember and the detail button read the number back from ParamSelf, not from CallNumber.
    ParamSelf.Insert(QStringLiteral("CallNumber"), number);
    setWindowTitle((callIn ? QStringLiteral("来电") : QStringLiteral("去电")) + QStringLiteral("【号码：") + number
                   + QStringLiteral("，时间：") + DateTimeToStr(QDateTime::currentDateTime()) + QStringLiteral("】"));
    auto *pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto *form = new QFormLayout(pnlClient);
    const QHash<QString, QString> captions = LayoutCaptions();
    for (const char *box : kBoxes) {
        auto *edit = new QLineEdit(pnlClient);
        const QString field = QLatin1String(box);
        edit->setObjectName(field == QStringLiteral("REMARK") ? QStringLiteral("mmoREMARK")
                                                              : QStringLiteral("edt") + field);
        edit->setReadOnly(true);
        auto *label = new QLabel(captions.value(field) + QStringLiteral("："), pnlClient);
        label->setObjectName(QStringLiteral("lbl") + field);
        form->addRow(label, edit);
        boxes.insert(field, edit);
    }
    boxes.value(QStringLiteral("CODE"))->setToolTip(QStringLiteral("系统设置卡号只允许刷卡，不允许手动录入！"));
    btnSeeDetail = DialogButton(this, QStringLiteral("btnSeeDetail"), QStringLiteral("查看会员详细信息"));
    btnHangUp = DialogButton(this, QStringLiteral("btnHangUp"), QStringLiteral("挂断呼出"));
    btnAccept = DialogButton(this, QStringLiteral("btnAccept"), QStringLiteral("接听"));
    btnHangUp->setVisible(CallFlagOn(CallFlag::CallOut));
    btnAccept->setVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlClient);
    layout->addLayout(ButtonRow({btnSeeDetail, btnHangUp, btnAccept}));
    connect(btnSeeDetail, &QPushButton::clicked, this, &TfrmF_CallHint::btnSeeDetailClick);
    connect(btnHangUp, &QPushButton::clicked, this, &TfrmF_CallHint::btnHangUpClick);
    ApplyFormLook(this);
    PlaceAtBottomRight(this, QSize(360, 300));
    // Loading comes last so that every box in boxes exists when its field is copied.
    LoadMember();
}

void TfrmF_CallHint::LoadMember()
{
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    // A failed query or a number matching no member leaves every box empty, with no message.
    if (!data.DBSQL(CallerMemberQuery(ParamSelf.GetString(QStringLiteral("CallNumber"))), error)
        || data.GetDS()->IsEmpty())
        return;
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        // Only boxes whose field the result carries are filled; the rest keep their empty text.
        if (data.GetDS()->FindField(it.key()) >= 0)
            it.value()->setText(data.GetDS()->FieldByName(it.key()).AsString());
    }
}

void TfrmF_CallHint::PhoneMessage(int msg, int, int)
{
    if (msg == WM_SETCALLWINDOW)
        btnAccept->setEnabled(false);
}

void TfrmF_CallHint::btnSeeDetailClick()
{
    // With WA_DeleteOnClose, close only schedules deletion, so ParamSelf can still be read on the
    // next line.
    close();
    SetCallNumber(ParamSelf.GetString(QStringLiteral("CallNumber")));
    ShowMDIForm(QStringLiteral("TfrmF_ComingCall"), false);
}

void TfrmF_CallHint::btnHangUpClick()
{
    btnSeeDetail->setEnabled(false);
    btnHangUp->setEnabled(false);
    // Both hang-up commands go to the phone box, in this order, before the toast closes.
    PhoneBox().SendCmd(PhoneCommand::HangUp);
    PhoneBox().SendCmd(PhoneCommand::HangUp2);
    close();
}
