// Network mode's road test: each desktop road, carried through a real
// tessvik-server by an operator holding only that screen's rights, with the
// calls its screen makes (the desktop's own statement builders, through
// WorkDB on a network-mode MainConn); the same road tried by an operator
// without those rights is refused and changes nothing. Roads the desktop
// lets any operator take are carried by an operator holding no right.
#include "NetworkRoads.h"
#include "ServerFixture.h"

#include "cashier/CheckoutModel.h"
#include "cashier/CountBalances.h"
#include "cashier/CountOperations.h"
#include "cashier/CouponTypes.h"
#include "cashier/GoodsCost.h"
#include "cashier/MoneyCalls.h"
#include "cashier/PointsExchange.h"
#include "cashier/TimedDesk.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/SmsGateway.h"
#include "core/login/OperatorSql.h"
#include "database/ShopDatabase.h"
#include "figures/CalcSum.h"
#include "members/MemberList.h"
#include "members/MemberPassword.h"
#include "members/OpeningBalances.h"
#include "members/PointsClearing.h"
#include "members/SavedSearches.h"
#include "platform/base/Pkg.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/GridColumn.h"
#include "report/PrintStore.h"
#include "screens/GridStyles.h"
#include "screens/ListQuery.h"
#include "screens/MenuSet.h"
#include "screens/ReportQuery.h"
#include "services/CouponSending.h"
#include "services/PayFlow.h"
#include "services/PayJournal.h"
#include "services/PayRows.h"
#include "services/PaymentReports.h"
#include "stock/StockBill.h"
#include "support/TempProgramFolder.h"

#include <QDate>
#include <QDateTime>
#include <QMap>

#include <functional>
#include <memory>

namespace network_roads {
namespace {

// A dictionary list opens by its menu row, whose CODE is the module's name.
const QString kMembers = QStringLiteral("T_L_CLIENT");
// Like kMembers, these module names are both the rights the lists check and the tables they edit.
const QString kGoods = QStringLiteral("T_L_GOODS");
const QString kOperators = QStringLiteral("T_L_EMPLOY");

// A checkout packet that pays the whole amount in cash; ACTUALAMT and CASHCOST carry the same
// text, for example "100" for the 100.00 top-up.
Pkg CashCheckout(const QString &amount)
{
    Pkg checkout;
    checkout.Insert(QStringLiteral("ACTUALAMT"), amount);
    checkout.Insert(QStringLiteral("CASHCOST"), amount);
    return checkout;
}

// The typed counterpart of CashCheckout: the actual amount and the cash are both the full amount.
CheckoutValues CashValues(Currency amount)
{
    CheckoutValues values;
    values.actual = amount;
    values.cash = amount;
    return values;
}

// The bill's code is its ID, and it is dated now under kShop. Only a transfer kind gets kOtherShop
// as its receiving shop; other kinds leave it empty.
BillMaster StockMaster(const StockBillKind &kind, const QString &billId, const QString &user)
{
    BillMaster master;
    master.billId = billId;
    master.code = billId;
    master.date = QDate::currentDate();
    master.created = QDateTime::currentDateTime();
    master.user = user;
    master.shop = kShop;
    master.inShop = kind.IsTransfer() ? kOtherShop : QString();
    master.type = kind.defaultType;
    return master;
}

// The table always comes from a StockBillKinds entry's modName, so FindStockBillKind finds the
// kind it dereferences.
QString StockBillSql(const QString &table, const QString &billId, const QString &user)
{
    const StockBillKind &kind = *FindStockBillKind(table);
    // One detail line for goods g1, with ID billId + "-1" and the amounts 1.00 and 2.00.
    const QList<BillLine> lines{
        {billId + QStringLiteral("-1"), QStringLiteral("g1"), Currency::FromFen(100), Currency::FromFen(200)}};
    return SaveStockBillSql(kind, StockMaster(kind, billId, user), lines, false);
}

// The pay window's journal row and payment row, as a paid Alipay answer writes them.
QString AlipayPayment(const Side &s)
{
    // A 5.00 Alipay order whose trade number "AT-" plus the side's id stays unique per side.
    PayOrder order;
    order.service = PayService::Alipay;
    order.tradeNo = QStringLiteral("AT-") + s.id;
    order.amount = Currency::FromFen(500);
    order.title = QStringLiteral("会员充值");
    QString error;
    // The journal is opened first, and order.journalId is read only after that. A failed open with
    // no error text still reports a non-empty message, so the road never reads as a success.
    if (PayJournal::Open(order, error) != PayJournal::Opened::Yes)
        return error.isEmpty() ? QStringLiteral("journal not opened") : error;
    // The answer fields echo the order: out_trade_no is the order's own trade number, and trade_no
    // is the service's number "AX-" plus the id.
    const QHash<QString, QString> fields{
        {"trade_no", "AX-" + s.id}, {"out_trade_no", order.tradeNo}, {"gmt_payment", "2024-05-01 10:00:00"}};
    const QHash<QString, QString> amounts{{"total_amount", "5"}, {"receipt_amount", "5"}, {"buyer_pay_amount", "5"}};
    // The column lookup returns nullopt for a column the answer lacks, and the field's value
    // otherwise.
    const QString call = PayRows::RowCall(Procedure::kSaveAlipayRow, order.journalId, amounts,
                                          [&](const QString &column) -> std::optional<QString> {
                                              if (!fields.contains(column))
                                                  return std::nullopt;
                                              return fields.value(column);
                                          });
    // As with the journal, an empty error on failure is replaced by a fixed text, so failure never
    // comes back as an empty string.
    if (!PayRows::Save(call, error))
        return error.isEmpty() ? QStringLiteral("payment row not written") : error;
    return {};
}

// The refund of the seeded Alipay payment and its bill's cancel, as the
// payment report does after the service refunded.
QString AlipayRefund(const Side &s)
{
    // The numbers tie to SeedAlipayPaidTopUp with prefix "ap". On side H, the trade number "ap-XH"
    // is the seeded trade_no and the pay row "ap-H" is the seeded T_L_ALIPAY ID.
    PayOrder order;
    order.service = PayService::Alipay;
    order.refund = true;
    order.tradeNo = QStringLiteral("ap-X") + s.tag;
    order.amount = Currency::FromFen(500);
    order.title = QStringLiteral("退款");
    order.payRowId = QStringLiteral("ap-") + s.tag;
    QString error;
    if (PayJournal::Open(order, error) != PayJournal::Opened::Yes)
        return error.isEmpty() ? QStringLiteral("journal not opened") : error;
    // The refund is marked in the journal before the bill is cancelled; each step returns its own
    // error and stops the road.
    if (!PayJournal::MarkRefunded(order, error))
        return error.isEmpty() ? QStringLiteral("refund not marked") : error;
    // The cancel goes through the Alipay report's module with the pay row's ID, under the side's
    // user.
    return Exec(CancelBillStatement(AlipayReport().module, order.payRowId, s.user, QStringLiteral("退款")));
}

// A top-up paid by Alipay under the administrator, its payment row refunded or not.
QString SeedAlipayPaidTopUp(const Side &s, const QString &prefix, bool refunded)
{
    // The top-up is paid by Alipay, and its TRADENO is prefix + "-T" + tag, the same value the
    // payment row stores as out_trade_no.
    Pkg checkout;
    checkout.Insert(QStringLiteral("ACTUALAMT"), QStringLiteral("5"));
    checkout.Insert(QStringLiteral("ALIPAYCOST"), QStringLiteral("5"));
    checkout.Insert(QStringLiteral("TRADENO"), prefix + QStringLiteral("-T") + s.tag);
    // The charge stands under the administrator "-1" with bill ID prefix + "-B" + tag, for 5.00
    // due and 5.00 paid.
    ChargeCall call{{prefix + QStringLiteral("-B") + s.tag, s.member, kShop, QStringLiteral("-1")},
                    Currency::FromFen(500),
                    Currency(),
                    Currency::FromFen(500),
                    QString(),
                    QString()};
    // The payment row's ID is prefix + "-" + tag, for example "rv-H", which report_bill_reversal
    // cancels.
    const QString row = prefix + QStringLiteral("-") + s.tag;
    // The payment row, the charge call and, when refunded is set, the update with IsReturn=1 and
    // ReturnAmt=5 run as one batch.
    return QStringLiteral("insert into T_L_ALIPAY(ID, trade_no, out_trade_no, total_amount, IsReturn, CREATEUSER, "
                          "T_L_SHOP_ID) values('%1', '%2-X%3', '%2-T%3', 5, 0, '-1', '-1') ")
               .arg(row, prefix, s.tag)
           + ChargeCallSql(call, checkout, ProbeChargeGroups())
           + (refunded ? QStringLiteral(" update T_L_ALIPAY set IsReturn=1, ReturnAmt=5 where ID='%1'").arg(row)
                       : QString());
}

// A dictionary editor's new record: ID and CODE the side's, saved under the session's operator.
QString NewRecord(const QString &table, const Side &s, const QList<std::pair<QString, QString>> &values)
{
    // The "where 1=2" select brings the table's columns with no rows, so Append starts the only
    // row.
    return SavePacket(table, "select * from " + table + " where 1=2", [&](DataSet &rows) {
        rows.Append();
        rows.FieldByName("ID").SetValue(s.id);
        rows.FieldByName("CODE").SetValue(s.id);
        rows.FieldByName("CREATEUSER").SetValue(s.user);
        // The extra values are set after ID, CODE and CREATEUSER, so an entry for one of those
        // would overwrite it.
        for (const auto &[field, value] : values)
            rows.FieldByName(field).SetValue(value);
        rows.Post();
    });
}

// An editor's change of a record's NAME.
QString Rename(const QString &table, const QString &id, const QString &name)
{
    // The record is read by its ID and its NAME is changed through Edit and Post on that row.
    return SavePacket(table, "select * from " + table + " where ID=" + QuotedStr(id), [&](DataSet &rows) {
        rows.Edit();
        rows.FieldByName("NAME").SetValue(name);
        rows.Post();
    });
}

// The package p1 is seeded with PRICE 150, so a due of 15000 fen (150.00) is its full price, paid
// entirely in cash. Two roads with different rights share this call.
QString PackageTopUp(const Side &s)
{
    ChargeJcPackageCall call;
    call.id = s.id;
    call.member = s.member;
    call.shop = kShop;
    call.user = s.user;
    call.package = "p1";
    call.due = Currency::FromFen(15000);
    call.checkout = CashValues(call.due);
    return Exec(ChargeJcPackageSql(call, ProbeCountParameters("PRO_SAVECHARGEJC_TC")));
}

// Each stock bill kind gives two roads, keyed modName + "_save" and modName + "_cancel". Each
// watches the master table, its detail table (the name plus "D") and T_L_STOCK.
QList<Road> StockBillRoads()
{
    QList<Road> roads;
    for (const StockBillKind &kind : StockBillKinds()) {
        const QString table = kind.modName;
        const QStringList tables{table, table + QStringLiteral("D"), QStringLiteral("T_L_STOCK")};
        roads.append({table + QStringLiteral("_save"),
                      kind.title + QStringLiteral(" 保存"),
                      {table, ModuleRight::New(table)},
                      tables,
                      {},
                      [table](const Side &s) { return Exec(StockBillSql(table, s.id, s.user)); }});
        // The cancel road seeds a bill "sb-" + table + tag under the administrator "-1", then
        // cancels it as the side's user. T_L_CANCELBILL is watched as well.
        roads.append({table + QStringLiteral("_cancel"),
                      kind.title + QStringLiteral(" 撤销"),
                      {table, ModuleRight::Delete(table)},
                      tables + QStringList{QStringLiteral("T_L_CANCELBILL")},
                      [table](const Side &s) {
                          return StockBillSql(table, QStringLiteral("sb-") + table + s.tag, QStringLiteral("-1"));
                      },
                      [table](const Side &s) {
                          return Exec(CancelBillSql(table, QStringLiteral("sb-") + table + s.tag, s.user));
                      }});
    }
    return roads;
}

// Roads that act on a member use the side's own seeded member, so the refused side and the
// permitted side never touch each other's row.
QList<Road> MemberRoads()
{
    return {
        {"member_new",
         "新会员登记",
         {ModuleRight::New(kMembers)},
         {"T_L_CLIENT"},
         {},
         [](const Side &s) {
             // The new member is saved under level "lv" and kShop; its ID and CODE are the side's
             // id.
             return NewRecord("T_L_CLIENT", s,
                              {{"NAME", "新会员"}, {"T_L_CLIENTLEVEL_ID", "lv"}, {"T_L_SHOP_ID", kShop}});
         }},
        {"member_edit",
         "会员档案 修改",
         {kMembers, ModuleRight::Edit(kMembers)},
         {"T_L_CLIENT"},
         {},
         [](const Side &s) { return Rename("T_L_CLIENT", s.member, "改名" + s.tag); }},
        {"member_stop",
         "会员档案 停用",
         {kMembers, ScreenRight::kMemberStop},
         {"T_L_CLIENT"},
         {},
         [](const Side &s) { return Exec(SetClientStopSql(s.member, true)); }},
        // 重置密码 is the member form's button; the list has none.
        {"member_password_reset",
         "查询会员信息 重置密码",
         {ScreenRight::kMemberInfo, ScreenRight::kMemberResetPassword},
         {"T_L_CLIENT"},
         {},
         [](const Side &s) { return Exec(ResetPasswordSql(s.member, QStringLiteral("8888"))); }},
        {"member_import",
         "EXCEL导入 会员",
         {ScreenRight::kExcelImport, ModuleRight::Import(kMembers)},
         {"T_L_CLIENT"},
         {},
         [](const Side &s) {
             // The insert and the procedure call go in one Exec; the quoted id fills %1 and the
             // quoted user fills %2 in both.
             return Exec(QStringLiteral("insert into T_L_CLIENT ([ID],[CODE],[NAME],[T_L_CLIENTLEVEL_ID],[T_L_SHOP_ID],"
                                        "[CREATEUSER]) values(%1,%1,N'导入',N'lv',N'-1',%2) exec PRO_IMPORTCLIENTAMT "
                                        "%1,100.5,20,N'-1',%2")
                             .arg(QuotedStr(s.id), QuotedStr(s.user)));
         }},
        {"opening_amount",
         "会员期初",
         {ScreenRight::kOpenings},
         {"T_L_CLIENT", "T_L_STARTAMT"},
         {},
         [](const Side &s) { return Exec(SaveOpeningAmountSql(s.member, Currency::FromFen(3000))); }},
        {"opening_points",
         "会员期初 积分",
         {ScreenRight::kOpenings},
         {"T_L_CLIENT", "T_L_STARTJF", "T_L_JF"},
         {},
         [](const Side &s) { return Exec(WholeOpeningBatch(OpeningKind::Points, s.member, QString(), 30)); }},
        {"opening_counts",
         "会员期初 计次",
         {ScreenRight::kOpenings},
         {"T_L_STARTJC", "T_L_JC_LAST"},
         {},
         [](const Side &s) { return Exec(WholeOpeningBatch(OpeningKind::Count, s.member, "jg1", 4)); }},
        // The list's deletes go by the row's ID, its member long gone too.
        {"opening_counts_delete",
         "会员期初 计次 删除",
         {ScreenRight::kOpenings},
         {"T_L_STARTJC"},
         [](const Side &s) {
             // The row points at member "gone-" plus the tag, which no T_L_CLIENT row has, so the
             // delete can only find it by its own ID "oc-" plus the tag.
             return QStringLiteral("insert into T_L_STARTJC(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) "
                                   "values(%1, %2, 'jg1', 3)")
                 .arg(QuotedStr("oc-" + s.tag), QuotedStr("gone-" + s.tag));
         },
         [](const Side &s) { return Exec(OpeningDeleteSql(OpeningKind::Count, "oc-" + s.tag)); }},
        {"opening_points_delete",
         "会员期初 积分 删除",
         {ScreenRight::kOpenings},
         {"T_L_STARTJF"},
         [](const Side &s) {
             return QStringLiteral("insert into T_L_STARTJF(ID, T_L_CLIENT_ID, JF) values(%1, %2, 7)")
                 .arg(QuotedStr("op-" + s.tag), QuotedStr("gone-" + s.tag));
         },
         [](const Side &s) { return Exec(OpeningDeleteSql(OpeningKind::Points, "op-" + s.tag)); }},
        {"opening_amount_delete",
         "会员期初 余额 删除",
         {ScreenRight::kOpenings},
         {"T_L_STARTAMT"},
         [](const Side &s) {
             return QStringLiteral("insert into T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) values(%1, %2, 30)")
                 .arg(QuotedStr("oa-" + s.tag), QuotedStr("gone-" + s.tag));
         },
         [](const Side &s) { return Exec(OpeningDeleteSql(OpeningKind::Amount, "oa-" + s.tag)); }},
    };
}

// Each cashier road builds its statement with the screen's own builder and probes the live
// procedure groups where the builder takes them.
QList<Road> CashierRoads()
{
    return {
        {"top_up",
         "会员储值充值",
         {ScreenRight::kTopUp},
         {"T_L_CLIENT", "T_L_CHARGE", "T_D_COSTCASH"},
         {},
         [](const Side &s) {
             // 10000 fen is 100.00 due and paid, and CashCheckout("100") pays the same amount in
             // cash.
             const ChargeCall call{{s.id, s.member, kShop, s.user},
                                   Currency::FromFen(10000),
                                   Currency(),
                                   Currency::FromFen(10000),
                                   QString(),
                                   QString()};
             return Exec(ChargeCallSql(call, CashCheckout("100"), ProbeChargeGroups()));
         }},
        {"quick_sale",
         "会员快速消费",
         {ScreenRight::kQuickSale},
         {"T_L_CLIENT", "T_L_COST", "T_D_COSTCASH"},
         {},
         [](const Side &s) {
             // This sale is paid from the card: CARDCOST of 10 matches the 1000-fen amount, and
             // the seeded AMT of 1000 covers it.
             Pkg checkout;
             checkout.Insert(QStringLiteral("ACTUALAMT"), QStringLiteral("10"));
             checkout.Insert(QStringLiteral("CARDCOST"), QStringLiteral("10"));
             const FastCostCall call{{s.id, s.member, kShop, s.user}, QString(), Currency::FromFen(1000), QString()};
             return Exec(FastCostCallSql(call, checkout, ProbeFastCostGroups()));
         }},
        {"goods_sale",
         "商品消费",
         {ScreenRight::kGoodsSale},
         {"T_L_CLIENT", "T_L_COST", "T_L_COSTD", "T_L_STOCK", "T_D_COSTCASH"},
         {},
         [](const Side &s) {
             // The detail is raw insert text for the line "<id>-1" of goods g1, with quantity,
             // price and amount of 1. The 100-fen total (1.00) matches that line.
             GoodsCostCall call;
             call.billId = s.id;
             call.memberId = s.member;
             call.shopId = kShop;
             call.userId = s.user;
             call.detail = QStringLiteral(
                               " insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, "
                               "AMT) values(%1,%2,'g1',1,1,1,1,1)")
                               .arg(QuotedStr(s.id + "-1"), QuotedStr(s.id));
             call.amount = Currency::FromFen(100);
             call.checkout = CashValues(Currency::FromFen(100));
             call.groups = ProbeCostCallGroups();
             return Exec(GoodsCostCallSql(call));
         }},
        {"count_top_up",
         "会员计次充值",
         {ScreenRight::kCountTopUp},
         {"T_L_CHARGE", "T_L_CHARGEJCD", "T_L_JC_LAST"},
         {},
         [](const Side &s) {
             // The goods jg2 and rule jr2 are seeded as AMT 12.5 for NUMBER 5, so a due of 1250
             // fen and 5 counts match the rule's own figures.
             ChargeJcCall call;
             call.id = s.id;
             call.member = s.member;
             call.shop = kShop;
             call.user = s.user;
             call.goods = "jg2";
             call.rule = "jr2";
             call.due = Currency::FromFen(1250);
             call.units = 1;
             call.counts = 5;
             call.checkout = CashValues(call.due);
             return Exec(ChargeJcSql(call, ProbeCountParameters("PRO_SAVECHARGEJC")));
         }},
        // 套餐充值 from the member form's button, which checks 会员计次充值.
        {"package_from_member_form",
         "会员档案 套餐充值",
         {ScreenRight::kMemberInfo, ScreenRight::kCountTopUp},
         {"T_L_CHARGE", "T_L_CHARGEJCD", "T_L_JC_LAST"},
         {},
         PackageTopUp},
        {"package_from_menu_row",
         "计次套餐充值",
         {ScreenRight::kPackageTopUp},
         {"T_L_CHARGE", "T_L_CHARGEJCD", "T_L_JC_LAST"},
         {},
         PackageTopUp},
        {"count_sale",
         "会员计次消费",
         {ScreenRight::kCountSale},
         {"T_L_COSTJCD", "T_L_JC_LAST"},
         {},
         [](const Side &s) {
             // One count of jg1 is taken from the side's T_L_JC_LAST row, which is seeded with 10.
             CostJcCall call;
             call.id = s.id;
             call.member = s.member;
             call.shop = kShop;
             call.user = s.user;
             call.goods = "jg1";
             call.counts = 1;
             return Exec(CostJcSql(call));
         }},
        {"count_extend",
         "计次余额查询 延期",
         {ScreenRight::kCountBalances},
         {"T_L_JC_LAST"},
         {},
         [](const Side &s) { return Exec(ExtendCountBalanceStatement("j-" + s.member, QDate(2031, 1, 1))); }},
        {"points_exchange",
         "会员积分兑换",
         {ScreenRight::kPointsExchange},
         {"T_L_CLIENT", "T_L_JFDH", "T_L_COSTJFD", "T_L_STOCK"},
         {},
         [](const Side &s) {
             // The empty select gives the line dataset its columns; AddExchangeGoods then adds g1
             // (seeded DHJF 10), and ExchangeTotal sums the lines for the call.
             DBPkg lines;
             lines.SetConn(MainConn);
             QString error;
             if (!lines.DBSQL("select ID, MID, T_L_GOODS_ID, DHJF, QTY, JF from T_L_COSTJFD where 1=2", error))
                 return error;
             AddExchangeGoods(*lines.GetDS(), "g1", 10, s.id + "-1");
             const ExchangeCall call{s.id, s.member, kShop, s.user, ExchangeTotal(*lines.GetDS()), QString()};
             return Exec(ExchangeCallSql(call, *lines.GetDS()));
         }},
        {"points_clearing",
         "积分清零",
         {ScreenRight::kPointsClearing},
         {"T_L_CLIENT", "T_L_JF"},
         {},
         [](const Side &s) {
             // The member's current points are read first and passed as oldPoints, so the clearing
             // records what it removes.
             ClearJFCall call;
             call.id = s.id;
             call.memberId = s.member;
             call.shopId = kShop;
             call.userId = s.user;
             call.oldPoints = Read("select JF from T_L_CLIENT where ID=" + QuotedStr(s.member)).toDouble();
             return Exec(SaveClearJFSql(call));
         }},
        {"timed_check_out",
         "计时消费 出场",
         {ScreenRight::kTimedSale},
         {"T_L_COST_JS", "T_L_COST", "T_L_CLIENT", "T_D_COSTCASH"},
         [](const Side &s) {
             // The check-in is seeded at a fixed past start, under the administrator, as row "js-"
             // plus the tag.
             return QStringLiteral("insert into T_L_COST_JS(ID, CREATEUSER, CREATEDATE, T_L_CLIENT_ID, BEGINDATE, "
                                   "T_L_GOODS_JS_ID, T_L_SHOP_ID) values('js-%1', '-1', '2024-05-01 09:00:00', %2, "
                                   "'2024-05-01 09:00:00', 'gjs', '-1')")
                 .arg(s.tag, QuotedStr(s.member));
         },
         [](const Side &s) {
             // What the desk's list row shows is what the check-out settles.
             DBPkg desk;
             // The desk list is filtered by kShop and the member, and the check-out takes COST and
             // NOWDATE from the located row. If the row is missing, the road returns a text
             // instead of settling.
             desk.SetConn(MainConn);
             QString error;
             if (!desk.DBSQL(DeskListSql({kShop, s.member, QString(), QString()}), error))
                 return error;
             DataSet &rows = *desk.GetDS();
             if (!rows.Locate("ID", {"js-" + s.tag}))
                 return QStringLiteral("the check-in is not on the desk");
             const Currency cost = rows.FieldByName("COST").AsCurrency();
             Pkg checkout;
             checkout.Insert(QStringLiteral("ACTUALAMT"), cost.ToText());
             checkout.Insert(QStringLiteral("CARDCOST"), cost.ToText());
             const TimedCostCall call{
                 {"js-" + s.tag, s.member, kShop, s.user}, QString(), cost, rows.FieldByName("NOWDATE").AsDateTime()};
             return Exec(TimedCostCallSql(call, checkout, ProbeTimedCostGroups()));
         }},
        {"timed_cancel_check_in",
         "计时消费 取消入场",
         {ScreenRight::kTimedSale, ScreenRight::kTimedCancel},
         {"T_L_COST_JS"},
         [](const Side &s) {
             // This check-in starts at GETDATE(); its ID "jc-" plus the tag is what the cancel
             // removes.
             return QStringLiteral("insert into T_L_COST_JS(ID, CREATEUSER, CREATEDATE, T_L_CLIENT_ID, BEGINDATE, "
                                   "T_L_GOODS_JS_ID, T_L_SHOP_ID) values('jc-%1', '-1', GETDATE(), %2, GETDATE(), "
                                   "'gjs', '-1')")
                 .arg(s.tag, QuotedStr(s.member));
         },
         [](const Side &s) { return Exec(CancelCheckInSql("jc-" + s.tag)); }},
    };
}

// The coupon type's ID is the prefix plus the tag, for example "ctd" and "H" give "ctdH". The runs
// build the same ID, with AMT 10 and AMTLIMIT 10.
QString CouponTypeSeed(const Side &s, const QString &prefix)
{
    return QStringLiteral(
               "insert into T_L_COUPON_TYPE(ID, NAME, AMT, QTY, TIMELIMIT, ISSTOP, AMTLIMIT) values('%1%2', N'券%1%2', "
               "10, 100, 1, 0, 10)")
        .arg(prefix, s.tag);
}

// The amount limit of 1000 fen is 10.00, the same as the seeded AMTLIMIT.
CouponTypeValues CouponValues(const QString &name)
{
    CouponTypeValues values;
    values.name = name;
    values.amount = 10;
    values.quantity = 100;
    values.amountLimit = Currency::FromFen(1000);
    values.validity = CouponValidity::Permanent;
    values.message = CouponTypeText::DefaultMessage;
    return values;
}

QList<Road> MarketRoads()
{
    return {
        {"coupon_type_new",
         "制作电子券 新增",
         {ScreenRight::kCouponTypeEditor},
         {"T_L_COUPON_TYPE"},
         {},
         [](const Side &s) { return Exec(CouponTypeInsertSql(CouponValues("新券" + s.id), s.user)); }},
        {"coupon_type_edit",
         "制作电子券 修改",
         {ScreenRight::kCouponList, ScreenRight::kCouponTypeEditor},
         {"T_L_COUPON_TYPE"},
         [](const Side &s) { return CouponTypeSeed(s, "cte"); },
         [](const Side &s) { return Exec(CouponTypeUpdateSql(CouponValues("改券" + s.tag), "cte" + s.tag)); }},
        {"coupon_type_stop",
         "电子券管理 停用",
         {ScreenRight::kCouponList},
         {"T_L_COUPON_TYPE"},
         [](const Side &s) { return CouponTypeSeed(s, "cts"); },
         [](const Side &s) { return Exec(StopCouponTypeSql("cts" + s.tag, true)); }},
        {"coupon_type_delete",
         "电子券管理 删除",
         {ScreenRight::kCouponList, ModuleRight::Delete(ScreenRight::kCouponListModule)},
         {"T_L_COUPON_TYPE", "T_L_COUPON"},
         [](const Side &s) { return CouponTypeSeed(s, "ctd"); },
         [](const Side &s) { return Exec(DeleteCouponTypeSql("ctd" + s.tag)); }},
        {"coupon_send",
         "发送电子券",
         {ScreenRight::kCouponSending},
         {"T_L_COUPON", "T_L_SMSLOG"},
         [](const Side &s) { return CouponTypeSeed(s, "ctg"); },
         [](const Side &s) {
             // The code joins the tag with the current milliseconds modulo 100000, so the two
             // sides and repeated runs draw different codes unless those values coincide.
             const QString code = "CP" + s.tag + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000);
             // The claim must succeed first; its error stops the road before the SMS log row and
             // the confirmation are written.
             const QString claimed = Exec(ClaimCouponSql("ctg" + s.tag, s.member, code));
             if (!claimed.isEmpty())
                 return claimed;
             return Exec(SmsLogSql({s.member, "13900000000", "券号" + code, "100"}, s.user) + ConfirmCouponSql(code));
         }},
    };
}

// The edit and delete roads act on the side's own goods row from OwnRowsSql, never on the shared
// g1.
QList<Road> GoodsRoads()
{
    return {
        {"goods_new",
         "商品档案 新增",
         {kGoods, ModuleRight::New(kGoods)},
         {"T_L_GOODS"},
         {},
         [](const Side &s) {
             return NewRecord("T_L_GOODS", s, {{"NAME", "新商品"}});
         }},
        {"goods_edit",
         "商品档案 修改",
         {kGoods, ModuleRight::Edit(kGoods)},
         {"T_L_GOODS"},
         {},
         [](const Side &s) { return Rename("T_L_GOODS", s.goods, "改名" + s.tag); }},
        {"goods_delete",
         "商品档案 删除",
         {kGoods, ModuleRight::Delete(kGoods)},
         {"T_L_GOODS"},
         {},
         [](const Side &s) { return Exec(DeleteRowsBatch("T_L_GOODS", QString(), {s.goods})); }},
    };
}

// The refund and reversal roads seed a paid top-up under their own prefix, "ap" or "rv", so their
// rows never meet.
QList<Road> PayRoads()
{
    return {
        {"alipay_payment",
         "支付宝收款 (会员储值充值)",
         {ScreenRight::kTopUp},
         {"T_L_ALIPAY", "T_L_PAYJOURNAL"},
         {},
         AlipayPayment},
        {"alipay_refund",
         "支付宝交易记录 退款",
         {ScreenRight::kAlipayReport, DeletePrivilege(AlipayReport())},
         {"T_L_ALIPAY", "T_L_PAYJOURNAL", "T_L_CHARGE", "T_L_CLIENT", "T_D_COSTCASH"},
         [](const Side &s) { return SeedAlipayPaidTopUp(s, "ap", false); },
         AlipayRefund},
        // The report panel's 撤销单据 of a bill whose payment was refunded.
        {"report_bill_reversal",
         "支付宝交易记录 撤销单据",
         {ScreenRight::kAlipayReport, ScreenRight::kBillCancel},
         {"T_L_CHARGE", "T_L_CLIENT", "T_D_COSTCASH"},
         [](const Side &s) { return SeedAlipayPaidTopUp(s, "rv", true); },
         [](const Side &s) { return Exec(CancelBillStatement("RPT_ALIPAY_DETAIL", "rv-" + s.tag, s.user, "已退款")); }},
    };
}

// The handover runs from a fixed early start to now.
QList<Road> HandoverRoads()
{
    return {
        // 交班 opens from the quick bar for every operator.
        {"handover",
         "交班",
         {},
         {"T_L_JBSUM"},
         {},
         [](const Side &s) {
             // The shift covers 2000-01-01 to the current time, so it spans every seeded row.
             const HandoverCall call{s.id, kShop, s.user, "2000-01-01 00:00:00",
                                     ShiftTimeText(QDateTime::currentDateTime())};
             return Exec(JbSumCall(call, Figures()));
         }},
        {"handover_cancel",
         "交班 取消交班",
         {ScreenRight::kHandoverCancel},
         {"T_L_JBSUM"},
         [](const Side &s) {
             // The seeded handover "jb-" plus the tag is dated in 2030, under the side's user, for
             // the cancel to remove.
             return QStringLiteral("insert into T_L_JBSUM(ID, T_L_SHOP_ID, CREATEUSER, BEGINDATE, ENDDATE) "
                                   "values('jb-%1', '-1', '%2', '2030-01-01', '2030-01-02')")
                 .arg(s.tag, s.user);
         },
         [](const Side &s) { return Exec(CancelHandoverStatement("jb-" + s.tag)); }},
    };
}

// These roads act on the side's seeded employee "e-…", not on the operator who is logged in.
QList<Road> OperatorRoads()
{
    return {
        {"employ_new",
         "员工档案 新增",
         {kOperators, ModuleRight::New(kOperators)},
         {"T_L_EMPLOY"},
         {},
         [](const Side &s) {
             return NewRecord("T_L_EMPLOY", s, {{"NAME", "新员工"}, {"T_L_SHOP_ID", kShop}});
         }},
        // The Excel import saves each operator as the editor does, by change packet.
        {"employ_import",
         "EXCEL导入 员工",
         {ScreenRight::kExcelImport, ModuleRight::Import(kOperators)},
         {"T_L_EMPLOY"},
         {},
         [](const Side &s) {
             return NewRecord("T_L_EMPLOY", s, {{"NAME", "导入"}, {"T_L_SHOP_ID", kShop}});
         }},
        {"employ_edit",
         "员工档案 修改",
         {kOperators, ModuleRight::Edit(kOperators)},
         {"T_L_EMPLOY"},
         {},
         [](const Side &s) { return Rename("T_L_EMPLOY", s.employ, "改名" + s.tag); }},
        {"employ_delete",
         "员工档案 删除",
         {kOperators, ModuleRight::Delete(kOperators)},
         {"T_L_EMPLOY"},
         {},
         [](const Side &s) { return Exec(DeleteRowsBatch("T_L_EMPLOY", QString(), {s.employ})); }},
        {"employ_password",
         "员工档案 设置密码",
         {kOperators, ModuleRight::Edit(kOperators)},
         {"T_L_EMPLOY"},
         {},
         [](const Side &s) { return Exec(PasswordChangeSql(s.employ, "n3w" + s.tag)); }},
        {"user_rights",
         "用户权限设置",
         {kOperators, ScreenRight::kUserRights},
         {"T_L_USERPRI"},
         {},
         [](const Side &s) {
             // The target employee is granted two codes, and the list after them is empty.
             return Exec(SavePrivilegesSql(s.employ, {"TfrmF_Cost", "MNU_CASH"}, {}));
         }},
        {"user_rights_paste",
         "员工档案 粘贴权限",
         {kOperators, ScreenRight::kUserRights},
         {"T_L_USERPRI"},
         {},
         [](const Side &s) { return Exec(PastePrivilegesSql(s.employ, s.user)); }},
        {"shop_rights",
         "用户门店权限设置",
         {kOperators, ScreenRight::kShopRights},
         {"T_L_SHOP_PRI"},
         {},
         [](const Side &s) { return Exec(GrantShopsSql(s.employ, {kOtherShop})); }},
    };
}

// Each save writes a side-dependent value, or reads the existing row it updates.
QList<Road> SettingsRoads()
{
    return {
        {"system_options",
         "系统参数设置",
         {ScreenRight::kSystemOptions},
         {"T_F_ACCOPT"},
         {},
         [](const Side &s) {
             // FormTop becomes "11" on the N side and "12" on the H side, so the holder's write
             // differs from the refused side's attempt.
             return SaveOption("T_F_ACCOPT", "FormTop", s.tag == "N" ? QStringLiteral("11") : QStringLiteral("12"));
         }},
        {"menu_editor",
         "菜单控制器",
         {ScreenRight::kMenuEditor},
         {"T_L_MENU"},
         {},
         [](const Side &s) {
             // The existing menu row's ID is read and passed on, so the save updates TfrmF_About
             // rather than adding a row.
             const QString id = Read("select ID from T_L_MENU where CODE='TfrmF_About'");
             const PanelValues values{
                 {"CODE", "TfrmF_About"}, {"NAME", "关于" + s.tag}, {"PARENT", "MNU_HELP"}, {"ACTNAME", ""},
                 {"SEQ", "1000"},         {"MENULEVEL", "2"},       {"HIDE", "0"}};
             return Exec(MenuSaveSql(values, id, std::nullopt));
         }},
        {"print_template",
         "打印模版设置",
         {ScreenRight::kPrintTemplates},
         {"T_F_PRINT"},
         {},
         [](const Side &s) {
             PrintSetSave save;
             save.Id = s.id;
             save.ModText = QStringLiteral("会员充值");
             save.ModValue = QStringLiteral("VIW_PRINT_CHARGE");
             save.Name = "模版" + s.id;
             return Exec(PrintSetSaveBatch(save));
         }},
        {"operation_log_clear",
         "操作日志 清空",
         {ScreenRight::kOperationLog},
         {"T_L_LOG"},
         [](const Side &s) {
             // A log row is seeded so the table is not empty; the clear then deletes every T_L_LOG
             // row, not just this one.
             return QStringLiteral("insert into T_L_LOG(ID, LOGTYPE, T_L_EMPLOY_ID, CREATEDATE, DESCRIPTION) "
                                   "values('lg-%1', 3, '-1', GETDATE(), 'seed')")
                 .arg(s.tag);
         },
         [](const Side &) { return Exec(QStringLiteral("delete from T_L_LOG")); }},
    };
}

// What the desktop writes for any logged-in operator, without a privilege check.
QList<Road> HousekeepingRoads()
{
    // Most of these roads take an empty rights list, so the test runs only the holder side for
    // them.
    return {
        {"operation_log",
         "操作日志 (every screen's log line)",
         {},
         {"T_L_LOG"},
         {},
         [](const Side &s) {
             // WriteOperLog returns no result here, so the road always reports success, and only
             // the snapshot of T_L_LOG shows whether it wrote.
             WriteOperLog(3, "road " + s.id);
             return QString();
         }},
        {"grid_style",
         "列表样式保存",
         {},
         {"T_L_STYLE"},
         {},
         [](const Side &s) {
             GridLayout layout;
             layout.columns << ShownColumn("CODE", "卡号" + s.tag, true);
             layout.order << 0;
             // The save reports through a bool, and LastErrMsg gives its text on failure.
             return SaveGridStyle(layout, "RPT_SUM_CLIENT") ? QString() : LastErrMsg;
         }},
        {"saved_search",
         "高级搜索 保存方案",
         {},
         {"T_L_SUPERFIND"},
         {},
         [](const Side &s) { return Exec(InsertSavedSearchSql(s.id, "方案" + s.tag, "CODE=1", s.user)); }},
        {"held_sale",
         "商品消费 挂单",
         {},
         {"T_L_HANGUP", "T_L_HANGUPD"},
         {},
         [](const Side &s) {
             // The empty select gives the held-sale lines their columns; one line of 2 g1 is
             // appended and handed to HangupSql.
             DBPkg lines;
             lines.SetConn(MainConn);
             QString error;
             if (!lines.DBSQL("select T_L_GOODS_ID, QTY from T_L_HANGUPD where 1=2", error))
                 return error;
             lines.GetDS()->Append();
             lines.GetDS()->FieldByName("T_L_GOODS_ID").SetValue(QStringLiteral("g1"));
             lines.GetDS()->FieldByName("QTY").SetValue(2);
             lines.GetDS()->Post();
             return Exec(HangupSql(s.id, s.member, kShop, s.user, *lines.GetDS()));
         }},
        {"sms_log",
         "短信发送记录",
         {},
         {"T_L_SMSLOG"},
         {},
         [](const Side &s) {
             return Exec(SmsLogSql({s.member, "13900000000", "您好" + s.tag, "100"}, s.user));
         }},
        {"call_record",
         "来电记录",
         {},
         {"T_L_CALLRECORD", "T_L_CLIENT"},
         {},
         [](const Side &s) {
             // The call record is saved first; the member's BLINK and LASTLINKTIME update runs
             // only if that save returned no error.
             const QString saved = SavePacket("T_L_CALLRECORD", "select * from T_L_CALLRECORD where 1=2",
                                              [&s](DataSet &rows) {
                                                  rows.Append();
                                                  rows.FieldByName("ID").SetValue(s.id);
                                                  rows.FieldByName("NUMBER").SetValue(QStringLiteral("13900000000"));
                                                  rows.FieldByName("CREATEUSER").SetValue(s.user);
                                                  rows.Post();
                                              });
             if (!saved.isEmpty())
                 return saved;
             return Exec("update T_L_CLIENT set BLINK=1,LASTLINKTIME=getdate() where ID=" + QuotedStr(s.member));
         }},
        {"timed_check_in",
         "计时消费 进场",
         {ScreenRight::kTimedSale},
         {"T_L_COST_JS"},
         {},
         [](const Side &s) {
             // After the check-in, its row is found by the side's member, which only this side
             // uses, and the remark is written to that row.
             const QString checkedIn = Exec(CheckInSql(s.user, s.member, "gjs", kShop));
             if (!checkedIn.isEmpty())
                 return checkedIn;
             const QString row = Read("select ID from T_L_COST_JS where T_L_CLIENT_ID=" + QuotedStr(s.member));
             return Exec(RemarkSql("备注" + s.tag, row));
         }},
    };
}

}   // namespace

// The order of the groups fixes each road's index, and HolderId numbers operators by that index,
// so reordering the groups renumbers every holder.
QList<Road> AllRoads()
{
    QList<Road> roads;
    for (const QList<Road> &group :
         {MemberRoads(), NewMemberRoads(), CashierRoads(), CardRoads(), MarketRoads(), GoodsRoads(), StockBillRoads(),
          PayRoads(), HandoverRoads(), OperatorRoads(), SettingsRoads(), SettingsBatchRoads(), HousekeepingRoads(),
          PartRoads(), DeskRoads()})
        roads += group;
    return roads;
}

namespace {

// The holder of a road: an operator of its own, numbered after the road.
QString HolderId(const Road &road)
{
    // The road list is rebuilt and searched by key, and the holder's ID is 300 plus the index; for
    // example, the first road gets "300". A key that is not found gives an empty ID.
    const QList<Road> roads = AllRoads();
    for (int i = 0; i < roads.size(); ++i) {
        if (roads[i].key == road.key)
            return QString::number(300 + i);
    }
    return {};
}

// Every row ID is the road key plus the tag: road top_up on tag H gives r-top_up-H, m-top_up-H,
// g-top_up-H and e-top_up-H, so no two roads or sides share a row.
Side SideOf(const Road &road, const QString &tag, const QString &user)
{
    const QString own = road.key + QLatin1Char('-') + tag;
    return {tag,
            QStringLiteral("r-") + own,
            QStringLiteral("m-") + own,
            QStringLiteral("g-") + own,
            QStringLiteral("e-") + own,
            user};
}

// A code the shipped catalogue does not list restricts nobody on the desktop,
// so a row granting it tests no check the desktop makes.
QStringList Unlisted(SqlConnection &db, const QStringList &codes)
{
    // A code is unlisted when T_L_PRI has no row with it as PRI; an empty code list gives an empty
    // result.
    QStringList unlisted;
    for (const QString &code : codes) {
        if (db.query(QStringLiteral("select PRI from T_L_PRI where PRI=") + QuotedStr(code)).rows.isEmpty())
            unlisted << code;
    }
    return unlisted;
}

// NULL prints as <null>, so it differs from an empty string. The rows are sorted, so the row order
// the server returns cannot show up as a change.
QString RowsOf(SqlConnection &db, const QString &table)
{
    QStringList rows;
    for (const QVariantList &row : db.query(QStringLiteral("select * from ") + table).rows) {
        QStringList values;
        for (const QVariant &value : row)
            values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
        rows << values.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows.join(QLatin1Char('\n'));
}

}   // namespace

// One server, one shop database and one inspecting connection for every road.
class NetworkRoadTest : public ::testing::TestWithParam<Road> {
protected:
    // Everything is static: the server, the database and the seeds are made once for the whole
    // parameterised suite.
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // The connection is closed after each road, so the next road's LogIn starts from a closed
    // MainConn.
    void TearDown() override { LogOut(); }

    // MainConn in network mode as the operator, as after the network login.
    static void LogIn(const QString &operatorId);
    static void LogOut();

    static QMap<QString, QString> Snapshot(const QStringList &tables);
    static QStringList Changed(const QMap<QString, QString> &before, const QMap<QString, QString> &after);

    // The folder the shipped database is installed into; it is deleted in TearDownTestSuite.
    static inline TempProgramFolder *home = nullptr;
    // The connection the snapshots are read through, opened by StandaloneConnection and not
    // through the server.
    static inline std::unique_ptr<DBConnection> inspect;
    static inline std::unique_ptr<ServerProcess> server;
    // The port that Start returned, used by LogIn; the test asserts it is above 0.
    static inline int port = 0;
    // A failed seed is recorded here instead of aborting the suite, so only that road's test
    // fails.
    static inline QMap<QString, QString> seedErrors;   // by road
};

namespace {

// The operator stands at shop '-1' with password kPassword, and each right adds one T_L_USERPRI
// row. An empty list makes an operator holding no right, as kNobody is.
QString OperatorSql(const QString &id, const QStringList &rights)
{
    QString sql = QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('%1', "
                                 "'%1', N'操作员%1', PWDENCRYPT('%2'), 0, '-1') ")
                      .arg(id, kPassword);
    for (const QString &code : rights)
        sql += QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '%1', '%2') ").arg(id, code);
    return sql;
}

// Each side gets its own member with AMT 1000, JF 1000 and YAJIN 10, a count row "j-<member>" for
// jg1 with 10 times, a goods row and an employee row.
QString OwnRowsSql(const Side &s)
{
    return QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, YAJIN, T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, "
                          "ISSTOP) values('%1', '%1', N'会员', 1000, 1000, 10, 'lv', '-1', 0) "
                          "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('j-%1', '%1', "
                          "'jg1', 10) "
                          "insert into T_L_GOODS(ID, CODE, NAME) values('%2', '%2', N'商品') "
                          "insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID, ISSTOP) values('%3', '%3', N'员工', "
                          "'-1', 0) ")
        .arg(s.member, s.goods, s.employ);
}

}   // namespace

// The database is installed, then the globals and the standalone connections are created, and
// every row is seeded before the server starts.
void NetworkRoadTest::SetUpTestSuite()
{
    ClearProcessPackages();
    home = new TempProgramFolder;
    InstallShippedDatabase(home->path());
    CreateGlobals();
    inspect = StandaloneConnection();
    OpenStandaloneMainConn();
    WorkDB->SetConn(MainConn);
    // The administrator "-1" is the user while seeding.
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), kShop);

    SqlConnection &db = inspect->Direct();
    // Rows that many roads share: the second shop, levels lv and lv2, the receiving client c2, g1
    // with DHJF 10, the count goods, rule and package, and the timed goods gjs.
    db.execute(
        "insert into T_L_SHOP(ID, CODE, NAME) values('s2', 'S2', N'分店') "
        "insert into T_L_CLIENTLEVEL(ID, NAME, JFCOST, JFGET) values('lv', 'gold', 1, 1), ('lv2', N'五折', 1, 1) "
        "insert into T_L_CLIENTTYPE(ID, NAME) values('ty', N'类型') "
        "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID, T_L_SHOP_ID) values('c2', 'C2', N'收方', "
        "0, "
        "0, 'lv', '-1') "
        "insert into T_L_GOODS(ID, CODE, NAME, DHJF) values('g1', 'G1', 'Tea', 10) "
        "insert into T_L_GOODS_JC(ID, CODE, NAME) values('jg1', 'XC', 'wash'), ('jg2', 'AM', 'massage') "
        "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('jr2', 'jg2', 'five', 12.5, 5) "
        "insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('p1', 'P1', 'pack', 150) "
        "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('p1a', 'p1', 'jg1', 5) "
        "insert into T_L_GOODS_JS(ID, CODE, NAME, LEN1, UNIT1, COST1) values('gjs', 'JS', 'room', 60, N'分钟', 6)");
    // One rightless operator serves every road's refused side.
    db.execute(OperatorSql(kNobody, {}));
    const QList<Road> roads = AllRoads();
    for (const Road &road : roads) {
        const QString holder = HolderId(road);
        // Each road gets an operator holding exactly the road's rights.
        db.execute(OperatorSql(holder, road.rights));
        for (const auto &[tag, user] :
             {std::pair{QStringLiteral("N"), kNobody}, std::pair{QStringLiteral("H"), holder}}) {
            const Side side = SideOf(road, tag, user);
            // Both sides' own rows and the road's seed run as one batch per side; an SqlError is
            // stored by road key so the test can report it.
            try {
                db.execute(OwnRowsSql(side) + (road.seed ? road.seed(side) : QString()));
            } catch (const SqlError &e) {
                seedErrors.insert(road.key, e.text());
            }
        }
    }
    // The seeds' stock bills and sales stand under the administrator.
    // Its request log goes to a file: a pipe nobody reads while a call waits would fill and stop it.
    server = std::make_unique<ServerProcess>(
        home->file(QStringLiteral("Data")), 0,
        QStringList{QStringLiteral("--log"), home->file(QStringLiteral("Server.log"))});
    // The server starts after seeding; the port it returns is 0 or less if it did not start, which
    // the test checks first.
    port = server->Start();
}

// Teardown runs in reverse: log out, stop the server, drop the inspecting connection, then delete
// the folder.
void NetworkRoadTest::TearDownTestSuite()
{
    LogOut();
    server.reset();
    inspect.reset();
    delete home;
    home = nullptr;
}

void NetworkRoadTest::LogIn(const QString &operatorId)
{
    // Closing comes first so the parameters apply to a fresh open, and Tag is reset to 0.
    MainConn->Close();
    MainConn->Tag = 0;
    MainConn->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    MainConn->SetParam(QStringLiteral("Port"), QString::number(port));
    MainConn->SetParam(QStringLiteral("User_Name"), ShopDatabase::kName);
    MainConn->SetParam(QStringLiteral("Database"), ShopDatabase::kName);
    // The Password parameter carries the operator's ID, and OperatorPassword carries kPassword.
    MainConn->SetParam(QStringLiteral("Password"), operatorId);
    MainConn->SetParam(QStringLiteral("OperatorPassword"), kPassword);
    MainConn->Open();
    // WorkDB is pointed at the reopened MainConn, and AppInfo carries the same operator and shop
    // that the builders read.
    WorkDB->SetConn(MainConn);
    AppInfo.Insert(QStringLiteral("UserID"), operatorId);
    AppInfo.Insert(QStringLiteral("Password"), kPassword);
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), kShop);
}

void NetworkRoadTest::LogOut()
{
    MainConn->Close();
}

// Snapshots are read through the inspecting connection, not the operator's MainConn, so what the
// test sees does not depend on the operator's rights.
QMap<QString, QString> NetworkRoadTest::Snapshot(const QStringList &tables)
{
    QMap<QString, QString> rows;
    for (const QString &table : tables)
        rows.insert(table, RowsOf(inspect->Direct(), table));
    return rows;
}

// Only tables in before are compared; a table missing from after compares as an empty string.
QStringList NetworkRoadTest::Changed(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList tables;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            tables << it.key();
    }
    return tables;
}

TEST_P(NetworkRoadTest, TheScreensRightsCarryTheRoadAndNothingLessDoes)
{
    ASSERT_GT(port, 0) << "tessvik-server did not start";
    const Road &road = GetParam();
    // A road whose rows failed to seed would test nothing, so the test stops at the seed error.
    ASSERT_FALSE(seedErrors.contains(road.key))
        << "road " << road.key.toStdString()
        << ": its rows were not made: " << seedErrors.value(road.key).toStdString();
    const std::string title = "road " + road.key.toStdString() + " (" + road.name.toStdString() + ")";
    // Every granted code must exist in T_L_PRI; otherwise the grant tests no check the desktop
    // makes.
    EXPECT_EQ(Unlisted(inspect->Direct(), road.rights).join(", ").toStdString(), "")
        << title << ": the row grants codes the shipped catalogue does not list";
    const std::string rights = road.rights.isEmpty() ? std::string("any logged-in operator")
                                                     : "[" + road.rights.join(QStringLiteral(", ")).toStdString() + "]";
    // The refused side runs only when the road needs rights and OpenToEveryOperator does not
    // exempt it. The rightless operator runs it on side N against its own rows.
    if (!road.rights.isEmpty() && !OpenToEveryOperator(road)) {
        LogIn(kNobody);
        const Side side = SideOf(road, QStringLiteral("N"), kNobody);
        const QMap<QString, QString> before = Snapshot(road.tables);
        const QString error = road.run(side);
        const QStringList changed = Changed(before, Snapshot(road.tables));
        // Refusal must come back as an error text, and the message lists whatever tables changed
        // anyway.
        EXPECT_FALSE(error.isEmpty()) << title << ", WITHOUT-RIGHTS side: an operator holding none of " << rights
                                      << " was let through (changed: " << changed.join(", ").toStdString() << ")";
        // A pay window shows the refusal's words within its own text.
        const QString noRight = RefusalWords(RefusalKind::NoRight);
        // An empty error already failed above; otherwise the text must carry the no-right wording
        // or kGuarded.
        EXPECT_TRUE(error.isEmpty() || error.contains(noRight) || error.contains(kGuarded))
            << title << ", WITHOUT-RIGHTS side: refused with another text than \"" << noRight.toStdString()
            << "\" or the guard's: " << error.toStdString();
        // Even a refused call must leave every watched table unchanged.
        EXPECT_TRUE(changed.isEmpty()) << title << ", WITHOUT-RIGHTS side: changed "
                                       << changed.join(", ").toStdString();
        LogOut();
    }
    // The holder side always runs, on side H with its own rows.
    const QString holder = HolderId(road);
    LogIn(holder);
    const Side side = SideOf(road, QStringLiteral("H"), holder);
    const QMap<QString, QString> before = Snapshot(road.tables);
    const QString error = road.run(side);
    // The holder must get an empty error, and at least one watched table must change.
    EXPECT_EQ(error.toStdString(), "") << title << ", WITH-RIGHTS side: an operator holding only " << rights
                                       << " was refused";
    EXPECT_FALSE(Changed(before, Snapshot(road.tables)).isEmpty())
        << title << ", WITH-RIGHTS side: nothing of " << road.tables.join(", ").toStdString() << " was written";
}

// The road list is copied into a std::vector for ValuesIn.
std::vector<Road> RoadTable()
{
    const QList<Road> roads = AllRoads();
    return {roads.cbegin(), roads.cend()};
}

// Test names are the road keys, so keys must be unique and valid gtest names; HolderId also
// depends on keys being unique.
INSTANTIATE_TEST_SUITE_P(Roads, NetworkRoadTest, ::testing::ValuesIn(RoadTable()),
                         [](const ::testing::TestParamInfo<Road> &info) { return info.param.key.toStdString(); });

}   // namespace network_roads
