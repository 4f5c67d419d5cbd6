/*
 * Defines the shift-handover figures and builds the texts around them: display strings, totals,
 * and the SQL sent for the handover procedures, reports and cancellation. kFigures is the one
 * table of figures; ComputeTotals derives ALLAMT and NEWLAST from the cash figures, the formatters
 * turn values into display strings, and JbSumCall walks kCallOrder to pass every figure to
 * PRO_JBSUM in its parameter order. The query builders splice each value in as a QuotedStr literal
 * rather than binding parameters. Cancelling a handover runs CancelHandoverStatement, then
 * HandoverLeftQuery, and writes CancelHandoverLogText.
 */
#include "figures/CalcSum.h"

#include "platform/base/SqlLiteral.h"

namespace {

// Every name in kCallOrder has an entry here; JbSumCall dereferences FindHandoverFigure's result
// without a null check and relies on that.
const QList<HandoverFigure> kFigures{
    {"LASTAMT", "末次当班结余：", true, 0, FigureSource::LastHandover},
    {"NEWCLIENTIN", "办卡押金收入：", true, 0, FigureSource::Procedure},
    {"COSTIN", "现金消费收入：", true, 0, FigureSource::Procedure},
    {"CHARGEIN", "现金充值收入：", true, 0, FigureSource::Procedure},
    {"CHANGEIN", "换卡补卡收入：", true, 0, FigureSource::Procedure},
    {"BACKIN", "退卡现金支出：", true, 0, FigureSource::Procedure},
    {"CARDSALEIN", "售卡现金收入：", true, 0, FigureSource::Procedure},
    {"ALLAMT", "营业款总额：", true, 0, FigureSource::Computed},
    {"OTHERIN", "其它收入/支出：", true, 0, FigureSource::Entered},
    {"UPLOAD", "上交营业款：", true, 0, FigureSource::Entered},
    {"NEWLAST", "交班金额：", true, 0, FigureSource::Computed},
    {"NEWCLIENTCOUNT", "登记会员个数：", false, 1, FigureSource::Procedure},
    {"COSTJC", "计次商品消费数量：", false, 1, FigureSource::Procedure},
    {"CARDCOST", "储值扣款额：", true, 1, FigureSource::Procedure},
    {"GIFTCOUNT", "礼品兑换数量：", false, 1, FigureSource::Procedure},
    {"JFCOST", "积分抵现金额：", true, 1, FigureSource::Procedure},
    {"BANKCOST", "银行卡收入：", true, 1, FigureSource::Procedure},
    {"OTHERCOST", "其它结算收入：", true, 1, FigureSource::Procedure},
    {"CHANGECOUNT", "挂失/补卡数量：", false, 1, FigureSource::Procedure},
    {"BACKCARD", "会员退卡数量：", false, 1, FigureSource::Procedure},
    {"DHJF", "累计兑换积分：", false, 1, FigureSource::Procedure},
    {"COSTJS", "计时项目消费数量：", false, 1, FigureSource::Procedure},
    {"ALIPAYCOST", "支付宝收入：", true, 1, FigureSource::Procedure},
    {"WXPAYCOST", "微信收入：", true, 1, FigureSource::Procedure},
    {"COUPONCOST", "优惠券抵用：", false, 1, FigureSource::Procedure},
    {"PAVLENCOST", "移动支付收入：", true, 1, FigureSource::Procedure},
};

// PRO_JBSUM's figures after ID, shop, operator, start and end.
const char *const kCallOrder[] = {
    "LASTAMT",     "NEWCLIENTIN", "CHARGEIN",   "COSTIN",         "CHANGEIN",  "BACKIN",    "ALLAMT",
    "OTHERIN",     "UPLOAD",      "NEWLAST",    "NEWCLIENTCOUNT", "CARDCOST",  "JFCOST",    "BANKCOST",
    "OTHERCOST",   "ALIPAYCOST",  "WXPAYCOST",  "COSTJC",         "COSTJS",    "GIFTCOUNT", "DHJF",
    "CHANGECOUNT", "BACKCARD",    "COUPONCOST", "CARDSALEIN",     "PAVLENCOST"};

// The figures whose sum is ALLAMT; each is added as it stands, with no sign applied.
const char *const kCashFigures[] = {"LASTAMT", "NEWCLIENTIN", "COSTIN", "CHARGEIN", "CHANGEIN", "BACKIN", "CARDSALEIN"};

const QList<ShiftDetailTab> kDetailTabs{
    {"新增会员", "RPT_SUM_CLIENT", "SELECT * FROM VIW_T_L_CLIENT where 1=1 "},
    {"充值明细", "RPT_SUM_CHARGE", "SELECT * FROM RPT_T_L_CHARGE where 1=1 "},
    {"消费明细", "RPT_SUM_COST", "SELECT * FROM RPT_T_L_COST where 1=1 "},
    {"挂失/换卡明细", "RPT_SUM_CHANGECARD", "SELECT * FROM T_L_CHANGERECORD where 1=1 "},
    {"退卡明细", "RPT_SUM_BACK", "SELECT * FROM  T_L_BACK where 1=1 "},
    {"账务明细", "RPT_SUM_CASH", "SELECT * FROM  VIW_CASH_DETAIL where 1=1 "},
};

// Expects bare digits (callers pass absolute values) and inserts a comma every three from the
// right: "1234567" takes one at 4 and one at 1, giving "1,234,567".
QString Grouped(QString digits)
{
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

// A name absent from the map reads as a default-constructed Currency.
Currency Figure(const Figures &figures, const char *name)
{
    return figures.value(QLatin1String(name));
}

}   // namespace

const QList<HandoverFigure> &HandoverFigures()
{
    return kFigures;
}

// Case-insensitive; null for an unknown name.
const HandoverFigure *FindHandoverFigure(const QString &name)
{
    for (const HandoverFigure &figure : kFigures)
        if (name.compare(QLatin1String(figure.name), Qt::CaseInsensitive) == 0)
            return &figure;
    return nullptr;
}

// Overwrites any ALLAMT and NEWLAST already present. LASTAMT 100 and COSTIN 250 give ALLAMT 350;
// with OTHERIN 20 and UPLOAD 300, NEWLAST is 70.
void ComputeTotals(Figures &figures)
{
    Currency all;
    for (const char *name : kCashFigures)
        all = all + Figure(figures, name);
    figures.insert(QStringLiteral("ALLAMT"), all);
    figures.insert(QStringLiteral("NEWLAST"), all + Figure(figures, "OTHERIN") - Figure(figures, "UPLOAD"));
}

// Integer division truncates toward zero, so adding half a unit with the value's sign rounds half
// away from zero: 2.5 to 3, -2.5 to -3, 2.4 to 2.
Currency RoundToWhole(Currency value)
{
    const qint64 half = value.Units() < 0 ? -Currency::UnitsPerWhole / 2 : Currency::UnitsPerWhole / 2;
    return Currency::FromUnits((value.Units() + half) / Currency::UnitsPerWhole * Currency::UnitsPerWhole);
}

// The sign goes before the grouped yuan and the fen are padded to two digits: -1234.5 gives "
// ￥-1,234.50".
QString MoneyFigureText(Currency value)
{
    const qint64 fen = value.ToFen();
    return QStringLiteral(" ￥") + (fen < 0 ? QStringLiteral("-") : QString())
           + Grouped(QString::number(qAbs(fen) / 100)) + QLatin1Char('.')
           + QStringLiteral("%1").arg(qAbs(fen) % 100, 2, 10, QLatin1Char('0'));
}

// Rounds to a whole number first, then groups the digits after any sign.
QString CountFigureText(Currency value)
{
    const qint64 whole = RoundToWhole(value).Units() / Currency::UnitsPerWhole;
    return QLatin1Char(' ') + (whole < 0 ? QStringLiteral("-") : QString()) + Grouped(QString::number(qAbs(whole)));
}

QString FigureText(const HandoverFigure &figure, Currency value)
{
    return figure.money ? MoneyFigureText(value) : CountFigureText(value);
}

QString ShiftTimeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString ShiftWindowText(const QString &startTime, const QString &endTime)
{
    // An empty start shows a fixed label in place of a time.
    return (startTime.isEmpty() ? QStringLiteral("系统启用") : startTime) + QStringLiteral("--") + endTime;
}

// The user's newest handover by end date, with its end time and NEWLAST, the balance the next
// shift starts from.
QString LatestHandoverQuery(const QString &userId)
{
    return QStringLiteral("select top 1 ENDDATE,NEWLAST from T_L_JBSUM where CREATEUSER=") + QuotedStr(userId)
           + QStringLiteral(" order by ENDDATE DESC");
}

QString CalcSumCall(const QString &startTime, const QString &endTime, const QString &userId)
{
    return QStringLiteral("exec PRO_GETCALCSUM ") + QuotedStr(startTime) + QLatin1Char(',') + QuotedStr(endTime)
           + QLatin1Char(',') + QuotedStr(userId);
}

// Five quoted keys, then every figure in the procedure's parameter order; money goes as is and
// counts are rounded to whole, and a figure missing from the map is sent as a default Currency.
QString JbSumCall(const HandoverCall &call, const Figures &figures)
{
    QStringList arguments{QuotedStr(call.id), QuotedStr(call.shopId), QuotedStr(call.userId), QuotedStr(call.startTime),
                          QuotedStr(call.endTime)};
    for (const char *name : kCallOrder) {
        const Currency value = Figure(figures, name);
        arguments << (FindHandoverFigure(QLatin1String(name))->money ? value : RoundToWhole(value)).ToText();
    }
    return QStringLiteral("exec PRO_JBSUM ") + arguments.join(QLatin1Char(','));
}

const QList<ShiftDetailTab> &ShiftDetailTabs()
{
    return kDetailTabs;
}

QString ShiftDetailQuery(const ShiftDetailTab &tab, const QString &startTime, const QString &endTime,
                         const QString &userId)
{
    // The base texts end in "where 1=1 ", so every condition can be appended with "and".
    QString sql = QString::fromUtf8(tab.base);
    // An empty start puts no lower bound; the start is inclusive and the end exclusive.
    if (!startTime.isEmpty())
        sql += QStringLiteral(" and CREATEDATE>=") + QuotedStr(startTime);
    return sql + QStringLiteral(" and CREATEDATE<") + QuotedStr(endTime) + QStringLiteral(" and CREATEUSER=")
           + QuotedStr(userId) + QStringLiteral(" ORDER BY CREATEDATE");
}

QString HandoverHistoryQuery(bool administrator, const QString &userId)
{
    // An administrator sees every user's handovers, others only their own.
    return administrator ? QStringLiteral("select * from VIW_T_L_JBSUM order by CREATEDATE DESC")
                         : QStringLiteral("select * from VIW_T_L_JBSUM where CREATEUSER=") + QuotedStr(userId)
                               + QStringLiteral(" order by CREATEDATE DESC");
}

// Any till row or handover by this user at or after the given end time means business already
// follows it.
QStringList BusinessAfterQueries(const QString &userId, const QString &endTime)
{
    const QString tail = QStringLiteral(" where CREATEUSER=") + QuotedStr(userId);
    return {QStringLiteral("select 1 from T_D_COSTCASH") + tail + QStringLiteral(" and CREATEDATE>=")
                + QuotedStr(endTime),
            QStringLiteral("select 1 from T_L_JBSUM") + tail + QStringLiteral(" and ENDDATE>=") + QuotedStr(endTime)};
}

QString LaterHandoverQuery(const QString &id, const QString &userId, const QDateTime &endDate)
{
    return QStringLiteral("select 1 from T_L_JBSUM where ENDDATE>=") + QuotedStr(ShiftTimeText(endDate))
           + QStringLiteral(" and CREATEUSER=") + QuotedStr(userId) + QStringLiteral(" and ID<>") + QuotedStr(id);
}

// Deletes only when no other handover by the same user ends at or after this one, so only the
// user's latest can go; a row still found by HandoverLeftQuery afterwards shows the condition held
// it back.
QString CancelHandoverStatement(const QString &id)
{
    return QStringLiteral("delete from T_L_JBSUM where ID=") + QuotedStr(id)
           + QStringLiteral(" and not exists (select 1 from T_L_JBSUM L where L.CREATEUSER=T_L_JBSUM.CREATEUSER "
                            "and L.ENDDATE>=T_L_JBSUM.ENDDATE and L.ID<>T_L_JBSUM.ID)");
}

QString HandoverLeftQuery(const QString &id)
{
    return QStringLiteral("select 1 from T_L_JBSUM where ID=") + QuotedStr(id);
}

QString CancelHandoverLogText(const QDateTime &createDate)
{
    return QStringLiteral("取消末次交班数据，交班时间为【") + ShiftTimeText(createDate) + QStringLiteral("】");
}
