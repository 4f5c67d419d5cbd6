/*
 * Package top-up for a member. The operator picks one count package, and its price fills the
 * amount due, which may be edited but not below zero; an end date and a remark go with it. The
 * member frame reads the card. OK passes a refusal, the amount due and an SQL builder to
 * CountTopUpRoad, which runs checkout and saving and also rules on closing. The package list is
 * filled on first show with signals blocked, and the price is then read once for the final
 * selection.
 */
#include "cashier/forms/F_ChargeJC_TC.h"

#include "cashier/CountOperations.h"
#include "cashier/forms/CountMemberFrame.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/NumericEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_ChargeJC_TC);

TfrmF_ChargeJC_TC::TfrmF_ChargeJC_TC(QWidget *parent) : TCountMemberForm(QStringLiteral("frmF_ChargeJC_TC"), parent)
{
    setObjectName(QStringLiteral("frmF_ChargeJC_TC"));
    setWindowTitle(QStringLiteral("计次套餐充值"));
    // Created before MakeControls, which lays it out beside the group.
    frame = new CountMemberFrame(this,
                                 {QStringLiteral("JCCHARGE"), QStringLiteral("ChargeJCClientBatchID"), true, false});
    MakeControls();
    // Built after MakeControls, which sets the btnOK this dereferences.
    road = std::make_unique<CountTopUpRoad>(*this, *frame, *btnOK,
                                            CountTopUpRoad::Texts{QStringLiteral("恭喜，计次套餐充值成功！"),
                                                                  QStringLiteral("计次套餐失败，请联系管理员！"),
                                                                  QStringLiteral("JCCZ")});
    ApplyFormLook(this);
    SetDialogBorder(this);
}

TfrmF_ChargeJC_TC::~TfrmF_ChargeJC_TC() = default;

void TfrmF_ChargeJC_TC::MakeControls()
{
    // btnOKClick finds this group again by the object name grpCharge.
    auto *group = Named<QGroupBox>(this, QStringLiteral("grpCharge"));
    group->setTitle(QStringLiteral("套餐充值信息"));
    cbxGoods = Named<QComboBox>(group, QStringLiteral("cbxGoods"));
    edtYingFu = Named<MoneyEdit>(group, QStringLiteral("edtYingFu"));
    // The box refuses typed amounts below zero.
    RefuseNegativeAmounts(edtYingFu);
    endDate = MakeEndDateBoxes(group, QDate::currentDate());
    edtRemark = Named<QLineEdit>(group, QStringLiteral("edtRemark"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption(group, QStringLiteral("商品：")), 0, 0);
    grid->addWidget(cbxGoods, 0, 1, 1, 3);
    grid->addWidget(Caption(group, QStringLiteral("应付金额：")), 1, 0);
    grid->addWidget(edtYingFu, 1, 1);
    grid->addWidget(Caption(group, QStringLiteral("到期日期：")), 2, 0);
    grid->addWidget(endDate.unit, 2, 1);
    grid->addWidget(endDate.number, 2, 2);
    grid->addWidget(endDate.date, 2, 3);
    grid->addWidget(Caption(group, QStringLiteral("备    注：")), 3, 0);
    grid->addWidget(edtRemark, 3, 1, 1, 3);
    // Returns the OK button that the two connections below use.
    btnOK = LayOutCountForm(this, frame, group);
    connect(cbxGoods, &QComboBox::currentIndexChanged, this, &TfrmF_ChargeJC_TC::cbxGoodsChange);
    connect(edtRemark, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ChargeJC_TC::btnOKClick);
}

void TfrmF_ChargeJC_TC::FirstShown()
{
    {
        // Scoped so the block ends before the explicit cbxGoodsChange call, which then runs once.
        const QSignalBlocker quiet(cbxGoods);
        FillCountList(cbxGoods, QStringLiteral("select * from T_L_GOODS_JC_TC "), true);
    }
    cbxGoodsChange();
}

// The package's price, or 0 when it cannot be read.
void TfrmF_ChargeJC_TC::cbxGoodsChange()
{
    // Zeroed first, so a failed lookup or a package not found exactly once never leaves the
    // previous package's price.
    edtYingFu->SetValue(Currency());
    const QString package = ChosenKey(cbxGoods);
    DBPkg row;
    row.SetConn(MainConn);
    QString error;
    if (!package.isEmpty()
        && row.DBSQL(QStringLiteral("select * from T_L_GOODS_JC_TC where ID=") + QuotedStr(package), error)
        && row.GetDS()->RecordCount() == 1)
        edtYingFu->SetValue(row.GetDS()->FieldByName(QStringLiteral("PRICE")).AsCurrency());
}

void TfrmF_ChargeJC_TC::btnOKClick()
{
    road->Ok(
        ChargeJcPackageRefusal(
            {frame->HasMember(), !ChosenKey(cbxGoods).isEmpty(), false, 0, 0, edtYingFu->Value() < Currency()}),
        edtYingFu->Value(), [this](const QString &id) { return CallSql(id); },
        findChild<QWidget *>(QStringLiteral("grpCharge")));
}

QString TfrmF_ChargeJC_TC::CallSql(const QString &id) const
{
    // Called with the bill id from the road; the procedure's parameters are probed and passed
    // along with the values.
    return ChargeJcPackageSql({id, frame->MemberId(), AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")),
                               AppInfo.GetString(QStringLiteral("UserID")), ChosenKey(cbxGoods), edtYingFu->Value(),
                               edtRemark->text(), CheckoutValues::FromParam(Param), frame->Salesman(),
                               endDate.EndDate()},
                              ProbeCountParameters(QStringLiteral("PRO_SAVECHARGEJC_TC")));
}

bool TfrmF_ChargeJC_TC::MayClose() const
{
    // Closing is left to the road.
    return road->MayClose();
}
