#include "cashier/forms/CountMemberFrame.h"

#include "cashier/forms/MemberPanel.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "core/shell/Forms.h"
#include "platform/ui/DialogButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

bool Accepted()
{
    return Param.GetInteger(QStringLiteral("ModalResult")) == 1;
}

}   // namespace

CountMemberFrame::CountMemberFrame(QWidget *form, Setup setup)
    : QGroupBox(QStringLiteral("会员信息"), form), setup_(std::move(setup)), pClient(std::make_unique<DBPkg>())
{
    setObjectName(QStringLiteral("grpClient"));
    pClient->SetConn(MainConn);
    Param.Insert(QStringLiteral("ModalType"), setup_.modalType);
    btnReadCard = DialogButton(this, QStringLiteral("btnReadCard"), QStringLiteral("读卡[&C]"));
    btnYEWUYUAN = DialogButton(this, QStringLiteral("btnYEWUYUAN"), QStringLiteral("选择业务员[F8]"));
    btnYEWUYUAN->setVisible(setup_.salesmanShown);
    lblYEWUYUAN = new QLabel(this);
    lblYEWUYUAN->setObjectName(QStringLiteral("lblYEWUYUAN"));
    MakeMemberBoxes();
    auto *f8 = new QShortcut(QKeySequence(Qt::Key_F8), form);
    connect(f8, &QShortcut::activated, this, [this] {
        if (setup_.salesmanShown)
            btnYEWUYUAN->click();
    });
    connect(btnReadCard, &QPushButton::clicked, this, &CountMemberFrame::btnReadCardClick);
    connect(btnYEWUYUAN, &QPushButton::clicked, this, &CountMemberFrame::btnYEWUYUANClick);
}

CountMemberFrame::~CountMemberFrame() = default;

// The boxes are placed by the layout's cells inside their own panel.
void CountMemberFrame::MakeMemberBoxes()
{
    auto *boxes = new QWidget(this);
    boxes->setObjectName(QStringLiteral("pnlClient"));
    PlaceMemberBoxes(boxes, boxes, pClient.get(), QSize(10, 6));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblYEWUYUAN, 1);
    buttons->addWidget(btnYEWUYUAN);
    buttons->addWidget(btnReadCard);
    auto *frame = new QVBoxLayout(this);
    frame->addWidget(boxes);
    frame->addLayout(buttons);
}

void CountMemberFrame::IdentifyFirst()
{
    const QString handedOver = Param.GetString(setup_.handOffKey).trimmed();
    if (!handedOver.isEmpty())
        Load(handedOver);
    else if (AskForCard())
        Load(Param.GetString(QStringLiteral("T_L_CLIENT_ID")));
}

bool CountMemberFrame::AskForCard()
{
    Param.Insert(QStringLiteral("ModalType"), setup_.modalType);
    ShowFormModal(QStringLiteral("TfrmF_CardInput"));
    return Accepted();
}

// A failed query leaves the form without a member.
void CountMemberFrame::Load(const QString &id)
{
    QString error;
    if (!pClient->DBSQL(QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + QuotedStr(id), error))
        pClient->GetDS()->Close();
    PresetSalesman();
}

void CountMemberFrame::PresetSalesman()
{
    if (AccOpt.GetInteger(QStringLiteral("TICHENG")) != 1 || !HasMember())
        return;
    salesman_ = Value(QStringLiteral("T_L_YEWUYUAN_ID"));
    lblYEWUYUAN->clear();
}

bool CountMemberFrame::HasMember() const
{
    DataSet *rows = pClient->GetDS();
    return rows->Active() && !rows->IsEmpty();
}

QString CountMemberFrame::Value(const QString &column) const
{
    if (!HasMember())
        return {};
    DataSet *rows = pClient->GetDS();
    const int field = rows->FindField(column);
    return field < 0 ? QString() : rows->FieldAt(field).AsString();
}

void CountMemberFrame::ReleaseHandOff() const
{
    Param.Insert(setup_.handOffKey, QString());
}

void CountMemberFrame::btnReadCardClick()
{
    if (!AskForCard())
        return;
    Load(Param.GetString(QStringLiteral("T_L_CLIENT_ID")));
    emit MemberRead();
}

// The salesmen lookup opens just below the button.
void CountMemberFrame::btnYEWUYUANClick()
{
    const QPoint corner = btnYEWUYUAN->mapToGlobal(QPoint(0, btnYEWUYUAN->height()));
    Param.Insert(QStringLiteral("SelModName"), QStringLiteral("T_L_YEWUYUAN"));
    Param.Insert(QStringLiteral("SelFormTop"), corner.y());
    Param.Insert(QStringLiteral("SelFormLeft"), corner.x());
    Param.Insert(QStringLiteral("SelID"), setup_.lookupStartsAtCurrent ? salesman_ : QString());
    ShowFormModal(QStringLiteral("TfrmBEFindList_Muti"));
    if (!Accepted())
        return;
    if (Param.GetBool(QStringLiteral("bClear"))) {
        salesman_.clear();
        lblYEWUYUAN->clear();
        return;
    }
    salesman_ = Param.GetString(QStringLiteral("SelID"));
    lblYEWUYUAN->setText(QStringLiteral("业务员：") + Param.GetString(QStringLiteral("SelName")));
}
