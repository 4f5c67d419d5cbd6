/*
 * Has the engine build and sign pay, query and refund requests, and compare answer signs, so the
 * merchant keys stay in the database. RequestCall picks the routine by step, EngineRequestLines
 * runs it and collects the LINE column of its rows, and PaySignMatches asks an engine function for
 * a verdict. Every call goes through WorkDB.
 */
#include "services/PaySign.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "database/kit/CallText.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"

QString EngineRefusal(const QString &error, ErrorKind kind)
{
    return kind == ErrorKind::ProcedureRefusal ? StripServerErrorPrefix(error).trimmed() : error;
}

QString RequestCall(const Procedure::Signature &payRoutine, const Procedure::Signature &refundRoutine, RequestStep step,
                    const QString &journalId, const QString &userKey, const QString &clientIp)
{
    // A refund call carries only the journal row and the operator; pay and query share the pay
    // routine and are told apart by @STEP.
    if (step == RequestStep::Refund)
        return Procedure::CallText(refundRoutine)
            .Text("@JOURNALID", journalId)
            .Text("@USERID", CurrentOperatorId())
            .Sql();
    return Procedure::CallText(payRoutine)
        .Text("@JOURNALID", journalId)
        .Text("@STEP", step == RequestStep::Pay ? QStringLiteral("pay") : QStringLiteral("query"))
        .Text("@USERKEY", userKey)
        .Text("@CLIENTIP", clientIp)
        .Text("@USERID", CurrentOperatorId())
        .Sql();
}

bool EngineRequestLines(const QString &call, QStringList &lines, QString &errorText)
{
    lines.clear();
    QString error;
    if (!WorkDB->DBSQL(call, error)) {
        errorText = EngineRefusal(error, WorkDB->LastErrorKind());
        return false;
    }
    DataSet *rows = WorkDB->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        lines << rows->FieldByName(QStringLiteral("LINE")).AsString();
    // A result with no rows, or whose last line is not the sign, is refused as a signing failure,
    // so no unsigned request is returned.
    if (lines.isEmpty() || !lines.last().startsWith(QLatin1String("sign="))) {
        errorText = QStringLiteral("签名失败！");
        return false;
    }
    return true;
}

bool PaySignMatches(const QString &text, const QString &sign)
{
    QString error;
    // A failed statement counts as a mismatch; only a MATCHES value of exactly 1 counts as a
    // match.
    return WorkDB->DBSQL(
               QStringLiteral("select FUN_PAYSIGN_MATCHES(%1,%2) as MATCHES").arg(QuotedStr(text), QuotedStr(sign)),
               error)
           && WorkDB->GetDS()->FieldByName(QStringLiteral("MATCHES")).AsInteger() == 1;
}
