#include "appserver/RoutineRights.h"

#include "platform/sqlengine/Routines.h"

#include <algorithm>

#include <QHash>
#include <QStringList>

namespace {

// Held by the administrator alone (a negative operator ID).
const QString kAdministratorOnly = QStringLiteral("*administrator*");

// The forms that open the checkout, whose scans write the pay journal and
// the payment rows; and those with the payment reports' refunds, which
// write the journal too.
const QString kCheckout = QStringLiteral("*checkout*");
const QString kPayWindow = QStringLiteral("*pay window*");

// A code above that stands for several, any one of which admits.
const QHash<QString, QStringList> &RightGroups()
{
    static const QStringList checkout{QStringLiteral("TfrmF_FastCost"),       QStringLiteral("TfrmF_Cost"),
                                      QStringLiteral("TfrmF_Charge"),         QStringLiteral("TfrmF_ChargeJC"),
                                      QStringLiteral("TfrmF_ChargeJC_Batch"), QStringLiteral("TfrmF_JSCost")};
    static const QHash<QString, QStringList> groups{
        {kCheckout, checkout},
        {kPayWindow,
         checkout
             + QStringList{QStringLiteral("RPT_ALIPAY_DETAIL_DELETE"), QStringLiteral("RPT_WXPAY_DETAIL_DELETE"),
                           QStringLiteral("RPT_PAVLENPAY_DETAIL_DELETE")}},
    };
    return groups;
}

// Each saving procedure and the menu row (privilege code) of the form that
// calls it. A code starting with "@" is the argument that names the module.
const QHash<QString, QString> &ProcedureRights()
{
    static const QHash<QString, QString> rights{
        {QStringLiteral("PRO_SAVECHARGEAMT"), QStringLiteral("TfrmF_Charge")},
        {QStringLiteral("PRO_SAVECOSTAMT"), QStringLiteral("TfrmF_FastCost")},
        {QStringLiteral("PRO_SAVECOSTGOODSAMT"), QStringLiteral("TfrmF_Cost")},
        {QStringLiteral("PRO_SAVECOSTJS"), QStringLiteral("TfrmF_JSCost")},
        {QStringLiteral("PRO_SAVECOSTJC"), QStringLiteral("TfrmF_CostJC")},
        {QStringLiteral("PRO_SAVECHARGEJC"), QStringLiteral("TfrmF_ChargeJC")},
        {QStringLiteral("PRO_SAVECHARGEJC_TC"), QStringLiteral("TfrmF_ChargeJC_Batch")},
        {QStringLiteral("PRO_SAVEJFDH"), QStringLiteral("TfrmF_JFDH")},
        {QStringLiteral("PRO_SAVECHANGEAMT"), QStringLiteral("TfrmF_AmtChange")},
        {QStringLiteral("PRO_SAVECHANGEJF"), QStringLiteral("TfrmF_JFChange")},
        {QStringLiteral("PRO_SAVECHANGEJC"), QStringLiteral("TfrmF_JCChange")},
        {QStringLiteral("PRO_SAVEMOVEAMT"), QStringLiteral("TfrmF_MoveAmt")},
        {QStringLiteral("PRO_SAVEMOVEJF"), QStringLiteral("TfrmF_MoveJF")},
        {QStringLiteral("PRO_SAVERETURNCARD"), QStringLiteral("TfrmF_T_L_BACK")},
        {QStringLiteral("PRO_SAVECHANGESHOP"), QStringLiteral("TfrmF_ChangeShop")},
        {QStringLiteral("PRO_SAVECHANGERECORD"), QStringLiteral("TfrmF_ChangeCard")},
        {QStringLiteral("PRO_SAVECLEARJF"), QStringLiteral("TfrmF_ClearJF")},
        {QStringLiteral("PRO_RESETAMT"), QStringLiteral("TfrmF_Start")},
        {QStringLiteral("PRO_RESETJF"), QStringLiteral("TfrmF_Start")},
        {QStringLiteral("PRO_SAVESTARTAMT"), QStringLiteral("TfrmF_Start")},
        {QStringLiteral("PRO_CLEARSTARTAMT"), QStringLiteral("TfrmF_Start")},
        {QStringLiteral("PRO_SAVESTARTJF"), QStringLiteral("TfrmF_Start")},
        {QStringLiteral("PRO_DELETESTARTJF"), QStringLiteral("TfrmF_Start")},
        {QStringLiteral("PRO_SAVESTARTJC"), QStringLiteral("TfrmF_Start")},
        {QStringLiteral("PRO_DELETESTARTJC"), QStringLiteral("TfrmF_Start")},
        {QStringLiteral("PRO_DELETESTARTAMT"), QStringLiteral("TfrmF_Start")},
        {QStringLiteral("PRO_CLAIMCOUPON"), QStringLiteral("TfrmF_SendCoupon")},
        {QStringLiteral("PRO_SETCOUPONSENT"), QStringLiteral("TfrmF_SendCoupon")},
        {QStringLiteral("PRO_DELETECOUPONTYPE"), QStringLiteral("TfrmF_CouponList")},
        {QStringLiteral("PRO_SETJCENDDATE"), QStringLiteral("TfrmF_AddJCDate")},
        {QStringLiteral("PRO_IMPORTCLIENTAMT"), QStringLiteral("T_L_CLIENT_IMPORT")},
        {QStringLiteral("PRO_SAVESTOCKBILL"), QStringLiteral("@TABLE")},
        {QStringLiteral("PRO_CANCELSTOCKBILL"), QStringLiteral("@TABLE")},
        // The desktop asks for the administrator's password first.
        {QStringLiteral("PRO_CLEARDATA"), kAdministratorOnly},
        {QStringLiteral("PRO_SAVEUSERPRI"), QStringLiteral("TfrmUserPri")},
        {QStringLiteral("PRO_COPYUSERPRI"), QStringLiteral("TfrmUserPri")},
        {QStringLiteral("PRO_SAVESHOPPRI"), QStringLiteral("TfrmF_SHOPPRI")},
        {QStringLiteral("PRO_DELETEEMPLOY"), QStringLiteral("T_L_EMPLOY_DELETE")},
        // Another operator's password; one's own needs the old one instead.
        {QStringLiteral("PRO_SETPASSWORD"), QStringLiteral("T_L_EMPLOY_EDIT")},
        // The merchant keys sign only for the pay windows.
        {QStringLiteral("FUN_PAYSIGN"), kPayWindow},
        {QStringLiteral("PRO_MAKEPAYURL"), kCheckout},
        {QStringLiteral("PRO_MAKEPAYURL_QUERY"), kPayWindow},
        {QStringLiteral("PRO_MAKEPAYURL_RETURN"), QStringLiteral("RPT_PAVLENPAY_DETAIL_DELETE")},
        {QStringLiteral("PRO_PAYJOURNAL_OPEN"), kCheckout},
        {QStringLiteral("PRO_SAVEPAYROW_ALIPAY"), kCheckout},
        {QStringLiteral("PRO_SAVEPAYROW_WXPAY"), kCheckout},
        {QStringLiteral("PRO_SAVEPAYROW_PAVLEN"), kCheckout},
        {QStringLiteral("PRO_PAYJOURNAL_FAILED"), kPayWindow},
        {QStringLiteral("PRO_PAYJOURNAL_NOTE"), kPayWindow},
        {QStringLiteral("PRO_REFUNDCLAIM_ALIPAY"), QStringLiteral("RPT_ALIPAY_DETAIL_DELETE")},
        {QStringLiteral("PRO_REFUNDCLAIM_WXPAY"), QStringLiteral("RPT_WXPAY_DETAIL_DELETE")},
        {QStringLiteral("PRO_REFUNDCLAIM_PAVLEN"), QStringLiteral("RPT_PAVLENPAY_DETAIL_DELETE")},
        {QStringLiteral("PRO_REFUNDPAYROW_ALIPAY"), QStringLiteral("RPT_ALIPAY_DETAIL_DELETE")},
        {QStringLiteral("PRO_REFUNDPAYROW_WXPAY"), QStringLiteral("RPT_WXPAY_DETAIL_DELETE")},
        {QStringLiteral("PRO_REFUNDPAYROW_PAVLEN"), QStringLiteral("RPT_PAVLENPAY_DETAIL_DELETE")},
    };
    return rights;
}

// The bill reversals of the reports: PRO_DELETE_<report module>.
const QString kReversalPrefix = QStringLiteral("PRO_DELETE_");

bool IsAdministrator(const QString &operatorId)
{
    bool number = false;
    const int id = operatorId.trimmed().toInt(&number);
    return number && id < 0;
}

bool ChangesOwnPasswordKnowingIt(const QString &operatorId, const Routine &routine, const RoutineCall &call)
{
    return routine.name.compare(QLatin1String("PRO_SETPASSWORD"), Qt::CaseInsensitive) == 0
           && call.text(QStringLiteral("@EMPLOYID")).trimmed() == operatorId
           && !call.arg(QStringLiteral("@OLDPASSWORD")).isNull();
}

}   // namespace

namespace RoutineRights {

QString PrivilegeOf(const Routine &routine, const RoutineCall &call)
{
    const QString name = routine.name.toUpper();
    if (name.startsWith(kReversalPrefix))
        return routine.name.mid(kReversalPrefix.size());
    const QString code = ProcedureRights().value(name);
    return code.startsWith(QLatin1Char('@')) ? call.text(code).trimmed() : code;
}

bool Holds(SqlConnection &db, const QString &operatorId, const QString &code)
{
    if (IsAdministrator(operatorId))
        return true;
    if (code == kAdministratorOnly)
        return false;
    try {
        const SqlParameters values{{QStringLiteral("code"), code}, {QStringLiteral("user"), operatorId}};
        if (db.query(QStringLiteral("select 1 from T_L_PRI where PRI=:code"), values).rows.isEmpty())
            return true;
        return !db.query(QStringLiteral("select 1 from T_L_USERPRI where USERID=:user and PRI=:code"), values)
                    .rows.isEmpty();
    } catch (const SqlError &) {
        return false;
    }
}

void Admit(const QString &operatorId, const Routine &routine, const RoutineCall &call)
{
    const QString code = PrivilegeOf(routine, call);
    if (code.isEmpty())
        return;
    const QVariant userId = call.arg(QStringLiteral("@USERID"));
    const bool hasUserId = std::any_of(
        routine.parameters.cbegin(), routine.parameters.cend(),
        [](const RoutineParameter &p) { return p.name.compare(QLatin1String("@USERID"), Qt::CaseInsensitive) == 0; });
    if (hasUserId && userId.toString().trimmed() != operatorId)
        call.refuse(kOtherOperator);
    const QStringList codes = RightGroups().value(code, {code});
    const bool holds = std::any_of(codes.cbegin(), codes.cend(),
                                   [&](const QString &one) { return Holds(call.connection(), operatorId, one); });
    if (!ChangesOwnPasswordKnowingIt(operatorId, routine, call) && !holds)
        call.refuse(kNoRight);
}

}   // namespace RoutineRights
