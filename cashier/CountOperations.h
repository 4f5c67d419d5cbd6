#pragma once
#include "cashier/CheckoutModel.h"
#include "platform/dataset/Currency.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Pkg;

// The decisions and call texts of the count top-up, the count consumption
// and the package top-up; the forms only wire their widgets to them.

namespace CountFormText {
inline const QString NoMember = QStringLiteral("请先读卡！");
inline const QString BadCounts = QStringLiteral("请输入正确的次数！");
inline const QString BadQuantity = QStringLiteral("请输入正确的数量！");
inline const QString NoGoods = QStringLiteral("请选择计次商品！");
inline const QString NegativeDue = QStringLiteral("应付金额不能小于0！");
inline const QString NoRule = QStringLiteral("请选择计次商品规则！");
inline const QString NotEnough = QStringLiteral("计次商品余额不足，请先充值！");
inline const QString ReadFailed = QStringLiteral("读取数据失败，请联系管理员！");
}

// The end-date choice: "永久" (no date), "年", "月", "周", "天" and a number,
// counted from today.
QStringList EndDateUnits();
// The end date of the unit and number; an invalid date for "永久".
QDate CountEndDate(const QString &unit, int number, const QDate &today);
// The procedures' end-date argument: 'yyyy-mm-dd', or '' for none.
QString EndDateArgument(const QDate &date);

// A top-up's amount due and counts: units × the rule's amount and counts,
// exact; an empty or unreadable rule value counts as 0.
struct TopUpDue {
    Currency due;
    qint64 counts = 0;
};
TopUpDue ComputeTopUpDue(qint64 units, const QString &ruleAmount, const QString &ruleCounts);
// The most units a top-up of the rule may sell: its counts fit the count
// column (INT) and its amount due Currency's range.
qint64 MostTopUpUnits(const QString &ruleAmount, const QString &ruleCounts);

// The optional parameters a procedure was found to declare ("@ENDDATE", ...);
// each is sent by name, so a missing one shifts no other.
using DeclaredParameters = QSet<QString>;
// Probes the procedure's optional parameters of the count calls.
DeclaredParameters ProbeCountParameters(const QString &procedure);

struct ChargeJcCall {
    QString id;
    QString member;
    QString shop;
    QString user;
    QString goods;
    QString rule;
    Currency due;
    qint64 units = 0;
    qint64 counts = 0;
    QString remark;
    CheckoutValues checkout;
    QString salesmen;
    QDate endDate;
};
QString ChargeJcSql(const ChargeJcCall &call, const DeclaredParameters &declared);

struct ChargeJcPackageCall {
    QString id;
    QString member;
    QString shop;
    QString user;
    QString package;
    Currency due;
    QString remark;
    CheckoutValues checkout;
    QString salesmen;
    QDate endDate;
};
QString ChargeJcPackageSql(const ChargeJcPackageCall &call, const DeclaredParameters &declared);

struct CostJcCall {
    QString id;
    QString member;
    QString shop;
    QString user;
    QString salesmen;
    QString goods;
    qint64 counts = 0;
    QString remark;
};
QString CostJcSql(const CostJcCall &call);

// What OK of a form holds before its checks.
struct CountOkInput {
    bool hasMember = false;
    bool hasGoods = false;
    bool hasRule = false;   // the count top-up's rule
    qint64 number = 0;   // units bought or counts spent
    qint64 counts = 0;   // the count top-up's counts credited
    bool negativeDue = false;   // the package's due, as stored or typed
};
// The first refusal and the box to focus ("cbxGoods", "edtQTY", ...); none
// when the form may go on to the member check.
struct CountRefusal {
    QString text;
    QString focus;
};
std::optional<CountRefusal> ChargeJcRefusal(const CountOkInput &input);
std::optional<CountRefusal> CostJcRefusal(const CountOkInput &input);
std::optional<CountRefusal> ChargeJcPackageRefusal(const CountOkInput &input);

// The consumption's balance line from the usable balance's TIMES and ENDDATE
// text; no balance: "剩余次数：0".
QString CostJcBalanceLine(std::optional<qint64> times, const QString &endDate);
// The top-up's balance line from the member's balance, 0 without one.
QString ChargeJcBalanceLine(qint64 times);
// A goods list item: "[CODE]NAME", or NAME alone without a code.
QString CountItemText(const QString &code, const QString &name);
