#pragma once
#include "database/kit/Due.h"
#include "platform/base/SystemRows.h"
#include "platform/dataset/Currency.h"

#include <QString>

#include <array>
#include <optional>

class Pkg;
namespace Procedure {
class CallText;
}

// The checkout dialog's state and rules, in exact money: the tenders, their
// proposals and the switch between them, the sums and the change, the OK
// checks and the result keys. The dialog only wires its widgets to it.

enum class Tender { Cash, Card, Bank, Coupon, Points, Other, Alipay, Weixin, Pavlen };
inline constexpr int kTenderCount = 9;

namespace CheckoutText {
inline const QString ShortPayment = QStringLiteral("支付金额不能小于应付金额！");
inline const QString NoBalance = QStringLiteral("会员余额不足，不能结账！");
inline const QString NoPoints = QStringLiteral("会员积分不足，不能结账！");
inline const QString ChangeAboveCash = QStringLiteral("找零金额不能大于现金金额！");
inline const QString CouponUnknown = QStringLiteral("电子券信息不存在或已过期！");
inline const QString CouponCheckFailed = QStringLiteral("数据读取失败，请联系管理员！");
inline const QString ScanNoAmount = QStringLiteral("支付金额不能小于等于0！");
inline const QString ScanNoCode = QStringLiteral("请扫描客户付款码！");
inline const QString PayHelp = QStringLiteral("同时支持支付宝付款码，微信付款码，可向销售商联系开通！");
}

struct CheckoutOptions {
    bool changeAmt = false;   // CHANGEAMT
    QString costDecimal;   // COSTDECIMAL
    bool canJfdx = false;   // CANJFDX
    int jfdxNum = 0;   // JFDXNUM, points worth one yuan
    bool canTouZhi = false;   // CanTouZhi
    bool chargeFuzhi = false;
    bool fastCostPass = false;
    bool goodsCostPass = false;
    bool jfdhPass = false;
    bool alipayMerchant = false;   // APAppID set
    bool wxMerchant = false;   // WXSHOPID or WXSubShop set
    static CheckoutOptions FromAccOpt();
};

struct CheckoutInput {
    QString callType;
    Currency costAmt;
    QString clientId;
    QString clientName;
    int jf = 0;
    Currency amt;
    static CheckoutInput FromParam();
};

// A money value of Param: an exact text, or a double rounded to four decimals.
Currency PkgCurrency(const Pkg &pkg, const QString &key);

// The checkout's result as it left it in Param.
struct CheckoutValues {
    Currency actual;
    Currency card;
    Currency pointsMoney;
    Currency cash;
    Currency bank;
    QString bankNo;
    Currency other;
    QString otherRemark;
    Currency change;
    QString tradeNo;
    Currency alipay;
    Currency wxpay;
    Currency pavlen;
    qint64 pointsSpent = 0;
    QString couponCode;
    Currency coupon;
    static CheckoutValues FromParam(const Pkg &param);
};
// The values in a saving procedure's call, each by its parameter's name
// ("@CASHCOST"); those the procedure lacks are left out.
Procedure::CallText &WithCheckoutValues(Procedure::CallText &call, const CheckoutValues &values);

// The change when paid exceeds due, and the change label's text.
Currency ChangeOf(Currency due, Currency paid);
QString ChangeLabelOf(Currency due, Currency paid);

// COSTDECIMAL's whole-yuan rounding for "KSXF" and "SPXF", the procedures' own.
using Procedure::RoundDue;

class CheckoutModel {
public:
    CheckoutModel(const CheckoutInput &input, const CheckoutOptions &options);

    // Opening: the rounded amount due, the labels, the disabled pictures and the default tender.
    Currency Due() const { return due_; }
    bool DueEditable() const { return options_.changeAmt; }
    void SetDue(Currency due) { due_ = due; }
    bool IsMember() const { return input_.clientId != kWalkInMemberId; }
    QString ClientId() const { return input_.clientId; }
    QString ClientLabel() const;
    QString BalanceLabel() const;
    bool BalanceLabelVisible() const;
    // Empty: the label keeps its designed text.
    QString PointsLabel() const;

    bool PictureEnabled(Tender tender) const { return At(tender).pictureEnabled; }
    bool Chosen(Tender tender) const { return At(tender).chosen; }
    Currency Amount(Tender tender) const { return At(tender).amount; }
    // The card box's most without overdraft; none with CanTouZhi or for the walk-in customer.
    std::optional<Currency> CardMaximum() const;
    std::optional<Tender> DefaultTender() const { return defaultTender_; }

    void SetChkEnable(Tender tender, bool choose);
    // A click on a picture: toggles, nothing when the picture is disabled.
    void Click(Tender tender);
    void SetAmount(Tender tender, Currency amount);

    QString CouponCode() const { return couponCode_; }
    void SetCouponCode(const QString &code) { couponCode_ = code; }
    // A successful lookup of the current code.
    void ApplyCouponFound(Currency amount);
    // At OK a coupon amount must belong to the code in the box.
    bool CouponNeedsLookup() const;
    QString OtherRemark() const { return otherRemark_; }
    void SetOtherRemark(const QString &remark) { otherRemark_ = remark; }

    Currency GetAllAmt() const;
    Currency GetLastCost(Tender own) const;
    Currency Change() const;
    QString ChangeLabel() const;
    // Points charged for the points tender, rounded up.
    qint64 PointsCharged() const;

    // The scanned tenders: Alipay and WeChat Pay in personal mode are typed
    // and end through OK; otherwise the amount is the remainder, a scan pays
    // it and OK stays locked.
    static bool IsScanned(Tender tender);
    bool Personal(Tender tender) const { return At(tender).personal; }
    void SetPersonal(Tender tender, bool personal) { At(tender).personal = personal; }
    bool AmountEditable(Tender tender) const;
    bool ScanEnabled(Tender tender) const;
    bool OkLocked() const;

    struct Refusal {
        QString text;
        std::optional<Tender> focus;
    };
    // OK's checks up to the coupon check, in their order; none when they pass.
    std::optional<Refusal> CheckPayment() const;
    // Enter in a scan box: the amount, then OK's checks (the change check
    // too), then the code; the coupon and the password follow as on OK.
    std::optional<Refusal> CheckScan(Tender tender, const QString &code) const;
    bool NeedsPassword() const;
    // The trade number of the scan that paid; empty for an OK.
    void WriteResult(Pkg &param, const QString &tradeNo = {}) const;

private:
    struct TenderState {
        bool pictureEnabled = true;
        bool chosen = false;
        bool personal = false;
        Currency amount;
    };
    TenderState &At(Tender tender) { return tenders_[static_cast<int>(tender)]; }
    const TenderState &At(Tender tender) const { return tenders_[static_cast<int>(tender)]; }
    bool PointsOffered() const { return options_.canJfdx && options_.jfdxNum > 0; }
    Currency PointsWorth() const;
    void Choose(Tender tender);
    void Drop(Tender tender);
    void ProposePoints();

    CheckoutInput input_;
    CheckoutOptions options_;
    Currency due_;
    std::array<TenderState, kTenderCount> tenders_{};
    std::optional<Tender> defaultTender_;
    QString couponCode_;
    std::optional<QString> couponFoundFor_;
    QString otherRemark_;
};

// The coupon's amount by its code through VIW_T_L_COUPON; the warning text
// when the query fails or finds none.
struct CouponLookup {
    std::optional<Currency> amount;
    QString warning;
};
CouponLookup LookupCoupon(const QString &code);
// FUN_CHECKCOUPON: empty accepts; the refusal, or CouponCheckFailed with
// failed set when the query cannot run.
struct CouponVerdict {
    QString text;
    bool failed = false;
};
CouponVerdict CheckCoupon(const QString &code, const QString &clientId, Currency due);
