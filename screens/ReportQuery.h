#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

// One control of a report's find panel: its name without the three-letter
// prefix and the value it gives its placeholder.
struct ReportFindValue {
    enum Kind { Text, Key, Date, DateTime, Other };
    QString name;
    Kind kind = Text;
    QString text;   // the typed text, or the key chosen in a lookup
    QDateTime value;   // invalid: no date
};

// The filled report query, or why it cannot run.
struct ReportQuery {
    QString sql;
    QString error;
    bool Ok() const { return error.isEmpty(); }
};

// RPTSQL with every "{name}" of a control replaced by a quoted literal:
// texts and keys as they are, a date as 'yyyy-mm-dd', a date and time as
// 'yyyy-mm-dd hh:mm:ss' (a day earlier for an "_E" control), no date as ''.
// A placeholder left over refuses the query, so nothing half-filled runs.
ReportQuery MakeReportQuery(const QString &rptSql, const QList<ReportFindValue> &finds);

// Whether a closed shift of the shop ended at or after the bill's time.
QString ShiftClosedQuery(const QDateTime &billTime, const QString &shopId);

// The module's cancel routine with the bill's ID, the operator and the
// reason, which its cancel record keeps; empty when the module is no plain
// name.
QString CancelBillStatement(const QString &module, const QString &billId, const QString &operatorId,
                            const QString &remark);

// The question asked before a bill is cancelled.
QString CancelBillQuestion();

// The log line of a cancelled bill.
QString CancelBillLogText(const QString &billCode, const QString &remark);

class DataSet;
// The report settings' save as one batch: the module's RPTSQL and its find
// rows replaced by the rows of the data set (its columns as loaded from
// T_DD_LISTFIND), every value a literal.
QString ReportSetSaveBatch(const QString &module, const QString &rptSql, DataSet *findRows);
