/*
 * Holds the checkout window's tender state: each tender's chosen flag and amount, measured against
 * an amount due that the constructor rounds once. Options come from AccOpt and the request from
 * Param. Choose and Drop keep the switch group and the two scan payments consistent, and
 * GetLastCost proposes what is still owed. CheckPayment and CheckScan refuse in a fixed order.
 * WriteResult puts the fen-rounded tenders back into Param under the keys
 * CheckoutValues::FromParam reads, and WithCheckoutValues passes those values on to a procedure
 * call.
 */
#include "cashier/CheckoutModel.h"

#include "cashier/CheckoutHandover.h"
#include "cashier/ExactMoney.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "database/kit/CallText.h"
#include "platform/base/Pkg.h"
#include "platform/base/SqlLiteral.h"

namespace {

constexpr qint64 kFen = Currency::UnitsPerFen;

// Two-decimal rounding, halves to even.
Currency Fen(Currency value)
{
    return Currency::FromFen(value.ToFen());
}

// Cash, card, bank, other and the scan tenders: choosing one when nothing is
// left moves the whole amount to it.
bool IsSwitchGroup(Tender tender)
{
    return tender != Tender::Coupon && tender != Tender::Points;
}

bool IsOne(const QString &key)
{
    // Only the exact text "1" counts after trimming, so " 1 " is on while "true" or "2" are off.
    return AccOpt.GetString(key).trimmed() == QLatin1String("1");
}

}   // namespace

CheckoutOptions CheckoutOptions::FromAccOpt()
{
    CheckoutOptions o;
    o.changeAmt = IsOne(QStringLiteral("CHANGEAMT"));
    o.costDecimal = AccOpt.GetString(QStringLiteral("COSTDECIMAL")).trimmed();
    o.canJfdx = IsOne(QStringLiteral("CANJFDX"));
    // toInt gives 0 for empty or non-numeric text, which PointsLabel shows as no conversion rate.
    o.jfdxNum = AccOpt.GetString(QStringLiteral("JFDXNUM")).trimmed().toInt();
    o.canTouZhi = IsOne(QStringLiteral("CanTouZhi"));
    o.chargeFuzhi = IsOne(QStringLiteral("CHARGEFUZHI"));
    o.fastCostPass = IsOne(QStringLiteral("FastCostPass"));
    o.goodsCostPass = IsOne(QStringLiteral("GoodsCostPass"));
    o.jfdhPass = IsOne(QStringLiteral("JFDHPass"));
    // An account counts as a merchant when its key is set at all. WeChat Pay needs only one of its
    // two keys.
    const auto set = [](const char *key) { return !AccOpt.GetString(QLatin1String(key)).trimmed().isEmpty(); };
    o.alipayMerchant = set("APAppID");
    o.wxMerchant = set("WXSHOPID") || set("WXSubShop");
    return o;
}

Currency PkgCurrency(const Pkg &pkg, const QString &key)
{
    const QVariant value = pkg.GetValue(key);
    // The value may have been stored as a Currency, a double or text. Each form is converted, and
    // unparsable text gives zero.
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    if (value.typeId() == QMetaType::Double)
        return Currency::FromDouble(value.toDouble());
    Currency amount;
    return Currency::Parse(value.toString().trimmed(), amount) ? amount : Currency();
}

CheckoutValues CheckoutValues::FromParam(const Pkg &param)
{
    const auto money = [&param](const char *key) { return PkgCurrency(param, QLatin1String(key)); };
    const auto text = [&param](const char *key) { return param.GetString(QLatin1String(key)); };
    // The braced list is positional, so each key must stay in the slot of the field it fills.
    return {money("ACTUALAMT"),  money("CARDCOST"),
            money("JFCOST"),     money("CASHCOST"),
            money("BANKCOST"),   text("BANKNO"),
            money("OTHERCOST"),  text("OTHERREMARK"),
            money("ZHAOLING"),   text("TRADENO"),
            money("ALIPAYCOST"), money("WXPAYCOST"),
            money("PAVLENCOST"), param.GetInteger(QStringLiteral("COSTJF")),
            text("COUPONCODE"),  money("COUPONCOST")};
}

Procedure::CallText &WithCheckoutValues(Procedure::CallText &call, const CheckoutValues &values)
{
    // Each call adds one named parameter and returns the same call, so the result can be chained
    // further.
    return call.Money("@ACTUALAMT", values.actual)
        .Money("@CARDCOST", values.card)
        .Money("@JFCOST", values.pointsMoney)
        .Whole("@COSTJF", values.pointsSpent)
        .Money("@CASHCOST", values.cash)
        .Money("@BANKCOST", values.bank)
        .Text("@BANKNO", values.bankNo)
        .Money("@OTHERCOST", values.other)
        .Text("@OTHERREMARK", values.otherRemark)
        .Money("@ZHAOLING", values.change)
        .Text("@TRADENO", values.tradeNo)
        .Money("@ALIPAYCOST", values.alipay)
        .Money("@WXPAYCOST", values.wxpay)
        .Text("@COUPONCODE", values.couponCode)
        .Money("@COUPONCOST", values.coupon)
        .Money("@PAVLENCOST", values.pavlen);
}

CheckoutInput CheckoutInput::FromParam()
{
    const CheckoutRequest request = CheckoutRequest::FromParam(Param);
    // CallType is trimmed and upper-cased once here, so the exact comparisons with "CZCZ", "JCCZ",
    // "KSXF" and "SPXF" hold whatever case the caller used. The points are narrowed to int.
    return {request.callType.trimmed().toUpper(),
            request.costAmt,
            request.clientId,
            request.clientName,
            int(request.jf),
            request.amt};
}

CheckoutModel::CheckoutModel(const CheckoutInput &input, const CheckoutOptions &options)
    : input_(input), options_(options), due_(RoundDue(input.callType, options.costDecimal, input.costAmt))
{
    const bool topUp = input_.callType == QLatin1String("CZCZ");
    if (!IsMember() || topUp) {
        At(Tender::Card).pictureEnabled = false;
        At(Tender::Points).pictureEnabled = false;
    }
    if (!PointsOffered())
        At(Tender::Points).pictureEnabled = false;
    if (topUp)
        At(Tender::Coupon).pictureEnabled = false;
    // A member with a nonzero balance starts on the card, except on a top-up or JCCZ. Everyone
    // else starts on cash.
    const bool cardFirst = IsMember() && !topUp && input_.callType != QLatin1String("JCCZ") && input_.amt != Currency();
    defaultTender_ = cardFirst ? Tender::Card : Tender::Cash;
    // The default tender is chosen through the normal path, so it is proposed the whole due.
    SetChkEnable(*defaultTender_, true);
}

QString CheckoutModel::ClientLabel() const
{
    return (IsMember() ? QStringLiteral("会员为：") : QStringLiteral("客户为：")) + input_.clientName;
}

QString CheckoutModel::BalanceLabel() const
{
    return QStringLiteral("当前会员余额：") + input_.amt.ToText();
}

bool CheckoutModel::BalanceLabelVisible() const
{
    return IsMember() && input_.callType != QLatin1String("CZCZ");
}

// What the member's points can pay, down to the fen so that it passes its own check.
Currency CheckoutModel::PointsWorth() const
{
    // Example: 250 points at a rate of 100 give 250 × 100 / 100 = 250 fen, that is 2.50. Any
    // remainder is floored.
    return Currency::FromFen(FloorDiv(qint64(input_.jf) * 100, options_.jfdxNum));
}

QString CheckoutModel::PointsLabel() const
{
    if (!options_.canJfdx)
        return QStringLiteral("会员积分：%1，抵现功能未开").arg(input_.jf);
    // A rate of 0 shows no label at all.
    if (options_.jfdxNum == 0)
        return {};
    return QStringLiteral("（会员积分：%1，可抵%2元）").arg(input_.jf).arg(PointsWorth().ToText());
}

std::optional<Currency> CheckoutModel::CardMaximum() const
{
    // No value means no cap: either the customer is not a member, or overdraft is allowed.
    if (!IsMember() || options_.canTouZhi)
        return std::nullopt;
    return input_.amt;
}

void CheckoutModel::Click(Tender tender)
{
    // A tender whose picture is disabled ignores clicks, so the constructor's exclusions hold.
    if (PictureEnabled(tender))
        SetChkEnable(tender, !Chosen(tender));
}

void CheckoutModel::SetChkEnable(Tender tender, bool choose)
{
    if (choose)
        Choose(tender);
    else
        Drop(tender);
}

void CheckoutModel::Drop(Tender tender)
{
    TenderState &state = At(tender);
    state.chosen = false;
    state.amount = Currency();
    if (tender == Tender::Coupon) {
        couponCode_.clear();
        couponFoundFor_.reset();
    }
}

void CheckoutModel::Choose(Tender tender)
{
    // When nothing is left for this tender, every other switch-group tender is dropped, so the
    // recomputed rest below is the whole due. Example: due 100, all paid in cash, then card is
    // chosen; cash drops and card is proposed 100.
    if (IsSwitchGroup(tender) && GetLastCost(tender) == Currency()) {
        for (int i = 0; i < kTenderCount; ++i) {
            const Tender other = static_cast<Tender>(i);
            if (other != tender && IsSwitchGroup(other))
                Drop(other);
        }
    }
    // Alipay and WeChat Pay exclude each other; without a merchant account the money goes to a personal one.
    if (tender == Tender::Alipay || tender == Tender::Weixin) {
        const bool alipay = tender == Tender::Alipay;
        Drop(alipay ? Tender::Weixin : Tender::Alipay);
        if (!(alipay ? options_.alipayMerchant : options_.wxMerchant))
            At(tender).personal = true;
    }
    TenderState &state = At(tender);
    state.chosen = true;
    // The amount is cleared before the proposal is computed, so a tender chosen again starts over.
    state.amount = Currency();
    if (tender == Tender::Points) {
        ProposePoints();
        return;
    }
    if (tender == Tender::Coupon) {
        // A chosen coupon starts at zero and counts as not looked up until ApplyCouponFound.
        couponFoundFor_.reset();
        return;
    }
    Currency proposal = GetLastCost(tender);
    // A negative balance proposes nothing rather than crediting the card.
    if (tender == Tender::Card && IsMember())
        proposal = std::min(proposal, std::max(input_.amt, Currency()));
    state.amount = proposal;
}

void CheckoutModel::ProposePoints()
{
    const Currency rest = GetLastCost(Tender::Points);
    const Currency worth = PointsWorth();
    // The proposal is the smaller of the fen-rounded rest and what the points are worth.
    At(Tender::Points).amount = Fen(rest) <= worth ? Fen(rest) : worth;
}

void CheckoutModel::SetAmount(Tender tender, Currency amount)
{
    const std::optional<Currency> most = tender == Tender::Card ? CardMaximum() : std::nullopt;
    // Only the card is capped. Example: a balance of 50 and a typed amount of 80 store 50.
    At(tender).amount = most && amount > *most ? *most : amount;
}

void CheckoutModel::ApplyCouponFound(Currency amount)
{
    At(Tender::Coupon).amount = amount;
    // Records which code the amount belongs to, so that editing the code afterwards makes
    // CouponNeedsLookup true again.
    couponFoundFor_ = couponCode_.trimmed();
}

bool CheckoutModel::CouponNeedsLookup() const
{
    return Amount(Tender::Coupon) > Currency() && couponFoundFor_ != couponCode_.trimmed();
}

Currency CheckoutModel::GetAllAmt() const
{
    Currency sum;
    for (const TenderState &state : tenders_)
        sum = sum + state.amount;
    // Tenders are summed unrounded and rounded once at the end.
    return Fen(sum);
}

Currency CheckoutModel::GetLastCost(Tender own) const
{
    Currency rest = due_;
    for (int i = 0; i < kTenderCount; ++i) {
        if (static_cast<Tender>(i) != own)
            rest = rest - tenders_[i].amount;
    }
    // Other tenders are subtracted from the due. Any rest below ten Currency units, including a
    // negative rest after overpaying, counts as nothing left.
    return rest < Currency::FromUnits(10) ? Currency() : rest;
}

Currency ChangeOf(Currency due, Currency paid)
{
    // Example: a due of 95 with 100 paid gives 5.00 change. Paying exactly the due or less gives
    // none.
    return due >= paid ? Currency() : Fen(paid - due);
}

QString ChangeLabelOf(Currency due, Currency paid)
{
    if (due >= paid)
        return QStringLiteral("0.00元（合计支付金额%1元）").arg(paid.ToText());
    return QStringLiteral("%1元（合计支付金额%2元）").arg(ChangeOf(due, paid).ToText(), paid.ToText());
}

Currency CheckoutModel::Change() const
{
    return ChangeOf(due_, GetAllAmt());
}

QString CheckoutModel::ChangeLabel() const
{
    return ChangeLabelOf(due_, GetAllAmt());
}

qint64 CheckoutModel::PointsCharged() const
{
    if (!PointsOffered())
        return 0;
    // Points are rounded up. Example: 2.51 at a rate of 30 is 251 × 30 / 100 = 75.3, charged as 76
    // points.
    return CeilDiv(Amount(Tender::Points).ToFen() * options_.jfdxNum, 100);
}

std::optional<CheckoutModel::Refusal> CheckoutModel::CheckPayment() const
{
    // Refusals come in order: short payment, card over balance, points over the member's points,
    // then change above cash.
    if (Fen(due_ - GetAllAmt()) > Currency())
        return Refusal{CheckoutText::ShortPayment, std::nullopt};
    const Currency card = Amount(Tender::Card);
    // The card is compared with the balance at fen precision, and only when overdraft is off.
    if (!options_.canTouZhi && card > Currency() && Fen(card) > Fen(input_.amt))
        return Refusal{CheckoutText::NoBalance, Tender::Card};
    if (Chosen(Tender::Points) && PointsCharged() > input_.jf)
        return Refusal{CheckoutText::NoPoints, Tender::Points};
    const bool changeFree = input_.callType == QLatin1String("CZCZ") && options_.chargeFuzhi;
    // Change must be paid out of cash. Example: a due of 90 paid with card 50, cash 20 and bank 30
    // gives change 10, which is at most 20 and is allowed. With no cash, it is refused. A top-up
    // with CHARGEFUZHI on skips this check.
    if (!changeFree && Change() > Amount(Tender::Cash))
        return Refusal{CheckoutText::ChangeAboveCash, std::nullopt};
    return std::nullopt;
}

bool CheckoutModel::IsScanned(Tender tender)
{
    return tender == Tender::Alipay || tender == Tender::Weixin || tender == Tender::Pavlen;
}

bool CheckoutModel::AmountEditable(Tender tender) const
{
    if (!Chosen(tender) || tender == Tender::Pavlen)
        return false;
    // Pavlen is never typed in. Alipay and WeChat Pay can be typed only when they go to a personal
    // account.
    return !IsScanned(tender) || Personal(tender);
}

bool CheckoutModel::ScanEnabled(Tender tender) const
{
    return IsScanned(tender) && Chosen(tender) && !Personal(tender);
}

bool CheckoutModel::OkLocked() const
{
    // OK stays locked while any merchant scan tender is chosen.
    return ScanEnabled(Tender::Alipay) || ScanEnabled(Tender::Weixin) || ScanEnabled(Tender::Pavlen);
}

std::optional<CheckoutModel::Refusal> CheckoutModel::CheckScan(Tender tender, const QString &code) const
{
    // A scan needs a positive amount, a payment that passes CheckPayment, and then a code, in that
    // order.
    if (Amount(tender) <= Currency())
        return Refusal{CheckoutText::ScanNoAmount, std::nullopt};
    if (auto refusal = CheckPayment())
        return refusal;
    if (code.trimmed().isEmpty())
        return Refusal{CheckoutText::ScanNoCode, std::nullopt};
    return std::nullopt;
}

bool CheckoutModel::NeedsPassword() const
{
    if (!IsMember())
        return false;
    // The password is asked only for a member, and only for a quick sale, a goods sale or a points
    // payment whose option is on.
    return (options_.fastCostPass && input_.callType == QLatin1String("KSXF"))
           || (options_.goodsCostPass && input_.callType == QLatin1String("SPXF"))
           || (options_.jfdhPass && Amount(Tender::Points) != Currency());
}

void CheckoutModel::WriteResult(Pkg &param, const QString &tradeNo) const
{
    const auto money = [&param](const char *key, Currency value) {
        // Every money key is rounded to the fen on the way out.
        param.Insert(QLatin1String(key), QVariant::fromValue(Fen(value)));
    };
    money("ACTUALAMT", due_);
    money("CARDCOST", Amount(Tender::Card));
    money("CASHCOST", Amount(Tender::Cash));
    money("BANKCOST", Amount(Tender::Bank));
    money("JFCOST", Amount(Tender::Points));
    money("OTHERCOST", Amount(Tender::Other));
    param.Insert(QStringLiteral("OTHERREMARK"), otherRemark_);
    param.Insert(QStringLiteral("COSTJF"), PointsCharged());
    money("ZHAOLING", Change());
    money("ALIPAYCOST", Amount(Tender::Alipay));
    money("WXPAYCOST", Amount(Tender::Weixin));
    param.Insert(QStringLiteral("TRADENO"), tradeNo);
    param.Insert(QStringLiteral("COUPONCODE"), couponCode_);
    money("COUPONCOST", Amount(Tender::Coupon));
    money("PAVLENCOST", Amount(Tender::Pavlen));
}

CouponLookup LookupCoupon(const QString &code)
{
    QString error;
    if (!WorkDB->DBSQL(QStringLiteral("select AMT from VIW_T_L_COUPON where CODE=") + QuotedStr(code), error))
        return {std::nullopt, error};
    DataSet *rows = WorkDB->GetDS();
    rows->First();
    if (rows->Eof())
        return {std::nullopt, CheckoutText::CouponUnknown};
    // The AMT value is taken as whole yuan and scaled to fen.
    return {Currency::FromFen(rows->Value(0).toLongLong() * 100), QString()};
}

CouponVerdict CheckCoupon(const QString &code, const QString &clientId, Currency due)
{
    QString error;
    const QString sql = QStringLiteral("select dbo.FUN_CHECKCOUPON(") + QuotedStr(code) + QLatin1Char(',')
                        + QuotedStr(clientId) + QLatin1Char(',') + due.ToText() + QLatin1Char(')');
    // The flag in the verdict is set only when the query itself fails. Otherwise the function's
    // trimmed text is returned, and it is empty when no row comes back.
    if (!WorkDB->DBSQL(sql, error))
        return {CheckoutText::CouponCheckFailed, true};
    DataSet *rows = WorkDB->GetDS();
    rows->First();
    return {rows->Eof() ? QString() : rows->Value(0).toString().trimmed(), false};
}
