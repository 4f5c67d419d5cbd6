#include "appserver/RoutineRights.h"

#include "database/ShopAdmission.h"
#include "database/StockBillRoutines.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"

#include <algorithm>

#include <QHash>
#include <QStringList>

namespace {

// The rights of the screens that open the checkout, where a scan is paid.
const QStringList kCheckoutRights{"TfrmF_Charge", "TfrmF_FastCost", "TfrmF_Cost",
                                  "TfrmF_JSCost", "TfrmF_ChargeJC", "TfrmF_ChargeJC_Batch"};

// The pay windows: the checkout's, and the payment reports' refunds.
const QStringList kPayWindowRights = kCheckoutRights
                                     + QStringList{"RPT_ALIPAY_DETAIL_DELETE", "RPT_WXPAY_DETAIL_DELETE",
                                                   "RPT_PAVLENPAY_DETAIL_DELETE"};

// Every routine of the shop database and who may call it from a session:
// the privileges the desktop checks before each of its callers (any of them
// admits), RoutineRights::kAnyOperator or kAdministratorOnly. "@TABLE_X" is
// the stock bill module its @TABLE names with the suffix _X. A routine not
// listed is refused: a new routine gets its line here.
const QHash<QString, QStringList> &Entries()
{
    using RoutineRights::kAdministratorOnly;
    using RoutineRights::kAnyOperator;
    static const QHash<QString, QStringList> entries{
        // Card checks, figures, hints, goods and bill lookups: reads.
        {"PRO_CHECKCARD", {kAnyOperator}},
        {"PRO_CHECKCARDID", {kAnyOperator}},
        {"PRO_CHECKCLIENTPASS", {kAnyOperator}},
        {"PRO_CHECKEMPLOYPASS", {kAnyOperator}},
        {"PRO_CHECK_DEL", {kAnyOperator}},
        {"PRO_GETCALCSUM", {kAnyOperator}},
        {"PRO_GETCALCSUM_BYALL", {kAnyOperator}},
        {"PRO_GETGOODSJCTIMES", {kAnyOperator}},
        {"PRO_GETMAINCHART", {kAnyOperator}},
        {"PRO_GETMAINCHART1", {kAnyOperator}},
        {"PRO_GET_T_B_P_BILL_GOODS", {kAnyOperator}},
        {"PRO_HINT_GETBIRTHDAY", {kAnyOperator}},
        {"PRO_HINT_GETENDDATE", {kAnyOperator}},
        {"PRO_HINT_GETJCENDDATE", {kAnyOperator}},
        {"PRO_HINT_GETSELFDEF4", {kAnyOperator}},
        {"PRO_JXC_QTYWARN", {kAnyOperator}},
        // Functions, in a statement's expressions or FROM: they change nothing.
        {"FUN_CHECKCOUPON", {kAnyOperator}},
        {"FUN_F_GETHZPY", {kAnyOperator}},
        {"FUN_GETCOUPON", {kAnyOperator}},
        {"FUN_GETCOUPONCODE", {kAnyOperator}},
        {"FUN_GETDISCRATE", {kAnyOperator}},
        {"FUN_GETSHOPPRI", {kAnyOperator}},
        {"FUN_ISHELD", {kAnyOperator}},
        {"FUN_JSCOST", {kAnyOperator}},
        {"FUN_PAYBILL_REFUSAL", {kAnyOperator}},
        {"FUN_PAYSEAL", {kAnyOperator}},
        // The merchant keys sign only for the pay windows.
        {"FUN_PAYSIGN", kPayWindowRights},
        {"FUN_VIW_SELGOODS", {kAnyOperator}},
        {"FUN_VIW_SELGOODS_ALL", {kAnyOperator}},
        // The cloud directory's: the server narrows it to the session's own account.
        {"FUN_T_L_WEIXIN_MSG", {kAnyOperator}},
        // 交班 has no privilege of its own; the handover stands under the session's operator.
        {"PRO_JBSUM", {kAnyOperator}},
        // The checkout's pay windows (which never refund); a refund from the payment report alone.
        {"PRO_MAKEPAYURL", kCheckoutRights},
        {"PRO_MAKEPAYURL_QUERY", kPayWindowRights},
        {"PRO_MAKEPAYURL_RETURN", {"RPT_PAVLENPAY_DETAIL_DELETE"}},
        // The pay journal and payment rows: written as the service answered.
        {"PRO_PAYJOURNAL_OPEN", kCheckoutRights},
        {"PRO_SAVEPAYROW_ALIPAY", kCheckoutRights},
        {"PRO_SAVEPAYROW_WXPAY", kCheckoutRights},
        {"PRO_SAVEPAYROW_PAVLEN", kCheckoutRights},
        {"PRO_PAYJOURNAL_FAILED", kPayWindowRights},
        {"PRO_PAYJOURNAL_NOTE", kPayWindowRights},
        {"PRO_REFUNDCLAIM_ALIPAY", {"RPT_ALIPAY_DETAIL_DELETE"}},
        {"PRO_REFUNDCLAIM_WXPAY", {"RPT_WXPAY_DETAIL_DELETE"}},
        {"PRO_REFUNDCLAIM_PAVLEN", {"RPT_PAVLENPAY_DETAIL_DELETE"}},
        {"PRO_REFUNDPAYROW_ALIPAY", {"RPT_ALIPAY_DETAIL_DELETE"}},
        {"PRO_REFUNDPAYROW_WXPAY", {"RPT_WXPAY_DETAIL_DELETE"}},
        {"PRO_REFUNDPAYROW_PAVLEN", {"RPT_PAVLENPAY_DETAIL_DELETE"}},
        // The saving procedures of the cashier's screens and the member form's buttons.
        {"PRO_SAVECHARGEAMT", {"TfrmF_Charge"}},
        {"PRO_SAVECOSTAMT", {"TfrmF_FastCost"}},
        {"PRO_SAVECOSTGOODSAMT", {"TfrmF_Cost"}},
        {"PRO_SAVECOSTJS", {"TfrmF_JSCost"}},
        {"PRO_SAVECOSTJC", {"TfrmF_CostJC"}},
        // A shop's own check before the count consumption (not shipped), from the same form.
        {"PRO_CHECK_JCCOST", {"TfrmF_CostJC"}},
        {"PRO_SAVECHARGEJC", {"TfrmF_ChargeJC"}},
        // From its menu row, and from the member form's button under 计次充值.
        {"PRO_SAVECHARGEJC_TC", {"TfrmF_ChargeJC", "TfrmF_ChargeJC_Batch"}},
        {"PRO_SAVEJFDH", {"TfrmF_JFDH"}},
        {"PRO_SAVECHANGEAMT", {"TfrmF_AmtChange"}},
        {"PRO_SAVECHANGEJF", {"TfrmF_JFChange"}},
        {"PRO_SAVECHANGEJC", {"TfrmF_JCChange"}},
        {"PRO_SAVEMOVEAMT", {"TfrmF_MoveAmt"}},
        {"PRO_SAVEMOVEJF", {"TfrmF_MoveJF"}},
        {"PRO_SAVERETURNCARD", {"TfrmF_T_L_BACK"}},
        {"PRO_SAVECHANGESHOP", {"TfrmF_ChangeShop"}},
        {"PRO_SAVECHANGERECORD", {"TfrmF_ChangeCard"}},
        {"PRO_SAVECLEARJF", {"TfrmF_ClearJF"}},
        // After 新会员登记 (T_L_CLIENT_NEW) and the call window's 保存会员, open to
        // every operator: the routine records only for the member's creator.
        {"PRO_SAVENEWCLIENTCASH", {kAnyOperator}},
        // 会员期初: its editors, imports and list.
        {"PRO_RESETAMT", {"TfrmF_Start"}},
        {"PRO_RESETJF", {"TfrmF_Start"}},
        {"PRO_RESETJC", {"TfrmF_Start"}},
        {"PRO_SAVESTARTAMT", {"TfrmF_Start"}},
        {"PRO_CLEARSTARTAMT", {"TfrmF_Start"}},
        {"PRO_DELETESTARTAMT", {"TfrmF_Start"}},
        {"PRO_SAVESTARTJF", {"TfrmF_Start"}},
        {"PRO_CLEARSTARTJF", {"TfrmF_Start"}},
        {"PRO_DELETESTARTJF", {"TfrmF_Start"}},
        {"PRO_SAVESTARTJC", {"TfrmF_Start"}},
        {"PRO_CLEARSTARTJC", {"TfrmF_Start"}},
        {"PRO_DELETESTARTJC", {"TfrmF_Start"}},
        {"PRO_IMPORTCLIENTAMT", {"T_L_CLIENT_IMPORT"}},
        {"PRO_CLAIMCOUPON", {"TfrmF_SendCoupon"}},
        {"PRO_SETCOUPONSENT", {"TfrmF_SendCoupon"}},
        {"PRO_DELETECOUPONTYPE", {"VIW_T_L_COUPON_TYPE_DELETE"}},
        // 延期 of the count-balance report, for every operator of the report.
        {"PRO_SETJCENDDATE", {"VIW_T_L_GOODS_JC_LAST"}},
        // A stock bill is saved with its module's _NEW and cancelled with its _DELETE.
        {"PRO_SAVESTOCKBILL", {"@TABLE_NEW"}},
        {"PRO_CANCELSTOCKBILL", {"@TABLE_DELETE"}},
        // A scanned payment's bills: from the report panel and from the payment report, which refunds first.
        {"PRO_DELETE_RPT_ALIPAY_DETAIL", {"CancelBill", "RPT_ALIPAY_DETAIL_DELETE"}},
        {"PRO_DELETE_RPT_WXPAY_DETAIL", {"CancelBill", "RPT_WXPAY_DETAIL_DELETE"}},
        {"PRO_DELETE_RPT_PAVLENPAY_DETAIL", {"CancelBill", "RPT_PAVLENPAY_DETAIL_DELETE"}},
        // A bill from the report windows that list it.
        {"PRO_DELETE_RPT_T_L_COST", {"CancelBill"}},
        {"PRO_DELETE_RPT_T_L_CHARGE", {"CancelBill"}},
        {"PRO_DELETE_RPT_GOODSSALE_SUMD", {"CancelBill"}},
        {"PRO_DELETE_RPT_JC_TC_SUMD", {"CancelBill"}},
        {"PRO_DELETE_RPT_T_L_JFDH", {"CancelBill"}},
        // Operators and rights.
        {"PRO_SAVEUSERPRI", {"TfrmUserPri"}},
        {"PRO_COPYUSERPRI", {"TfrmUserPri"}},
        {"PRO_SAVESHOPPRI", {"TfrmF_SHOPPRI"}},
        {"PRO_DELETEEMPLOY", {"T_L_EMPLOY_DELETE"}},
        // Another operator's password; one's own needs the old one instead.
        {"PRO_SETPASSWORD", {"T_L_EMPLOY_EDIT"}},
        // The desktop asks for the administrator's password first; no screen rebuilds stock.
        {"PRO_CLEARDATA", {kAdministratorOnly}},
        {"PRO_CHECKSTOCK", {kAdministratorOnly}},
    };
    return entries;
}

const QString kBillModule = QStringLiteral("@TABLE");

bool Is(const Routine &routine, const char *name)
{
    return routine.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool HasParameter(const Routine &routine, const QString &name)
{
    return std::any_of(routine.parameters.cbegin(), routine.parameters.cend(),
                       [&](const RoutineParameter &p) { return p.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// The operator a saving call writes its rows under, as it will be stored;
// nothing when the routine names none.
std::optional<QString> OperatorWritten(const Routine &routine, const RoutineCall &call)
{
    if (Is(routine, "PRO_SAVESTOCKBILL"))
        return StockBillCreator(call.text(QStringLiteral("@TEXT")));
    if (routine.readOnly || !HasParameter(routine, QStringLiteral("@USERID")))
        return std::nullopt;
    return call.text(QStringLiteral("@USERID"));
}

// The operator whose password PRO_SETPASSWORD sets: the stored ID of the row
// it will change, or the ID as sent when there is none.
QString PasswordTarget(const RoutineCall &call)
{
    const QString sent = call.text(QStringLiteral("@EMPLOYID"));
    try {
        const ResultSet rows = call.connection().query(QStringLiteral("select ID from T_L_EMPLOY where ID=:u"),
                                                       {{QStringLiteral("u"), sent}});
        return rows.rows.isEmpty() ? sent : rows.rows.first().value(0).toString();
    } catch (const SqlError &) {
        return sent;
    }
}

// The privileges of a call's entry, a stock bill's module read from the
// call; empty when the routine has no entry.
QStringList PrivilegesOf(const Routine &routine, const RoutineCall &call)
{
    QStringList rights = RoutineRights::EntryOf(routine.name).value_or(QStringList{});
    for (QString &right : rights) {
        if (!right.startsWith(kBillModule))
            continue;
        const QString module = StockBillModuleOf(call.text(kBillModule));
        right = module.isEmpty() ? RoutineRights::kAdministratorOnly : module + right.mid(kBillModule.size());
    }
    return rights;
}

}   // namespace

namespace RoutineRights {

std::optional<QStringList> EntryOf(const QString &routineName)
{
    const auto found = Entries().constFind(routineName.trimmed().toUpper());
    if (found == Entries().cend())
        return std::nullopt;
    return *found;
}

QStringList NamedCodes()
{
    QStringList codes;
    for (const QStringList &rights : Entries()) {
        for (const QString &right : rights) {
            if (right == kAnyOperator || right == kAdministratorOnly)
                continue;
            if (!right.startsWith(kBillModule)) {
                codes << right;
                continue;
            }
            for (const QString &module : StockBillModules())
                codes << module + right.mid(kBillModule.size());
        }
    }
    codes.removeDuplicates();
    return codes;
}

bool Holds(SqlConnection &db, const QString &operatorId, const QString &code)
{
    if (HoldsEveryPrivilege(operatorId) || code == kAnyOperator)
        return true;
    if (code == kAdministratorOnly)
        return false;
    try {
        const SqlParameters values{{QStringLiteral("code"), code}, {QStringLiteral("user"), operatorId}};
        return !db.query(QStringLiteral("select 1 from T_L_USERPRI U join T_L_PRI P on P.PRI=U.PRI where "
                                        "U.USERID=:user and U.PRI=:code"),
                         values)
                    .rows.isEmpty();
    } catch (const SqlError &) {
        return false;
    }
}

namespace {

// Whether the rights read for the request admit one code of an entry.
bool Admits(const WriteRules::Holder &holder, const QString &code)
{
    return code == kAnyOperator || holder.Holds(code);
}

bool AdmitsAny(const WriteRules::Holder &holder, const QStringList &codes)
{
    return std::any_of(codes.cbegin(), codes.cend(), [&](const QString &code) { return Admits(holder, code); });
}

}   // namespace

QString FunctionRefusal(const WriteRules::Holder &holder, const Routine &function)
{
    return AdmitsAny(holder, EntryOf(function.name).value_or(QStringList{})) ? QString() : kNoRight;
}

Admitted Admit(const Caller &caller, const Routine &routine, const RoutineCall &call)
{
    const QString &operatorId = caller.holder.operatorId;
    const QStringList rights = PrivilegesOf(routine, call);
    if (rights.isEmpty())
        call.refuse(kNoRight);
    if (const std::optional<QString> written = OperatorWritten(routine, call); written && *written != operatorId)
        call.refuse(kOtherOperator);
    if (!Is(routine, "PRO_SETPASSWORD")) {
        if (!AdmitsAny(caller.holder, rights))
            call.refuse(kNoRight);
        const QString refusal = SessionShopRefusal(call, routine.name,
                                                   {operatorId, caller.holder.administrator, caller.loginShop});
        if (!refusal.isEmpty())
            call.refuse(refusal);
        return {};
    }
    // The administrator's password only in his own session; one's own with
    // the old password, another's with the privilege.
    const QString target = PasswordTarget(call);
    const bool own = target == operatorId;
    if (HoldsEveryPrivilege(target) && !own)
        call.refuse(kNoRight);
    const bool knowsOld = own && !call.arg(QStringLiteral("@OLDPASSWORD")).isNull();
    if (!knowsOld && !Admits(caller.holder, rights.first()))
        call.refuse(kNoRight);
    return {target};
}

}   // namespace RoutineRights
