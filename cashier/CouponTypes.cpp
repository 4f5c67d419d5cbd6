/*
 * Checks the coupon type editor's values and builds the SQL texts for coupon types: the name
 * clash, loading, the sent count, update, insert, the list, delete and stop. Update and insert
 * write the same columns through the same helpers, so the validity kind decides which of
 * BEGINDATE, ENDDATE and INCDAY hold values. Texts are quoted by QuotedStr, whole numbers are
 * written in decimal, and the least spend is written through Currency::ToText.
 */
#include "cashier/CouponTypes.h"

#include "platform/base/SqlLiteral.h"

namespace {

QString DateOrNull(const QDate &date)
{
    // A valid date becomes a quoted yyyy-MM-dd text; an invalid one becomes an unquoted NULL.
    return date.isValid() ? QuotedStr(date.toString(QStringLiteral("yyyy-MM-dd"))) : QStringLiteral("NULL");
}

// The dates and days the chosen validity keeps; the others are cleared.
QString BeginOf(const CouponTypeValues &v)
{
    // Only DateRange writes its dates; every other kind writes NULL, even when the boxes still
    // hold dates.
    return DateOrNull(v.validity == CouponValidity::DateRange ? v.begin : QDate());
}

QString EndOf(const CouponTypeValues &v)
{
    return DateOrNull(v.validity == CouponValidity::DateRange ? v.end : QDate());
}

QString DaysOf(const CouponTypeValues &v)
{
    // Only DaysFromIssue writes its days; every other kind writes 0.
    return QString::number(v.validity == CouponValidity::DaysFromIssue ? v.days : 0);
}

std::optional<CouponTypeRefusal> CheckValidity(const CouponTypeValues &v)
{
    // Permanent passes with no further check. DateRange checks the begin date before the end date
    // and never compares the two.
    if (v.validity == CouponValidity::None)
        return CouponTypeRefusal{QStringLiteral("请选择到期日期！"), QStringLiteral("rdb1")};
    if (v.validity == CouponValidity::DateRange && !v.begin.isValid())
        return CouponTypeRefusal{QStringLiteral("请输入开始日期！"), QStringLiteral("edtBEGINDATE")};
    if (v.validity == CouponValidity::DateRange && !v.end.isValid())
        return CouponTypeRefusal{QStringLiteral("请输入结束日期！"), QStringLiteral("edtENDDATE")};
    if (v.validity == CouponValidity::DaysFromIssue && v.days <= 0)
        return CouponTypeRefusal{QStringLiteral("下发日期天数控制必须大于0！"), QStringLiteral("edtINCDAY")};
    return std::nullopt;
}

}   // namespace

std::optional<CouponTypeRefusal> CheckCouponType(const CouponTypeValues &v)
{
    // A name of only spaces is refused, but a name that passes is saved untrimmed.
    if (v.name.trimmed().isEmpty())
        return CouponTypeRefusal{QStringLiteral("请输入电子券名称！"), QStringLiteral("edtNAME")};
    if (v.amount <= 0)
        return CouponTypeRefusal{QStringLiteral("请输入电子券金额！"), QStringLiteral("edtAMT")};
    if (v.quantity <= 0)
        return CouponTypeRefusal{QStringLiteral("请输入预发数量！"), QStringLiteral("edtQTY")};
    if (auto refusal = CheckValidity(v))
        return refusal;
    // The whole-yuan amount is turned into Currency before it is compared with the least spend,
    // and an equal spend passes. An amount of 10 refuses a limit of 9.99 and accepts exactly 10.
    if (v.amountLimit < Currency::Yuan * v.amount)
        return CouponTypeRefusal{QStringLiteral("最低消费额必须大于券金额！"), QStringLiteral("edtAMTLIMIT")};
    if (v.message.trimmed().isEmpty())
        return CouponTypeRefusal{QStringLiteral("请输入发送内容！"), QStringLiteral("mmoMSG")};
    return std::nullopt;
}

QString CouponTypeNameQuery(const QString &name, const QString &selfId)
{
    QString sql = QStringLiteral("select 1 from T_L_COUPON_TYPE where NAME=") + QuotedStr(name);
    // Without selfId every row counts as a clash; with it, the type's own row is skipped, so
    // keeping its name is no clash.
    if (!selfId.isEmpty())
        sql += QStringLiteral(" AND ID<>") + QuotedStr(selfId);
    return sql;
}

QString CouponTypeQuery(const QString &id)
{
    return QStringLiteral("select * from T_L_COUPON_TYPE where ID=") + QuotedStr(id);
}

QString CouponTypeSentQuery(const QString &id)
{
    return QStringLiteral("select SENDCOUNT from VIW_T_L_COUPON_TYPE where ID=") + QuotedStr(id);
}

QString CouponTypeUpdateSql(const CouponTypeValues &v, const QString &id)
{
    // TIMELIMIT gets the validity's enum value, 0 to 3. AMTLIMIT goes through ToText, so it may
    // carry fen.
    return QStringLiteral("update T_L_COUPON_TYPE set NAME=") + QuotedStr(v.name) + QStringLiteral(",QTY=")
           + QString::number(v.quantity) + QStringLiteral(",DAYGETLIMIT=") + QString::number(v.dayGetLimit)
           + QStringLiteral(",DAYUSELIMIT=") + QString::number(v.dayUseLimit) + QStringLiteral(",AMTLIMIT=")
           + v.amountLimit.ToText() + QStringLiteral(",TIMELIMIT=") + QString::number(int(v.validity))
           + QStringLiteral(",BEGINDATE=") + BeginOf(v) + QStringLiteral(",ENDDATE=") + EndOf(v)
           + QStringLiteral(",INCDAY=") + DaysOf(v) + QStringLiteral(",GETLIMIT=") + QString::number(v.getLimit)
           + QStringLiteral(",MSG=") + QuotedStr(v.message) + QStringLiteral(",AMT=") + QString::number(v.amount)
           + QStringLiteral(" where ID=") + QuotedStr(id);
}

QString CouponTypeInsertSql(const CouponTypeValues &v, const QString &userId)
{
    // The values follow the column list's order one for one; CREATEUSER takes userId.
    const QStringList values{QuotedStr(v.name),
                             QString::number(v.quantity),
                             QString::number(v.dayGetLimit),
                             QString::number(v.dayUseLimit),
                             v.amountLimit.ToText(),
                             QString::number(int(v.validity)),
                             BeginOf(v),
                             EndOf(v),
                             DaysOf(v),
                             QString::number(v.getLimit),
                             QuotedStr(userId),
                             QuotedStr(v.message),
                             QString::number(v.amount)};
    return QStringLiteral("insert into T_L_COUPON_TYPE(NAME, QTY, DAYGETLIMIT, DAYUSELIMIT, AMTLIMIT, TIMELIMIT, "
                          "BEGINDATE, ENDDATE, INCDAY, GETLIMIT, CREATEUSER, MSG, AMT) values(")
           + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString CouponTypeListQuery()
{
    return QStringLiteral("select * from VIW_T_L_COUPON_TYPE order by CREATEDATE desc");
}

QString DeleteCouponTypeSql(const QString &id)
{
    return QStringLiteral("exec PRO_DELETECOUPONTYPE ") + QuotedStr(id);
}

QString StopCouponTypeSql(const QString &id, bool stop)
{
    // A true stop writes 1 and a false one writes 0; only ISSTOP changes.
    return QStringLiteral("update T_L_COUPON_TYPE SET ISSTOP=") + QLatin1String(stop ? "1" : "0")
           + QStringLiteral(" where ID=") + QuotedStr(id);
}
