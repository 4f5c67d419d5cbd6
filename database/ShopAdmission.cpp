#include "database/ShopAdmission.h"

#include "database/BillReversalRoutines.h"
#include "database/PayRowRoutines.h"
#include "database/StockBillRoutines.h"
#include "database/kit/RoutineDeclarations.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

// The shops a call acts on, read before it runs: every one of them (one
// that cannot be read is empty); nothing when the row it names does not
// exist, for the routine's own answer.
using ShopsRead = std::optional<QStringList>;
using ShopReader = ShopsRead (*)(const RoutineCall &call, const QString &routine);

// A stock bill as the procedure reads it: its own shop (a transfer's out
// shop; its in shop may be any).
ShopsRead SavedBillText(const RoutineCall &call, const QString &)
{
    return ReadStockBillHead(call).shops.mid(0, 1);
}

ShopsRead CancelledStockBill(const RoutineCall &call, const QString &)
{
    const ShopsRead shops = SavedStockBillShops(call.connection(), call.text(QStringLiteral("@TABLE")),
                                                call.text(QStringLiteral("@BILLID")));
    return shops ? std::optional(shops->mid(0, 1)) : std::nullopt;
}

ShopsRead CancelledRow(const RoutineCall &call, const QString &routine)
{
    return ShopsOfCancelledRow(call.connection(), routine, call.text(QStringLiteral("@ID")));
}

// A journal row's shop; a refund's also those of the payment it refunds.
ShopsRead JournalRow(const RoutineCall &call, const QString &key)
{
    SqlConnection &db = call.connection();
    const ResultSet rows = db.query(QStringLiteral("select isnull(T_L_SHOP_ID,''), KIND, SERVICE, PAYROWID from "
                                                   "T_L_PAYJOURNAL where ID=:id"),
                                    {{QStringLiteral("id"), call.text(key)}});
    if (rows.rows.isEmpty())
        return std::nullopt;
    const QVariantList &row = rows.rows.first();
    QStringList shops{row.value(0).toString()};
    if (row.value(1).toString() == QLatin1String("refund"))
        shops << PaymentShops(db, PaymentTableOfService(row.value(2).toString()), row.value(3).toString())
                     .value_or(QStringList{});
    return shops;
}

ShopsRead JournalById(const RoutineCall &call, const QString &)
{
    return JournalRow(call, QStringLiteral("@ID"));
}

ShopsRead JournalOfPayRow(const RoutineCall &call, const QString &)
{
    return JournalRow(call, QStringLiteral("@JOURNALID"));
}

// The payment a refund claims (PRO_REFUNDCLAIM_<service>) and its bills.
ShopsRead ClaimedPayment(const RoutineCall &call, const QString &routine)
{
    const QString service = routine.section(QLatin1Char('_'), -1);
    return PaymentShops(call.connection(), PaymentTableOfService(service), call.text(QStringLiteral("@PAYROWID")));
}

// A count balance's member's shop: the balance report lists those alone.
ShopsRead CountBalance(const RoutineCall &call, const QString &)
{
    const ResultSet rows = call.connection().query(
        QStringLiteral("select isnull(C.T_L_SHOP_ID,'') from T_L_JC_LAST B left join T_L_CLIENT C on "
                       "C.ID=B.T_L_CLIENT_ID where B.ID=:id"),
        {{QStringLiteral("id"), call.text(QStringLiteral("@ID"))}});
    if (rows.rows.isEmpty())
        return std::nullopt;
    return QStringList{rows.rows.first().value(0).toString()};
}

const QHash<QString, ShopReader> &Readers()
{
    static const QHash<QString, ShopReader> readers = [] {
        QHash<QString, ShopReader> byRoutine{
            {QStringLiteral("PRO_SAVESTOCKBILL"), SavedBillText},
            {QStringLiteral("PRO_CANCELSTOCKBILL"), CancelledStockBill},
            {QStringLiteral("PRO_PAYJOURNAL_FAILED"), JournalById},
            {QStringLiteral("PRO_PAYJOURNAL_NOTE"), JournalById},
            {QStringLiteral("PRO_SETJCENDDATE"), CountBalance},
        };
        for (const QString &routine : BillCancelRoutines())
            byRoutine.insert(routine.toUpper(), CancelledRow);
        for (const char *service : {"ALIPAY", "WXPAY", "PAVLEN"}) {
            byRoutine.insert(QStringLiteral("PRO_SAVEPAYROW_") + QLatin1String(service), JournalOfPayRow);
            byRoutine.insert(QStringLiteral("PRO_REFUNDPAYROW_") + QLatin1String(service), JournalById);
            byRoutine.insert(QStringLiteral("PRO_REFUNDCLAIM_") + QLatin1String(service), ClaimedPayment);
        }
        // The requests the engine signs, from the journal row they are made of.
        for (const char *service : {"ALIPAY", "WXPAY"}) {
            byRoutine.insert(QStringLiteral("PRO_PAYREQUEST_") + QLatin1String(service), JournalOfPayRow);
            byRoutine.insert(QStringLiteral("PRO_REFUNDREQUEST_") + QLatin1String(service), JournalOfPayRow);
        }
        return byRoutine;
    }();
    return readers;
}

bool SeesEach(const QStringList &shops, const QStringList &visible)
{
    return !shops.isEmpty() && std::all_of(shops.cbegin(), shops.cend(), [&](const QString &shop) {
        return !shop.isEmpty() && visible.contains(shop, Qt::CaseInsensitive);
    });
}

// A routine bound to the shops the operator sees: admitted when the row it
// names does not exist (its own answer stands) or when every shop it acts
// on was read and is one he sees; a routine without a reader never is.
QString VisibleShopsRefusal(const RoutineCall &call, const QString &routine, const QString &operatorId)
{
    const ShopReader read = Readers().value(routine.trimmed().toUpper());
    if (!read)
        return ShopAdmissionText::NotVisibleShop;
    const ShopsRead shops = read(call, routine.trimmed());
    if (!shops)
        return {};
    return SeesEach(*shops, VisibleShops(call.connection(), operatorId)) ? QString()
                                                                         : ShopAdmissionText::NotVisibleShop;
}

}   // namespace

bool ReadsShopsOf(const QString &routine)
{
    return Readers().contains(routine.trimmed().toUpper());
}

QStringList VisibleShops(SqlConnection &db, const QVariant &operatorId)
{
    const ResultSet rows = db.query(
        QStringLiteral("select T_L_SHOP_ID from T_L_EMPLOY where ID=:id and T_L_SHOP_ID is not null "
                       "union select T_L_SHOP_ID from T_L_SHOP_PRI where T_L_EMPLOY_ID=:id"),
        {{QStringLiteral("id"), operatorId}});
    QStringList shops;
    for (const QVariantList &row : rows.rows)
        shops << row.value(0).toString();
    return shops;
}

QString SessionShopRefusal(const RoutineCall &call, const QString &routine, const SessionShops &session)
{
    using Procedure::ShopBinding;
    const Procedure::Declaration *declared = Procedure::DeclarationOf(routine);
    const ShopBinding binding = declared ? declared->shop : ShopBinding::None;
    const bool loginShop = binding == ShopBinding::LoginShop || binding == ShopBinding::LoginAndVisibleShops;
    if (loginShop && call.text(QStringLiteral("@T_L_SHOP_ID")) != session.loginShop)
        return ShopAdmissionText::NotLoginShop;
    const bool visibleShops = binding == ShopBinding::VisibleShops || binding == ShopBinding::LoginAndVisibleShops;
    // Every shop is the shipped administrator's alone, as the desktop's shop lists are.
    if (!visibleShops || IsShippedAdministrator(session.operatorId))
        return {};
    return VisibleShopsRefusal(call, routine, session.operatorId);
}
