/*
 * Builds the card return form on TfrmCardOperation: the member panel, a read-only grid of the
 * member's count balances, and boxes for the refund, the deposit and a remark. TakePresets fills
 * the boxes from the loaded member, InputAccepted checks them, and Statement turns them into the
 * return statement.
 */
#include "members/forms/F_T_L_BACK.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "database/kit/Texts.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumericEdit.h"
#include "screens/DictGrid.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_T_L_BACK);

TfrmF_T_L_BACK::TfrmF_T_L_BACK(QWidget *parent) : TfrmCardOperation(QStringLiteral("TfrmF_T_L_BACK"), parent)
{
    MemberPanel();
    auto *counts = new QGroupBox(QStringLiteral("计次项目余额"), this);
    counts->setObjectName(QStringLiteral("grpJC"));
    grdData = Named<GridView>(QStringLiteral("grdData"), counts);
    grdData->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (new QVBoxLayout(counts))->addWidget(grdData);
    counts->setMinimumHeight(140);
    Body()->addWidget(counts);
    pDataJC = CreateDictGrid(this, QStringLiteral("T_L_LAST_JC"), grdData);

    QFormLayout *rows = Group(QStringLiteral("grpBack"), QStringLiteral("退卡设置"));
    edtBACK = Named<MoneyEdit>(QStringLiteral("edtBACK"), this);
    auto *refund = new QHBoxLayout;
    refund->addWidget(edtBACK);
    refund->addWidget(new QLabel(QStringLiteral("元"), this));
    auto *note = new QLabel(QStringLiteral("（默认为储值金额，如果充值时有优惠，请谨慎填写此项，默认现金退款）"), this);
    note->setWordWrap(true);
    chkYAJIN = new QCheckBox(QStringLiteral("退押金"), this);
    chkYAJIN->setObjectName(QStringLiteral("chkYAJIN"));
    edtYAJIN = Named<WholeNumberEdit>(QStringLiteral("edtYAJIN"), this);
    edtYAJIN->SetUnit(WholeUnit::Yuan);
    edtYAJIN->SetRange(0, WholeNumberEdit::kMostYuan);
    auto *deposit = new QHBoxLayout;
    deposit->addWidget(edtYAJIN);
    deposit->addWidget(new QLabel(QStringLiteral("元"), this));
    rows->addRow(QStringLiteral("退还余额："), refund);
    rows->addRow(note);
    rows->addRow(chkYAJIN, deposit);
    edtREMARK = RemarkRow(rows, QStringLiteral("备    注："));
    connect(chkYAJIN, &QCheckBox::toggled, this, &TfrmF_T_L_BACK::FollowTick);
    Start();
}

// Proposes the full stored AMT as the refund. The deposit is kept both as stored and in whole
// yuan: integer division turns a stored 50.30 into a deposit_ of 50, dropping the fen. FollowTick
// is called directly because setChecked emits no toggled signal when the state does not change.
void TfrmF_T_L_BACK::TakePresets()
{
    pDataJC->DBSQL(CountBalancesOfMemberSql(MemberText(QStringLiteral("ID"))), LastErrMsg);
    edtBACK->SetValue(pClient->GetDS()->FieldByName(QStringLiteral("AMT")).AsCurrency());
    heldDeposit_ = pClient->GetDS()->FieldByName(QStringLiteral("YAJIN")).AsCurrency();
    deposit_ = heldDeposit_.Units() / Currency::UnitsPerWhole;
    chkYAJIN->setChecked(AccOpt.GetInteger(QStringLiteral("BACKYAJIN")) == 1);
    FollowTick();
}

void TfrmF_T_L_BACK::FollowTick()
{
    // A toggle overwrites any manual edit, offering the whole-yuan deposit when ticked and zero
    // when not.
    edtYAJIN->SetValue(chkYAJIN->isChecked() ? deposit_ : 0);
}

// What is paid back stays within what the card holds.
bool TfrmF_T_L_BACK::InputAccepted()
{
    // The refund must lie between zero and the card's AMT, and the deposit between zero and
    // deposit_. The first box that fails is refused.
    const Currency refund = edtBACK->Value();
    if (refund < Currency() || refund > pClient->GetDS()->FieldByName(QStringLiteral("AMT")).AsCurrency()) {
        Refuse(CardOperationText::RefundOutOfRange, edtBACK);
        return false;
    }
    if (edtYAJIN->Value() < 0 || edtYAJIN->Value() > deposit_) {
        Refuse(CardOperationText::DepositOutOfRange, edtYAJIN);
        return false;
    }
    return true;
}

// Whole yuan; a card's whole deposit stored with fen before deposits were
// whole goes back with its fen, which the box cannot show.
Currency TfrmF_T_L_BACK::DepositPaidBack() const
{
    // Example: with 50.30 held and deposit_ 50, a ticked box showing 50 pays back 50.30, while 40
    // pays back exactly 40.00.
    if (chkYAJIN->isChecked() && edtYAJIN->Value() == deposit_)
        return heldDeposit_;
    return Currency::FromUnits(edtYAJIN->Value() * Currency::UnitsPerWhole);
}

QString TfrmF_T_L_BACK::Statement(const QString &newId)
{
    return ReturnCardSql(Head(newId), edtBACK->Value(), DepositPaidBack(), edtREMARK->text());
}
