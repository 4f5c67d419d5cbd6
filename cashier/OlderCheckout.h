#pragma once
#include "cashier/CheckoutModel.h"

#include <QString>

#include <array>
#include <optional>

class Pkg;

// The rules of the two older checkout dialogs ("结账" with check boxes and
// pages): ticking fills a tender, the scan pages take the whole amount, the
// change, the OK checks and the result keys. The member tenders (card,
// points, coupon) belong to the fuller of the two only.

enum class PlainTender { Card, Cash, Points, Bank, Other, Coupon };
inline constexpr int kPlainTenderCount = 6;
enum class ScanPage { Alipay, Weixin };

namespace OlderCheckoutText {
inline const QString WrongPassword = QStringLiteral("会员密码不正确，请重新输入！");
inline const QString Confirm = QStringLiteral("确定支付信息无误并且结账？");
inline const QString PayFailed = QStringLiteral("支付失败，原因：");
inline const QString QueryFailed = QStringLiteral("查询失败，原因：");
}   // namespace OlderCheckoutText

struct OlderCheckoutOptions {
    CheckoutOptions common;
    bool jfdxPass = false;   // JFDXPass
    bool jcczPass = false;   // JCCZPass
    bool czczPass = false;   // CZCZPass
    QString payWay;   // PayWay: the tender ticked at opening
    static OlderCheckoutOptions FromAccOpt();
};

class OlderCheckout {
public:
    OlderCheckout(const CheckoutInput &input, const OlderCheckoutOptions &options, bool memberTenders);

    Currency Due() const { return due_; }
    bool DueEditable() const { return options_.common.changeAmt; }
    void SetDue(Currency due) { due_ = due; }

    bool Offered(PlainTender tender) const;
    bool Ticked(PlainTender tender) const { return At(tender).ticked; }
    Currency Amount(PlainTender tender) const { return At(tender).amount; }
    // Ticked: filled with what the other first-page tenders leave; unticked: 0.
    void Tick(PlainTender tender, bool ticked);
    // A typed amount ticks its tender without filling it.
    void Type(PlainTender tender, Currency amount);
    // A found coupon's amount; a changed code puts it back to 0.
    void SetCouponAmount(Currency amount) { At(PlainTender::Coupon).amount = amount; }
    std::optional<PlainTender> PayWayTender() const;

    QString ClientId() const { return input_.clientId; }
    QString BalanceLabel() const;
    QString PointsLabel() const;

    // A scan tender or its personal mode ticked takes the whole amount and
    // unticks the tenders it cannot go with.
    void SetScan(ScanPage page, bool ticked, bool personal);
    bool ScanTicked(ScanPage page) const { return Scan(page).ticked; }
    bool Personal(ScanPage page) const { return Scan(page).personal; }
    bool ScanActive(ScanPage page) const { return Scan(page).ticked || Scan(page).personal; }
    bool ScanBoxEnabled(ScanPage page) const { return ScanActive(page) && !Scan(page).personal; }
    Currency ScanAmount(ScanPage page) const { return Scan(page).amount; }
    // The first page is 0, then Alipay and WeChat Pay: a page is closed while the other scan takes the amount.
    bool PageEnabled(int page) const;

    Currency GetAllAmt() const;
    Currency Change() const;
    QString ChangeLabel() const;
    qint64 PointsCharged() const;
    bool PasswordShown() const;

    struct Refusal {
        QString text;
        std::optional<PlainTender> focus;
    };
    // OK's checks before the coupon and the password, in their order.
    std::optional<Refusal> CheckPayment() const;

    // The keys put back to 0 or empty at opening.
    void ResetKeys(Pkg &param) const;
    void WriteResult(Pkg &param, const QString &bankNo, const QString &otherRemark, const QString &couponCode) const;
    // A scan paid the whole amount under the trade number.
    void WriteScanResult(Pkg &param, ScanPage page, const QString &tradeNo) const;

private:
    struct TenderState {
        bool ticked = false;
        Currency amount;
    };
    struct ScanState {
        bool ticked = false;
        bool personal = false;
        Currency amount;
    };
    TenderState &At(PlainTender tender) { return tenders_[static_cast<int>(tender)]; }
    const TenderState &At(PlainTender tender) const { return tenders_[static_cast<int>(tender)]; }
    ScanState &Scan(ScanPage page) { return scans_[static_cast<int>(page)]; }
    const ScanState &Scan(ScanPage page) const { return scans_[static_cast<int>(page)]; }
    bool PointsOffered() const;
    Currency PointsWorth() const;
    Currency Fill(PlainTender tender) const;
    bool CardTicked(const char *callType, bool option) const;

    CheckoutInput input_;
    OlderCheckoutOptions options_;
    bool memberTenders_;
    Currency due_;
    std::array<TenderState, kPlainTenderCount> tenders_{};
    std::array<ScanState, 2> scans_{};
};
