#pragma once
#include "cashier/CheckoutModel.h"

#include <QString>

#include <functional>
#include <optional>

class Pkg;

// What a sale or top-up hands the checkout (TfrmF_CostCash_Sale) in Param.
struct CheckoutRequest {
    QString callType;   // CallType: "SPXF", "KSXF", "CZCZ", "JCCZ", "JSXF"
    Currency costAmt;   // CostAmt
    QString clientId;   // ClientID, "-1" for the walk-in customer
    QString clientCode;   // ClientCode
    QString clientName;   // ClientName
    qint64 jf = 0;   // JF, the member's points
    Currency amt;   // AMT, the member's balance
    QString title;   // Title, shown by the pay windows

    // The member's columns ID, CODE, NAME, JF and AMT, and the title
    // "【业务：" caption " | 会员：" name "】".
    using MemberColumn = std::function<QString(const QString &column)>;
    static CheckoutRequest OfMember(const MemberColumn &member, const QString &caption, const QString &callType,
                                    Currency due);

    // ClientPassword goes out empty: passwords stay in the database, which
    // the checkout asks.
    void ToParam(Pkg &param) const;
    static CheckoutRequest FromParam(const Pkg &param);
};

// The checkout's own writes to its request: the rounded amount due goes
// back to the caller, and CallType is emptied when it closes.
void HandBackDue(Pkg &param, Currency due);
void ClearCallType(Pkg &param);

// Opens the checkout with the request; the tenders when it was accepted.
std::optional<CheckoutValues> OpenCheckout(const CheckoutRequest &request);
