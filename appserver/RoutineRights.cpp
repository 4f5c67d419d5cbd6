#include "appserver/RoutineRights.h"

#include "database/ShopAdmission.h"
#include "database/StockBillRoutines.h"
#include "database/kit/RoutineDeclarations.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"

#include <algorithm>

#include <QStringList>

namespace {

const QString kBillModule = QString::fromLatin1(Procedure::kBillModule);

bool Is(const Routine &routine, const char *name)
{
    return routine.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The operator a saving call writes its rows under, as it will be stored;
// nothing when its declaration names none.
std::optional<QString> OperatorWritten(const Routine &routine, const RoutineCall &call)
{
    const Procedure::Declaration *declared = Procedure::DeclarationOf(routine.name);
    switch (declared ? declared->writer : Procedure::Writer::NoOperator) {
    case Procedure::Writer::UserId:
        return call.text(QStringLiteral("@USERID"));
    case Procedure::Writer::StockBillCreator:
        return ReadStockBillHead(call).creator;
    case Procedure::Writer::NoOperator:
        break;
    }
    return std::nullopt;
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

namespace {

QStringList CodesOf(const Procedure::Callers &callers)
{
    QStringList codes;
    for (const char *code : callers.codes)
        if (code)
            codes << QString::fromLatin1(code);
    return codes;
}

}   // namespace

std::optional<QStringList> EntryOf(const QString &routineName)
{
    const Procedure::Declaration *declared = Procedure::DeclarationOf(routineName);
    if (!declared)
        return std::nullopt;
    return CodesOf(declared->callers);
}

QStringList NamedCodes()
{
    QStringList codes;
    for (const Procedure::Declaration &declared : Procedure::Declared::kAll) {
        for (const QString &right : CodesOf(declared.callers)) {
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
        const QString refusal = SessionShopRefusal(call, routine.name, {operatorId, caller.loginShop});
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
