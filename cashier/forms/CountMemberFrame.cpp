/*
 * Builds the member group box and keeps the member's row in a DBPkg of its own on the main
 * connection. IdentifyFirst and the card button both end in Load, which queries the row and then
 * presets the salesman; HasMember and Value read only that loaded row. The salesman ID lives in
 * salesman_, set by PresetSalesman or the lookup, while the label shows only a name picked in the
 * lookup. The card business is set from the setup's ModalType before each card dialog.
 */
#include "cashier/forms/CountMemberFrame.h"

#include "cashier/forms/MemberPanel.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/MemberRow.h"
#include "core/data/Utils.h"
#include "core/shell/CardInputHandover.h"
#include "core/shell/Forms.h"
#include "platform/ui/DialogButtons.h"
#include "screens/LookupHandover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

CountMemberFrame::CountMemberFrame(QWidget *form, Setup setup)
    : QGroupBox(QStringLiteral("会员信息"), form), setup_(std::move(setup)), pClient(std::make_unique<DBPkg>())
{
    setObjectName(QStringLiteral("grpClient"));
    pClient->SetConn(MainConn);
    SetCardBusiness(setup_.modalType);
    btnReadCard = DialogButton(this, QStringLiteral("btnReadCard"), QStringLiteral("读卡[&C]"));
    btnYEWUYUAN = DialogButton(this, QStringLiteral("btnYEWUYUAN"), QStringLiteral("选择业务员[F8]"));
    btnYEWUYUAN->setVisible(setup_.salesmanShown);
    lblYEWUYUAN = new QLabel(this);
    lblYEWUYUAN->setObjectName(QStringLiteral("lblYEWUYUAN"));
    MakeMemberBoxes();
    // The shortcut is attached to the form, not to this box, so F8 works wherever the focus is on
    // the form; it is checked against salesmanShown because the button may be hidden.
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

// A non-blank hand-off value wins, and whitespace counts as blank; the card dialog opens only when
// it is blank, and a cancelled dialog leaves the form without a member.
void CountMemberFrame::IdentifyFirst()
{
    const QString handedOver = Param.GetString(setup_.handOffKey).trimmed();
    if (!handedOver.isEmpty())
        Load(handedOver);
    else if (const std::optional<QString> member = AskForCard())
        Load(*member);
}

std::optional<QString> CountMemberFrame::AskForCard()
{
    // Set again before every dialog, not only in the constructor, so each dialog sees this form's
    // business.
    SetCardBusiness(setup_.modalType);
    return AskForMemberCard();
}

// A failed query leaves the form without a member.
void CountMemberFrame::Load(const QString &id)
{
    // The error text is dropped; after a failed query PresetSalesman finds no member and leaves
    // the salesman as it was.
    QString error;
    LoadMemberRow(*pClient, id, error);
    PresetSalesman();
}

void CountMemberFrame::PresetSalesman()
{
    // Only with TICHENG at 1 does the member's own salesman column become the current salesman;
    // the label is cleared because only the ID is known here, not the name.
    if (AccOpt.GetInteger(QStringLiteral("TICHENG")) != 1 || !HasMember())
        return;
    salesman_ = Value(QStringLiteral("T_L_YEWUYUAN_ID"));
    lblYEWUYUAN->clear();
}

bool CountMemberFrame::HasMember() const
{
    return HasMemberRow(*pClient);
}

QString CountMemberFrame::Value(const QString &column) const
{
    return MemberColumn(*pClient, column);
}

void CountMemberFrame::ReleaseHandOff() const
{
    // Writes an empty string rather than removing the key, so IdentifyFirst's trimmed value comes
    // out empty next time.
    Param.Insert(setup_.handOffKey, QString());
}

void CountMemberFrame::btnReadCardClick()
{
    // A cancelled card dialog keeps the current member and emits nothing; MemberRead is emitted
    // after every accepted dialog, whether or not Load found the row.
    const std::optional<QString> member = AskForCard();
    if (!member)
        return;
    Load(*member);
    emit MemberRead();
}

// The salesmen lookup opens just below the button.
void CountMemberFrame::btnYEWUYUANClick()
{
    // The button's bottom-left corner in screen coordinates: for a button 25 pixels high the
    // lookup is anchored 25 pixels below its top-left. With lookupStartsAtCurrent the lookup
    // starts at salesman_, otherwise blank.
    const QPoint corner = btnYEWUYUAN->mapToGlobal(QPoint(0, btnYEWUYUAN->height()));
    const std::optional<LookupPick> pick = OpenLookup(
        QStringLiteral("TfrmBEFindList_Muti"),
        {QStringLiteral("T_L_YEWUYUAN"), corner, setup_.lookupStartsAtCurrent ? salesman_ : QString()});
    if (!pick)
        return;
    // A cleared pick removes both the salesman ID and its label; a real pick stores the ID and
    // shows the name.
    if (pick->cleared) {
        salesman_.clear();
        lblYEWUYUAN->clear();
        return;
    }
    salesman_ = pick->id;
    lblYEWUYUAN->setText(QStringLiteral("业务员：") + pick->name);
}
