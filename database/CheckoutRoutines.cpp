/*
 * Registers the SQL routines the checkout uses. Two inline table functions return goods price
 * rows, one for a shop and one for a member in a shop. Three scalar callbacks return the member's
 * discount rate, the pinyin initials of a text, and a coupon's refusal. The table functions are
 * SQL templates bound by position; the callbacks read named arguments from the RoutineCall and
 * query through its connection. MemberRate chains MemberLevel into LevelRate, and CouponRefusal
 * loads the coupon and tests it in a fixed order; both are exported so the consumption saves apply
 * the same rules inside their own transaction.
 */
#include "database/CheckoutRoutines.h"

#include "database/kit/Kit.h"
#include "platform/base/Pinyin.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace {

// Argument names read by the DiscountRate and CheckCoupon callbacks; they must match the names
// given to Text(...) at registration, or call.text finds nothing.
const QString kMember = QStringLiteral("@T_L_CLIENT_ID");
const QString kShop = QStringLiteral("@T_L_SHOP_ID");

// The goods rows of VIW_SELGOODS with the shop's price where its
// T_L_GOODS_SHOP row has SHOWSPRICE 1 (?1 the shop).
const QString kShopGoods = QStringLiteral(
    "SELECT V.ID AS ID, V.CODE AS CODE, V.NAME AS NAME, V.BARCODE AS BARCODE, V.GUIGE AS GUIGE, "
    "V.T_L_GOODSTYPE_ID AS T_L_GOODSTYPE_ID, "
    "CASE WHEN ifnull(S.SHOWSPRICE,0)=1 THEN CAST(ifnull(S.SPRICE,0) AS REAL) ELSE V.SPRICE END AS SPRICE, "
    "V.DISCRATE AS DISCRATE, V.BTEJIA AS BTEJIA, V.TEJIA AS TEJIA, V.CANJF AS CANJF, V.DHJF AS DHJF, "
    "V.SHOPPRI AS SHOPPRI, V.SERVICE AS SERVICE "
    "FROM VIW_SELGOODS V LEFT JOIN T_L_GOODS_SHOP S ON S.T_L_GOODS_ID=V.ID AND S.T_L_SHOP_ID=?1");

// The same for a member (?1) in a shop (?2): a member with a level pays the
// member price where it is enabled, else the level's rate (its goods-type
// rate, else its shop rate, else its own); the walk-in customer and a member
// without a level keep the goods' own rate.
const QString kMemberGoods = QStringLiteral(
    "SELECT V.ID AS ID, V.CODE AS CODE, V.NAME AS NAME, V.BARCODE AS BARCODE, V.GUIGE AS GUIGE, "
    "V.T_L_GOODSTYPE_ID AS T_L_GOODSTYPE_ID, "
    "CASE WHEN M.LEVELID IS NOT NULL AND V.BTEJIA=1 THEN V.TEJIA "
    "WHEN ifnull(S.SHOWSPRICE,0)=1 THEN CAST(ifnull(S.SPRICE,0) AS REAL) ELSE V.SPRICE END AS SPRICE, "
    "CASE WHEN M.LEVELID IS NULL THEN V.DISCRATE WHEN V.BTEJIA=1 THEN 1.0 "
    "ELSE round(CAST(coalesce(T.DISCRATE, D.DISCRATE, L.DISCRATE, 1) AS REAL), 4) END AS DISCRATE, "
    "V.BTEJIA AS BTEJIA, V.TEJIA AS TEJIA, V.CANJF AS CANJF, V.DHJF AS DHJF, V.SHOPPRI AS SHOPPRI, "
    "V.SERVICE AS SERVICE "
    "FROM VIW_SELGOODS V LEFT JOIN T_L_GOODS_SHOP S ON S.T_L_GOODS_ID=V.ID AND S.T_L_SHOP_ID=?2 "
    "LEFT JOIN (SELECT T_L_CLIENTLEVEL_ID AS LEVELID FROM T_L_CLIENT WHERE ID=?1 AND ID<>'-1' "
    "AND ifnull(T_L_CLIENTLEVEL_ID,'')<>'' LIMIT 1) M ON 1=1 "
    "LEFT JOIN T_L_CLIENTLEVEL L ON L.ID=M.LEVELID "
    "LEFT JOIN T_L_CLIENTLEVEL_DETAIL D ON D.T_L_CLIENTLEVEL_ID=M.LEVELID AND D.T_L_SHOP_ID=?2 "
    "LEFT JOIN T_L_CLIENTLEVEL_GOODSTYPE T ON T.T_L_CLIENTLEVEL_ID=M.LEVELID "
    "AND T.T_L_GOODSTYPE_ID=V.T_L_GOODSTYPE_ID");

// Shared by both table functions, in the order of the fourteen SELECT aliases of kShopGoods and
// kMemberGoods, which both emit the same columns in the same order.
QList<ResultColumn> GoodsColumns()
{
    // Each helper pairs a declared SQL type text with the engine's ColumnType for one result
    // column.
    const auto text = [](const char *name) {
        return ResultColumn{QLatin1String(name), QStringLiteral("NVARCHAR(100)"), ColumnType::Text};
    };
    const auto number = [](const char *name) {
        return ResultColumn{QLatin1String(name), QStringLiteral("FLOAT"), ColumnType::Float};
    };
    const auto whole = [](const char *name) {
        return ResultColumn{QLatin1String(name), QStringLiteral("INT"), ColumnType::Integer};
    };
    return {text("ID"),       text("CODE"),       text("NAME"),
            text("BARCODE"),  text("GUIGE"),      text("T_L_GOODSTYPE_ID"),
            number("SPRICE"), number("DISCRATE"), whole("BTEJIA"),
            number("TEJIA"),  whole("CANJF"),     number("DHJF"),
            whole("SHOPPRI"), whole("SERVICE")};
}

// The level ID, or empty for the walk-in customer, for a member with no row, or for a NULL level,
// which isnull turns into ''. An empty level makes LevelRate return 1.
QString MemberLevel(RoutineCall &call, const QString &memberId)
{
    // The walk-in customer skips the query, so its rate is always 1.
    if (memberId == kWalkInMemberId)
        return {};
    const ResultSet level = call.connection().query(
        QStringLiteral("select isnull(T_L_CLIENTLEVEL_ID,'') from T_L_CLIENT where ID=:id"),
        {{QStringLiteral("id"), memberId}});
    return level.rows.isEmpty() ? QString() : level.rows.first().value(0).toString();
}

// The level's shop row, else the level's own rate, to four decimals; 1
// without a level.
Currency LevelRate(RoutineCall &call, const QString &levelId, const QString &shopId)
{
    if (levelId.isEmpty())
        return Currency::Yuan;
    // Ordering on the second column puts the shop's detail row (tag 0) before the level's own row
    // (tag 1), and only the first row is read. Example: level rate 0.9 with a shop detail of 0.85
    // gives 0.85; with no non-null detail row it gives 0.9; a level with a NULL rate gives 1. Both
    // values come back as text for ReadStored.
    const ResultSet rate = call.connection().query(
        QStringLiteral("select %1, 0 from T_L_CLIENTLEVEL_DETAIL where T_L_CLIENTLEVEL_ID=:level and "
                       "T_L_SHOP_ID=:shop and DISCRATE is not null "
                       "union all select %2, 1 from T_L_CLIENTLEVEL where ID=:level order by 2")
            .arg(Procedure::StoredNumber(QStringLiteral("DISCRATE")),
                 QStringLiteral("cast(isnull(DISCRATE,1) as nvarchar(40))")),
        {{QStringLiteral("level"), levelId}, {QStringLiteral("shop"), shopId}});
    Currency value;
    // A level ID with no row, or a value ReadStored cannot read, falls back to 1.
    return !rate.rows.isEmpty() && Procedure::ReadStored(rate.rows.first().value(0), value) ? value : Currency::Yuan;
}

// FUN_GETDISCRATE's callback; the engine receives a double, though MemberRate keeps the exact
// Currency.
QVariant DiscountRate(RoutineCall &call)
{
    return MemberRate(call, call.text(kMember), call.text(kShop)).ToDouble();
}

// NULL in gives NULL out, not an empty string.
QVariant PinyinOf(RoutineCall &call)
{
    const QVariant text = call.arg(0);
    return text.isNull() ? QVariant() : QVariant(GetPinyinInitials(text.toString()));
}

// Filled positionally from FindCoupon's select list, so a new field needs a matching column in the
// same place there.
struct Coupon {
    QString typeId;
    QString memberId;
    bool sent = false;
    bool used = false;
    bool stopped = false;
    Currency limit;
    int timeLimit = 0;
    QDate begin;
    QDate end;
    QDate issued;
    int days = 0;
    int dayUses = 0;
};

// Returns nullopt when no coupon has the code. Through the isnull defaults, missing flags read as
// false and a missing AMTLIMIT as 0. A missing TIMELIMIT reads as 0, which IsInForce treats as
// having no date limit.
std::optional<Coupon> FindCoupon(RoutineCall &call, const QString &code)
{
    const ResultSet rows = call.connection().query(
        QStringLiteral("select C.T_L_COUPON_TYPE_ID, isnull(C.T_L_CLIENT_ID,''), isnull(C.ISSEND,0), "
                       "isnull(C.ISUSED,0), isnull(T.ISSTOP,0), cast(isnull(T.AMTLIMIT,0) as nvarchar(40)), "
                       "isnull(T.TIMELIMIT,0), "
                       "T.BEGINDATE, T.ENDDATE, C.CREATEDATE, isnull(T.INCDAY,0), isnull(T.DAYUSELIMIT,0) "
                       "from T_L_COUPON C join T_L_COUPON_TYPE T on T.ID=C.T_L_COUPON_TYPE_ID where C.CODE=:code"),
        {{QStringLiteral("code"), code}});
    if (rows.rows.isEmpty())
        return std::nullopt;
    const QVariantList &r = rows.rows.first();
    return Coupon{r.value(0).toString(),
                  r.value(1).toString(),
                  r.value(2).toInt() == 1,
                  r.value(3).toInt() == 1,
                  r.value(4).toInt() == 1,
                  Procedure::StoredOrZero(r.value(5)),
                  r.value(6).toInt(),
                  r.value(7).toDateTime().date(),
                  r.value(8).toDateTime().date(),
                  r.value(9).toDateTime().date(),
                  r.value(10).toInt(),
                  r.value(11).toInt()};
}

// TIMELIMIT 1: permanent; 2: between the type's dates; 3: INCDAY days, the
// day of issue the first of them.
bool IsInForce(const Coupon &coupon, const QDate &today)
{
    // A missing begin or end date leaves that side open, and both bounds are inclusive, so a
    // coupon whose type ends on day D still passes on D.
    if (coupon.timeLimit == 2)
        return (!coupon.begin.isValid() || coupon.begin <= today) && (!coupon.end.isValid() || today <= coupon.end);
    // Example: issued on day D with INCDAY 3, it passes on D, D+1 and D+2 and is refused from D+3.
    // An invalid issue date never passes.
    if (coupon.timeLimit == 3)
        return coupon.issued.isValid() && today < coupon.issued.addDays(coupon.days);
    // TIMELIMIT 1 and any value other than 2 or 3 set no date limit.
    return true;
}

// Counts the member's coupons of this type marked used since midnight today. The current coupon is
// not yet marked when this runs, so a limit of 2 still allows a use when one is already used. A
// result with no rows reads as 0.
qint64 UsesToday(RoutineCall &call, const Coupon &coupon, const QString &memberId)
{
    const ResultSet count = call.connection().query(
        QStringLiteral("select count(*) from T_L_COUPON where T_L_COUPON_TYPE_ID=:type and ISUSED=1 and "
                       "T_L_CLIENT_ID=:member and USEDATE>=:today"),
        {{QStringLiteral("type"), coupon.typeId},
         {QStringLiteral("member"), memberId},
         {QStringLiteral("today"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"))}});
    return count.rows.value(0).value(0).toLongLong();
}

// FUN_CHECKCOUPON's callback; an empty string means the coupon may pay.
QVariant CheckCoupon(RoutineCall &call)
{
    return CouponRefusal(call, call.text(QStringLiteral("@CODE")), call.text(kMember),
                         Procedure::MoneyArg(call, "@AMT"));
}

// Parameters for IDs and the coupon code, declared NVARCHAR(50).
RoutineParameter Text(const char *name)
{
    return {QLatin1String(name), QStringLiteral("NVARCHAR(50)")};
}

}   // namespace

Currency MemberRate(RoutineCall &call, const QString &member, const QString &shop)
{
    return LevelRate(call, MemberLevel(call, member), shop);
}

// The checks run in a fixed order and the first one that fails decides the message. The code is
// trimmed before lookup.
QString CouponRefusal(RoutineCall &call, const QString &code, const QString &member, Currency amount)
{
    const std::optional<Coupon> coupon = FindCoupon(call, code.trimmed());
    // An unsent coupon gets the same refusal as an unknown code.
    if (!coupon || !coupon->sent)
        return CouponCheckText::Unknown;
    if (coupon->used)
        return CouponCheckText::Used;
    if (coupon->stopped)
        return CouponCheckText::Stopped;
    if (!IsInForce(*coupon, QDate::currentDate()))
        return CouponCheckText::OutOfDate;
    // Compared in fen: with a limit of 100.00, an amount of 99.99 is refused and 100.00 passes.
    if (amount.ToFen() < coupon->limit.ToFen())
        return CouponCheckText::BelowLimit;
    // A coupon with no member may be used by anyone, the walk-in customer included. The member ID
    // is compared case-insensitively.
    if (!coupon->memberId.isEmpty() && coupon->memberId.compare(member, Qt::CaseInsensitive) != 0)
        return CouponCheckText::OtherMember;
    // DAYUSELIMIT 0 means no daily limit, and only then is the count query skipped.
    if (coupon->dayUses > 0 && UsesToday(call, *coupon, member) >= coupon->dayUses)
        return CouponCheckText::DayLimit;
    return QString();
}

// The inline functions bind ?1 and ?2 in the order of their parameter lists, so
// FUN_VIW_SELGOODS_ALL must list the member first and the shop second, as kMemberGoods expects.
void RegisterCheckoutRoutines(RoutineSet &routines)
{
    routines.addInlineTableFunction(QStringLiteral("FUN_VIW_SELGOODS"), {Text("@T_L_SHOP_ID")}, GoodsColumns(),
                                    kShopGoods);
    routines.addInlineTableFunction(QStringLiteral("FUN_VIW_SELGOODS_ALL"),
                                    {Text("@T_L_CLIENT_ID"), Text("@T_L_SHOP_ID")}, GoodsColumns(), kMemberGoods);
    routines.addScalarFunction(QStringLiteral("FUN_GETDISCRATE"), {Text("@T_L_CLIENT_ID"), Text("@T_L_SHOP_ID")},
                               DiscountRate);
    routines.addScalarFunction(QStringLiteral("FUN_F_GETHZPY"),
                               {{QStringLiteral("@TEXT"), QStringLiteral("NVARCHAR(4000)")}}, PinyinOf);
    routines.addScalarFunction(
        QStringLiteral("FUN_CHECKCOUPON"),
        {Text("@CODE"), Text("@T_L_CLIENT_ID"), {QStringLiteral("@AMT"), QStringLiteral("MONEY")}}, CheckCoupon);
}
