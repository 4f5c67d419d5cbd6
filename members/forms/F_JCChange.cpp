/*
 * Adjusts a member's remaining count for one counted goods item as a card operation. The
 * constructor builds the member panel, a goods combo and the three times fields from
 * AdjustmentRows, then calls Start and LoadCbx. Changing the goods or reading a card runs
 * SetTimes, which loads the member's balance for the chosen goods and presets the times fields
 * from it. InputAccepted requires a goods key, MemberRefusal adds the card-number check, and
 * Statement turns the goods, the three times values and the remark into SQL.
 */
#include "members/forms/F_JCChange.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/NumericEdit.h"

#include <QFormLayout>

TESSVIK_REGISTER_FORM(TfrmF_JCChange);

namespace {

// Whether the count goods' column dictionary knows the shop visibility.
bool CountGoodsHaveShops()
{
    // A missing dictionary, an inactive dataset or a missing COL column all give false. The match
    // with SHOPPRI ignores case.
    DBPkg *columns = GetColumnDict(QStringLiteral("T_L_GOODS_JC"));
    DataSet *rows = columns ? columns->GetDS() : nullptr;
    const int column = rows && rows->Active() ? rows->FindField(QStringLiteral("COL")) : -1;
    for (int row = 0; column >= 0 && row < rows->RecordCount(); ++row)
        if (rows->ValueAt(row, column).toString().compare(QStringLiteral("SHOPPRI"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}   // namespace

TfrmF_JCChange::TfrmF_JCChange(QWidget *parent) : TfrmCardOperation(QStringLiteral("TfrmF_JCChange"), parent)
{
    MemberPanel();
    QFormLayout *rows = Group(QStringLiteral("grpChange"), QStringLiteral("调整设置"));
    cbxGoods = Named<KeyedComboBox>(QStringLiteral("cbxGoods"), this);
    rows->addRow(QStringLiteral("计次商品："), cbxGoods);
    edtREMARK = AdjustmentRows(rows, QStringLiteral("TIMES"), QStringLiteral("次数"), QStringLiteral("次数"),
                               edtNOWTIMES, edtCHANGETIMES, edtLASTTIMES);
    // Connected before LoadCbx, so filling the combo there can also run SetTimes.
    connect(cbxGoods, &QComboBox::currentIndexChanged, this, &TfrmF_JCChange::SetTimes);
    Start();
    LoadCbx();
}

void TfrmF_JCChange::LoadCbx()
{
    // Admins see all goods. Other operators are limited by ShopPri only when the dictionary lists
    // SHOPPRI.
    const bool restrict = !IsAdminUser() && CountGoodsHaveShops();
    cbxGoods->clear();
    // On failure the combo stays empty, the times fields are not preset, and the error is left in
    // LastErrMsg.
    if (!WorkDB->DBSQL(CountGoodsSql(restrict, AppInfo.GetString(QStringLiteral("ShopPri"))), LastErrMsg))
        return;
    DataSet *goods = WorkDB->GetDS();
    // All rows are collected before any item is added. Adding the first item selects it and runs
    // SetTimes, whose balance query replaces WorkDB's dataset while it would still be iterated.
    QList<std::pair<QString, QString>> items;
    for (goods->First(); !goods->Eof(); goods->Next())
        items.append({CountGoodsText(goods->FieldByName(QStringLiteral("CODE")).AsString(),
                                     goods->FieldByName(QStringLiteral("NAME")).AsString()),
                      goods->FieldByName(QStringLiteral("ID")).AsString()});
    for (const auto &[text, key] : items)
        cbxGoods->AddKeyed(text, key);
    cbxGoods->setCurrentIndex(items.isEmpty() ? -1 : 0);
    SetTimes();
}

int TfrmF_JCChange::LoadJCTimes(const QString &clientId, const QString &goodsId)
{
    QString error;
    // An empty member or goods id, a failed query or an empty result all give 0. Otherwise the
    // result is the first column of the first row.
    if (clientId.isEmpty() || goodsId.isEmpty() || !WorkDB->DBSQL(CountBalanceSql(clientId, goodsId), error)
        || WorkDB->GetDS()->IsEmpty())
        return 0;
    return WorkDB->GetDS()->FieldAt(0).AsInteger();
}

void TfrmF_JCChange::SetTimes()
{
    const qlonglong times = LoadJCTimes(MemberText(QStringLiteral("ID")), cbxGoods->SelectedKey());
    PresetAdjustment(edtNOWTIMES, edtCHANGETIMES, edtLASTTIMES, times);
}

void TfrmF_JCChange::ReadCardClick()
{
    // After a new member is identified, the balance is reloaded for that member and the current
    // goods.
    IdentifyMember();
    SetTimes();
}

bool TfrmF_JCChange::InputAccepted()
{
    if (!cbxGoods->SelectedKey().isEmpty())
        return true;
    Refuse(QStringLiteral("请选择计次商品！"), cbxGoods);
    return false;
}

QString TfrmF_JCChange::MemberRefusal()
{
    const QString refusal = TfrmCardOperation::MemberRefusal();
    // A refusal from the base class wins; the card-number check applies only when the base has
    // none.
    return refusal.isEmpty() ? CardNumberRefusal() : refusal;
}

QString TfrmF_JCChange::Statement(const QString &newId)
{
    return ChangeJCSql(Head(newId), cbxGoods->SelectedKey(), edtNOWTIMES->Value(), edtLASTTIMES->Value(),
                       edtCHANGETIMES->Value(), edtREMARK->text());
}
