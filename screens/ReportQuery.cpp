/*
 * Builds the SQL and texts of the report windows. It fills a report's RPTSQL from the find panel's
 * values and builds the closed-shift check, a module's cancel routine call, the cancel question
 * and log line, and the batch that saves report settings. Every value enters SQL through
 * QuotedStr, and a module name is spliced in only after IsPlainName accepts it.
 */
#include "screens/ReportQuery.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "platform/base/SqlLiteral.h"

#include <QRegularExpression>

namespace {

// Gives the quoted literal for one control by its kind. Other gives an empty string, but
// MakeReportQuery never calls this for that kind, so an Other placeholder stays in the SQL and
// refuses the query.
QString Literal(const ReportFindValue &find)
{
    switch (find.kind) {
    case ReportFindValue::Text:
    case ReportFindValue::Key:
        return QuotedStr(find.text);
    case ReportFindValue::Date:
        return QuotedStr(find.value.isValid() ? find.value.date().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    case ReportFindValue::DateTime: {
        if (!find.value.isValid())
            return QuotedStr({});
        // The end of a time range counts back a day, as the find panel has always meant it.
        const bool end = find.name.endsWith(QLatin1String("_E"), Qt::CaseInsensitive);
        // For example, a control named "TIME_E" holding midnight of a day gives midnight of the
        // day before, as 'yyyy-MM-dd hh:mm:ss'. The "_E" test ignores case.
        return QuotedStr((end ? find.value.addDays(-1) : find.value).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    case ReportFindValue::Other:
        break;
    }
    return {};
}

}   // namespace

ReportQuery MakeReportQuery(const QString &rptSql, const QList<ReportFindValue> &finds)
{
    QString sql = rptSql;
    // Every occurrence of "{name}" is replaced, and the name is matched case-sensitively, so a
    // placeholder written in a different case from the control's name is left over.
    for (const ReportFindValue &find : finds)
        if (find.kind != ReportFindValue::Other)
            sql.replace(QLatin1Char('{') + find.name + QLatin1Char('}'), Literal(find));
    // Only word characters count. With "... where a={A} and b={B}" and a value for A alone, the
    // error names "{B}", the first one left over.
    static const QRegularExpression leftover(QStringLiteral(R"(\{\w+\})"));
    const QRegularExpressionMatch match = leftover.match(sql);
    if (match.hasMatch())
        return {{}, QStringLiteral("报表查询中有未填写的条件：") + match.captured()};
    if (sql.trimmed().isEmpty())
        return {{}, QStringLiteral("报表查询为空")};
    return {sql, {}};
}

QString ShiftClosedQuery(const QDateTime &billTime, const QString &shopId)
{
    return QStringLiteral("select 1 from T_L_JBSUM where enddate>=")
           + QuotedStr(billTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) + QStringLiteral(" and T_L_SHOP_ID=")
           + QuotedStr(shopId);
}

QString CancelBillStatement(const QString &module, const QString &billId, const QString &operatorId,
                            const QString &remark)
{
    if (!IsPlainName(module))
        return {};
    return QStringLiteral("exec PRO_DELETE_") + module + QLatin1Char(' ') + QuotedStr(billId) + QLatin1Char(',')
           + QuotedStr(operatorId) + QLatin1Char(',') + QuotedStr(remark);
}

QString CancelBillQuestion()
{
    return QStringLiteral(
        "确定要执行单据删除操作？\r\n\r\n此操作会撤销单据生成之时的所有操作，可能带来的影响包括：\r\n\r\n"
        "1.会员余额变化，甚至可能为负值。\r\n2.交易金额发生变化，现金收款之类的。\r\n"
        "3.会员积分变化，甚至可能变为负值。\r\n4.其它未提及的影响……");
}

QString CancelBillLogText(const QString &billCode, const QString &remark)
{
    return QStringLiteral("用户撤销了单据，单据编号为【") + billCode + QStringLiteral("】，原因是【") + remark
           + QStringLiteral("】");
}

// Joins the statements into one batch with newlines: the RPTSQL update, the deletion of all the
// module's find rows, then one insert per row of findRows in its field order, with column names in
// brackets. An empty data set leaves the module with no find rows. findRows must not be null and
// is left at its end.
QString ReportSetSaveBatch(const QString &module, const QString &rptSql, DataSet *findRows)
{
    QString batch = QStringLiteral("UPDATE T_DD_MOD_TABLE SET RPTSQL=") + QuotedStr(rptSql)
                    + QStringLiteral(" WHERE MOD=") + QuotedStr(module)
                    + QStringLiteral("\ndelete from T_DD_LISTFIND where MOD=") + QuotedStr(module);
    QStringList columns;
    for (int i = 0; i < findRows->FieldCount(); ++i)
        columns << QLatin1Char('[') + findRows->FieldAt(i).FieldName() + QLatin1Char(']');
    for (findRows->First(); !findRows->Eof(); findRows->Next()) {
        QStringList values;
        for (int i = 0; i < findRows->FieldCount(); ++i) {
            const Field field = findRows->FieldAt(i);
            values << DBPkg::GetValueByType(field.DataType(), field.Value());
        }
        batch += QStringLiteral("\ninsert into T_DD_LISTFIND(") + columns.join(QLatin1Char(','))
                 + QStringLiteral(") values(") + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return batch;
}
