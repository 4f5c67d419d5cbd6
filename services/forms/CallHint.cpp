#include "services/forms/CallHint.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_CallHint);

namespace {

struct Box {
    const char *field;
    const char *caption;
};
constexpr Box kBoxes[] = {{"NAME", "姓名："}, {"CODE", "卡号："}, {"T_L_SHOP_NAME", "门店："},
                          {"T_L_CLIENTTYPE_NAME", "类别："}, {"T_L_CLIENTLEVEL_NAME", "级别："},
                          {"SEX", "性别："}, {"REMARK", "备注："}};

}

TfrmF_CallHint::TfrmF_CallHint(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_CallHint"), parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    const bool callIn = Param.GetBool(QStringLiteral("bCallIn"));
    const QString number = Param.GetString(QStringLiteral("CallNumber"));
    ParamSelf.Insert(QStringLiteral("CallNumber"), number);
    setWindowTitle((callIn ? QStringLiteral("来电") : QStringLiteral("去电")) + QStringLiteral("【号码：") + number
                   + QStringLiteral("，时间：") + DateTimeToStr(QDateTime::currentDateTime()) + QStringLiteral("】"));
    auto *pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto *form = new QFormLayout(pnlClient);
    for (const Box &box : kBoxes) {
        auto *edit = new QLineEdit(pnlClient);
        const QString field = QLatin1String(box.field);
        edit->setObjectName(field == QStringLiteral("REMARK") ? QStringLiteral("mmoREMARK") : QStringLiteral("edt") + field);
        edit->setReadOnly(true);
        form->addRow(QString::fromUtf8(box.caption), edit);
        boxes.insert(field, edit);
    }
    boxes.value(QStringLiteral("CODE"))->setToolTip(QStringLiteral("系统设置卡号只允许刷卡，不允许手动录入！"));
    btnSeeDetail = DialogButton(this, QStringLiteral("btnSeeDetail"), QStringLiteral("查看会员详细信息"));
    btnHangUp = DialogButton(this, QStringLiteral("btnHangUp"), QStringLiteral("挂断呼出"));
    btnAccept = DialogButton(this, QStringLiteral("btnAccept"), QStringLiteral("接听"));
    btnHangUp->setVisible(Param.GetBool(QStringLiteral("bCallOut")));
    btnAccept->setVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlClient);
    layout->addLayout(ButtonRow({btnSeeDetail, btnHangUp, btnAccept}));
    connect(btnSeeDetail, &QPushButton::clicked, this, &TfrmF_CallHint::btnSeeDetailClick);
    connect(btnHangUp, &QPushButton::clicked, this, &TfrmF_CallHint::btnHangUpClick);
    ApplyFormLook(this);
    PlaceAtBottomRight(this, QSize(360, 300));
    LoadMember();
}

void TfrmF_CallHint::LoadMember()
{
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    if (!data.DBSQL(CallerMemberQuery(ParamSelf.GetString(QStringLiteral("CallNumber"))), error) || data.GetDS()->IsEmpty())
        return;
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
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
    close();
    Param.Insert(QStringLiteral("CallNumber"), ParamSelf.GetString(QStringLiteral("CallNumber")));
    ShowMDIForm(QStringLiteral("TfrmF_ComingCall"), false);
}

void TfrmF_CallHint::btnHangUpClick()
{
    btnSeeDetail->setEnabled(false);
    btnHangUp->setEnabled(false);
    PhoneBox().SendCmd(PhoneCommand::HangUp);
    PhoneBox().SendCmd(PhoneCommand::HangUp2);
    close();
}
