#include "services/PaySign.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"

QString EngineRefusal(const QString &error, ErrorKind kind)
{
    return kind == ErrorKind::ProcedureRefusal ? StripServerErrorPrefix(error).trimmed() : error;
}

bool SignWithOption(const QString &option, const QString &text, QString &signature, QString &errorText)
{
    signature.clear();
    QString error;
    if (!WorkDB->DBSQL(QStringLiteral("select FUN_PAYSIGN(%1,%2) as SIGN").arg(QuotedStr(option), QuotedStr(text)),
                       error)) {
        errorText = EngineRefusal(error, WorkDB->LastErrorKind());
        return false;
    }
    signature = WorkDB->GetDS()->FieldByName(QStringLiteral("SIGN")).AsString();
    if (signature.isEmpty()) {
        errorText = QStringLiteral("签名失败！");
        return false;
    }
    return true;
}

bool SignWithAppKey(const QString &text, QString &signature, QString &errorText)
{
    return SignWithOption(QStringLiteral("APPKey"), text, signature, errorText);
}
