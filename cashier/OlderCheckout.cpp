/*
 * Holds one older checkout dialog's state: the due, six first-page tenders (each ticked, with an
 * amount) and two scan pages (ticked, personal, amount). The constructor fixes the due. Tick,
 * Type, SetCouponAmount and SetScan change the tenders, and GetAllAmt, Change and PointsCharged
 * are derived from them each time they are asked. CheckPayment gates OK, and WriteResult or
 * WriteScanResult then writes the outcome into Param; ResetKeys is the clearing done at opening. A
 * scan that becomes active clears every first-page tender except the coupon.
 */
#include "cashier/OlderCheckout.h"

#include "cashier/ExactMoney.h"

#include "core/data/Globals.h"
#include "platform/base/Pkg.h"

namespace {

// Passes the value through ToFen and back, so sums and differences are compared in whole fen.
Currency Fen(Currency value)
{
    return Currency::FromFen(value.ToFen());
}

// Only "1", after trimming, counts as on; values such as "01" or "true" do not.
bool IsOne(const char *key)
{
    return AccOpt.GetString(QLatin1String(key)).trimmed() == QLatin1String("1");
}

void PutMoney(Pkg &param, const char *key, Currency value)
{
    // Param holds no exact type; the fen value read back by PkgCurrency is exact.
    param.Insert(QLatin1String(key), QVariant::fromValue(Fen(value)));
}

// The first-page tenders a scan cannot go with: it takes the whole amount,
// so points left ticked (for Alipay as for WeChat Pay) would pay part of it again.
bool GivesWayToScan(PlainTender tender)
{
    return tender != PlainTender::Coupon;
}

}   // namespace

OlderCheckoutOptions OlderCheckoutOptions::FromAccOpt()
{
    OlderCheckoutOptions o;
    o.common = CheckoutOptions::FromAccOpt();
    o.jfdxPass = IsOne("JFDXPass");
    o.jcczPass = IsOne("JCCZPass");
    o.czczPass = IsOne("CZCZPass");
    o.payWay = AccOpt.GetString(QStringLiteral("PayWay")).trimmed();
    return o;
}

// The due is rounded by RoundDue (call type and CostDecimal) only when member tenders are shown;
// otherwise costAmt is kept exactly as given.
OlderCheckout::OlderCheckout(const CheckoutInput &input, const OlderCheckoutOptions &options, bool memberTenders)
    : input_(input), options_(options), memberTenders_(memberTenders),
      due_(memberTenders ? RoundDue(input.callType, options.common.costDecimal, input.costAmt) : input.costAmt)
{
}

// Cash, bank and other are always offered. Card and coupon need member tenders, and points also
// need a positive rate.
bool OlderCheckout::Offered(PlainTender tender) const
{
    switch (tender) {
    case PlainTender::Cash:
    case PlainTender::Bank:
    case PlainTender::Other:
        return true;
    case PlainTender::Points:
        return memberTenders_ && PointsOffered();
    case PlainTender::Card:
    case PlainTender::Coupon:
        break;
    }
    return memberTenders_;
}

bool OlderCheckout::PointsOffered() const
{
    // Without a rate points would pay money and charge none.
    return options_.common.canJfdx && options_.common.jfdxNum > 0;
}

// What the member's points can pay, down to the fen so that it passes its own check.
Currency OlderCheckout::PointsWorth() const
{
    // The result is points × 100 / rate, floored in fen. For example 250 points at a rate of 30
    // give 25000 / 30 = 833 fen, or 8.33; PointsCharged then asks ceil(833 × 30 / 100) = 250
    // points, which the member holds.
    return Currency::FromFen(FloorDiv(qint64(input_.jf) * 100, options_.common.jfdxNum));
}

Currency OlderCheckout::Fill(PlainTender tender) const
{
    // Sums all other tenders, the coupon included, but not the scan pages.
    Currency others;
    for (int i = 0; i < kPlainTenderCount; ++i)
        if (static_cast<PlainTender>(i) != tender)
            others = others + tenders_[i].amount;
    // When the other tenders already pass the due, this tender gets 0 rather than a negative
    // amount.
    if (others > due_)
        return {};
    const Currency rest = Fen(due_ - others);
    switch (tender) {
    // The card is capped at the balance, and a negative balance gives 0. For example with due 100,
    // cash 30 and balance 50, the rest of 70 becomes 50.
    case PlainTender::Card:
        if (input_.amt < Currency())
            return {};
        return rest <= input_.amt ? rest : input_.amt;
    case PlainTender::Points:
        return rest <= PointsWorth() ? rest : PointsWorth();
    // A coupon is never filled; its amount comes only from SetCouponAmount.
    case PlainTender::Coupon:
        return {};
    case PlainTender::Cash:
    case PlainTender::Bank:
    case PlainTender::Other:
        break;
    }
    return rest;
}

// A tender that is not offered is ignored. Otherwise the amount is cleared before any refill, so
// unticking leaves 0 and ticking takes what the others leave at this moment.
void OlderCheckout::Tick(PlainTender tender, bool ticked)
{
    if (!Offered(tender))
        return;
    At(tender).ticked = ticked;
    At(tender).amount = Currency();
    if (ticked)
        At(tender).amount = Fill(tender);
}

// The typed amount is kept as it is, even above the due; CheckPayment and Change handle any
// excess.
void OlderCheckout::Type(PlainTender tender, Currency amount)
{
    if (!Offered(tender))
        return;
    At(tender).ticked = true;
    At(tender).amount = amount;
}

// Only cash, balance, bank card and other can be ticked at opening. If PayWay matches none of
// them, or names the card when member tenders are hidden, no tender is ticked.
std::optional<PlainTender> OlderCheckout::PayWayTender() const
{
    const QList<QPair<QString, PlainTender>> ways{{QStringLiteral("现金"), PlainTender::Cash},
                                                  {QStringLiteral("余额"), PlainTender::Card},
                                                  {QStringLiteral("银行卡"), PlainTender::Bank},
                                                  {QStringLiteral("其它"), PlainTender::Other}};
    for (const auto &[name, tender] : ways)
        if (name == options_.payWay && Offered(tender))
            return tender;
    return std::nullopt;
}

QString OlderCheckout::BalanceLabel() const
{
    return QStringLiteral("（当前会员余额：%1）").arg(input_.amt.ToText());
}

QString OlderCheckout::PointsLabel() const
{
    // There are three cases: points exchange is off (its words are shown), there is no positive
    // rate (empty text), or the points and their worth are shown.
    if (!options_.common.canJfdx)
        return QStringLiteral("（当前会员积分：%1，系统未开启积分抵现功能）").arg(input_.jf);
    if (!PointsOffered())
        return {};
    return QStringLiteral("（当前会员积分：%1，可抵现%2元）").arg(input_.jf).arg(PointsWorth().ToText());
}

// Both flags are stored first. If neither is set, the page's amount drops to 0 and the other
// tenders stay as they are.
void OlderCheckout::SetScan(ScanPage page, bool ticked, bool personal)
{
    Scan(page).ticked = ticked;
    Scan(page).personal = personal;
    if (!ScanActive(page)) {
        Scan(page).amount = Currency();
        return;
    }
    for (int i = 0; i < kPlainTenderCount; ++i)
        if (GivesWayToScan(static_cast<PlainTender>(i)))
            tenders_[i] = TenderState{};
    // The other scan page is reset completely, so only one scan carries the due.
    const ScanPage other = page == ScanPage::Alipay ? ScanPage::Weixin : ScanPage::Alipay;
    Scan(other) = ScanState{};
    Scan(page).amount = due_;
}

bool OlderCheckout::PageEnabled(int page) const
{
    // Page 0 is the first page, 1 is Alipay and 2 is WeChat Pay. For example, while Alipay is
    // active only page 1 is enabled; with no active scan every page is enabled.
    for (ScanPage scan : {ScanPage::Alipay, ScanPage::Weixin})
        if (ScanActive(scan) && page != 1 + static_cast<int>(scan))
            return false;
    return true;
}

Currency OlderCheckout::GetAllAmt() const
{
    Currency sum = Scan(ScanPage::Alipay).amount + Scan(ScanPage::Weixin).amount;
    for (const TenderState &tender : tenders_)
        sum = sum + tender.amount;
    return Fen(sum);
}

Currency OlderCheckout::Change() const
{
    return ChangeOf(due_, GetAllAmt());
}

QString OlderCheckout::ChangeLabel() const
{
    return ChangeLabelOf(due_, GetAllAmt());
}

// The points asked are the points amount in fen × rate / 100, rounded up. For example 2.50 at a
// rate of 100 asks 250 points. The result is 0 whenever points are not offered.
qint64 OlderCheckout::PointsCharged() const
{
    if (!PointsOffered())
        return 0;
    return CeilDiv(Amount(PlainTender::Points).ToFen() * options_.common.jfdxNum, 100);
}

bool OlderCheckout::CardTicked(const char *callType, bool option) const
{
    return option && input_.callType == QLatin1String(callType) && Ticked(PlainTender::Card);
}

bool OlderCheckout::PasswordShown() const
{
    // Without member tenders, only the CZCZ call asks for a password, and only when CZCZPass is
    // set.
    if (!memberTenders_)
        return input_.callType == QLatin1String("CZCZ") && options_.czczPass;
    return CardTicked("KSXF", options_.common.fastCostPass) || CardTicked("SPXF", options_.common.goodsCostPass)
           || CardTicked("JCCZ", options_.jcczPass) || (Ticked(PlainTender::Points) && options_.jfdxPass);
}

std::optional<OlderCheckout::Refusal> OlderCheckout::CheckPayment() const
{
    // The checks run in this order: short payment, then card above balance when overdraft is off,
    // then too few points, then change larger than cash. For example, due 100 paid by bank 120
    // with no cash leaves change 20, which no cash covers, so it is refused.
    if (Fen(due_ - GetAllAmt()) > Currency())
        return Refusal{CheckoutText::ShortPayment, std::nullopt};
    const Currency card = Amount(PlainTender::Card);
    if (memberTenders_ && !options_.common.canTouZhi && card > Currency() && Fen(card) > Fen(input_.amt))
        return Refusal{CheckoutText::NoBalance, PlainTender::Card};
    if (Ticked(PlainTender::Points) && PointsCharged() > input_.jf)
        return Refusal{CheckoutText::NoPoints, PlainTender::Points};
    if (Change() > Amount(PlainTender::Cash))
        return Refusal{CheckoutText::ChangeAboveCash, std::nullopt};
    return std::nullopt;
}

void OlderCheckout::ResetKeys(Pkg &param) const
{
    QList<const char *> zero{"CARDCOST", "CASHCOST", "BANKCOST", "JFCOST", "OTHERCOST", "COSTJF", "ZHAOLING"};
    QList<const char *> empty{"BANKNO", "OTHERREMARK"};
    // Only the fuller dialog clears the due and the coupon keys.
    if (memberTenders_) {
        zero << "ACTUALAMT"
             << "COUPONCOST";
        empty << "COUPONCODE";
    }
    for (const char *key : zero)
        param.Insert(QLatin1String(key), 0);
    for (const char *key : empty)
        param.Insert(QLatin1String(key), QString());
}

// The bank number and the other remark are written only when their tenders are ticked. The coupon
// code is written only when the coupon has an amount. TRADENO is emptied because no scan paid.
void OlderCheckout::WriteResult(Pkg &param, const QString &bankNo, const QString &otherRemark,
                                const QString &couponCode) const
{
    PutMoney(param, "ACTUALAMT", due_);
    PutMoney(param, "CARDCOST", Amount(PlainTender::Card));
    PutMoney(param, "CASHCOST", Amount(PlainTender::Cash));
    PutMoney(param, "BANKCOST", Amount(PlainTender::Bank));
    PutMoney(param, "JFCOST", Amount(PlainTender::Points));
    PutMoney(param, "OTHERCOST", Amount(PlainTender::Other));
    param.Insert(QStringLiteral("BANKNO"), Ticked(PlainTender::Bank) ? bankNo : QString());
    param.Insert(QStringLiteral("OTHERREMARK"), Ticked(PlainTender::Other) ? otherRemark : QString());
    param.Insert(QStringLiteral("COSTJF"), PointsCharged());
    PutMoney(param, "ZHAOLING", Change());
    PutMoney(param, "ALIPAYCOST", ScanAmount(ScanPage::Alipay));
    PutMoney(param, "WXPAYCOST", ScanAmount(ScanPage::Weixin));
    param.Insert(QStringLiteral("TRADENO"), QString());
    param.Insert(QStringLiteral("COUPONCODE"), Amount(PlainTender::Coupon) > Currency() ? couponCode : QString());
    PutMoney(param, "COUPONCOST", Amount(PlainTender::Coupon));
    // No mobile pay here: an earlier checkout's amount must not be saved with this one.
    PutMoney(param, "PAVLENCOST", Currency());
}

// Every first-page tender and mobile amount is zeroed, and only the paying page keeps its amount.
// The trade number is stored with it.
void OlderCheckout::WriteScanResult(Pkg &param, ScanPage page, const QString &tradeNo) const
{
    PutMoney(param, "ACTUALAMT", due_);
    for (const char *key :
         {"CARDCOST", "CASHCOST", "BANKCOST", "JFCOST", "OTHERCOST", "ZHAOLING", "COUPONCOST", "PAVLENCOST"})
        PutMoney(param, key, Currency());
    param.Insert(QStringLiteral("COSTJF"), 0);
    for (const char *key : {"BANKNO", "OTHERREMARK", "COUPONCODE"})
        param.Insert(QLatin1String(key), QString());
    PutMoney(param, "ALIPAYCOST", page == ScanPage::Alipay ? ScanAmount(page) : Currency());
    PutMoney(param, "WXPAYCOST", page == ScanPage::Weixin ? ScanAmount(page) : Currency());
    param.Insert(QStringLiteral("TRADENO"), tradeNo);
}
