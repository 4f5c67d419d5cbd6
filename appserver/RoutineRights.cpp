#include "appserver/RoutineRights.h"

#include "platform/sqlengine/Routines.h"

#include <algorithm>

#include <QHash>

namespace {

// Held by the administrator alone (a negative operator ID).
const QString kAdministratorOnly = QStringLiteral("*administrator*");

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

// The privilege each kind of row of an operators' change log needs.
QString EmployeeRowPrivilege(DeltaRowKind kind)
{
    switch (kind) {
    case DeltaRowKind::Inserted:
        return QStringLiteral("T_L_EMPLOY_NEW");
    case DeltaRowKind::Deleted:
        return QStringLiteral("T_L_EMPLOY_DELETE");
    default:
        return QStringLiteral("T_L_EMPLOY_EDIT");
    }
}

}   // namespace

namespace RoutineRights {

const SqlConnection::WriteGuard &Guarded()
{
    static const SqlConnection::WriteGuard guard{
        {QStringLiteral("T_L_JC_LAST"), QStringLiteral("T_L_COUPON"), QStringLiteral("T_L_COST"),
         QStringLiteral("T_L_COSTD"), QStringLiteral("T_L_CHARGE"), QStringLiteral("T_L_CHARGEJCD"),
         QStringLiteral("T_L_COSTJCD"), QStringLiteral("T_L_JFDH"), QStringLiteral("T_L_BACK"),
         QStringLiteral("T_L_MOVEAMT"), QStringLiteral("T_L_MOVEJF"), QStringLiteral("T_L_CHANGEAMT"),
         QStringLiteral("T_L_CHANGEJF"), QStringLiteral("T_L_STARTAMT"), QStringLiteral("T_D_COSTCASH"),
         QStringLiteral("T_L_STOCK"), QStringLiteral("T_L_JF"), QStringLiteral("T_L_USERPRI"),
         QStringLiteral("T_L_SHOP_PRI"), QStringLiteral("T_L_PRI"), QStringLiteral("T_L_CANCELBILL"),
         // Its PASSWORD, ISSTOP and ID say who may log in; a row added or
         // deleted does too. The desktop saves operators by change packet.
         QStringLiteral("T_L_EMPLOY")},
        {{QStringLiteral("T_L_CLIENT"), {QStringLiteral("AMT"), QStringLiteral("JF")}}},
    };
    return guard;
}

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
    if (!ChangesOwnPasswordKnowingIt(operatorId, routine, call) && !Holds(call.connection(), operatorId, code))
        call.refuse(kNoRight);
}

bool IsEmployeeTable(const QString &table)
{
    return table.trimmed().compare(QLatin1String("T_L_EMPLOY"), Qt::CaseInsensitive) == 0;
}

QString EmployeeSaveRefusal(SqlConnection &db, const QString &operatorId, const Delta &delta)
{
    const int id = delta.FieldIndex(QStringLiteral("ID"));
    for (const DeltaRow &row : delta.rows) {
        if (row.kind == DeltaRowKind::OldValues)
            continue;
        if (!Holds(db, operatorId, EmployeeRowPrivilege(row.kind)))
            return kNoRight;
        const bool writesId = id >= 0 && row.kind != DeltaRowKind::Deleted && row.assigned[size_t(id)];
        // An operator's ID stays; a negative one is the administrator's kind.
        if (writesId
            && (row.kind == DeltaRowKind::Modified
                || (IsAdministrator(row.values[size_t(id)].toString()) && !IsAdministrator(operatorId))))
            return kNoRight;
    }
    return QString();
}

}   // namespace RoutineRights
