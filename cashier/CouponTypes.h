#pragma once
#include "platform/dataset/Currency.h"

#include <QDate>
#include <QString>

#include <optional>

// The coupon type editor's values, checks and statements, and the coupon
// list's commands, without widgets.

namespace CouponTypeText {
inline const QString NameTaken = QStringLiteral("该电子券名称已存在！");
inline const QString Created = QStringLiteral("电子券创建成功！");
inline const QString Changed = QStringLiteral("电子券修改成功！");
inline const QString BelowSent = QStringLiteral("当前数量不能小于已发数量，已发数量：");
inline const QString Gone = QStringLiteral("该电子券已不存在，修改失败！");
inline const QString DefaultMessage = QStringLiteral(
    "尊敬的会员:恭喜您获得电子抵用券1张，券号{券号}，{有效期}。详情咨询电话：");
}

// The validity kinds of TIMELIMIT.
enum class CouponValidity { None = 0, Permanent = 1, DateRange = 2, DaysFromIssue = 3 };

struct CouponTypeValues {
    QString name;
    qint64 amount = 0;
    qint64 quantity = 0;
    qint64 dayGetLimit = 0;
    qint64 dayUseLimit = 0;
    qint64 getLimit = 0;
    Currency amountLimit;   // the least spend, which may have fen
    CouponValidity validity = CouponValidity::None;
    QDate begin;
    QDate end;
    qint64 days = 0;
    QString message;
};

// A refused save: the warning and the box that takes the focus.
struct CouponTypeRefusal {
    QString text;
    QString focus;
};

// The editor's checks in their order; none when the values may be saved.
std::optional<CouponTypeRefusal> CheckCouponType(const CouponTypeValues &values);

// "select 1" when another type (not `selfId`; empty for a new type) has the name.
QString CouponTypeNameQuery(const QString &name, const QString &selfId);
QString CouponTypeQuery(const QString &id);
QString CouponTypeSentQuery(const QString &id);
QString CouponTypeUpdateSql(const CouponTypeValues &values, const QString &id);
QString CouponTypeInsertSql(const CouponTypeValues &values, const QString &userId);

QString CouponTypeListQuery();
// Removes the type and every coupon whose type no longer exists.
QString DeleteCouponTypeSql(const QString &id);
QString StopCouponTypeSql(const QString &id, bool stop);
