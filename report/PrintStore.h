#pragma once
#include "report/ReportLayout.h"
#include "report/ReportModel.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class DBPkg;
class TQuorvelReportStyle;

// The print-template store (T_F_PRINT, T_F_PRINTMOD) and the routines every
// printing form shares: the template choice and the report variables.

// What the edit dialog saves.
struct PrintSetSave {
    bool IsNew = true;
    QString Id;   // of the row edited, or made for the new one
    QString ModText;   // the module's display name, stored in CODE
    QString ModValue;   // the print view, stored in MOD
    QString Name;
    bool IsDefault = false;
};

enum class PrintSetInput { Ok, NoName, NoModule };
PrintSetInput CheckPrintSetInput(const PrintSetSave &save);

QString PrintListSql();
QString PrintModSql();
QString PrintSetRowSql(const QString &id);
// One batch: clearing the module's defaults (when the row becomes default)
// and writing the row run in one transaction.
QString PrintSetSaveBatch(const PrintSetSave &save);
QString PrintSetLogText(const PrintSetSave &save);
// Runs the batch through WorkDB; only a stored row is written to the
// operation log.
bool SavePrintSet(const PrintSetSave &save, QString &errorText);

QString PrintTemplateSql(const QString &id);
QString DeletePrintSql(const QString &id);
QString DefaultTemplateSql(const QString &view);

// A system template (a stored procedure's) is neither previewed nor deleted.
bool IsSystemTemplate(const QString &mod);
// A name pasted into SQL: only a plain name (letters, digits, "_") of a
// table or view in the catalogue.
bool IsPrintSource(const QString &name);
// The sample rows of a preview; empty when MOD is no print source.
QString SampleMasterSql(const QString &mod);
QString SampleDetailSql(const QString &mod);

enum class TemplateRead { Bytes, NoData, NoRow, Failed };
// The data of the first row of the query through db.
TemplateRead ReadTemplateData(DBPkg &db, const QString &sql, QByteArray &bytes);

// The template choice of a printing form: the view's default template into
// the report; fails (and nothing loaded) when there is none or no data yet,
// and when its data is refused (then with the component's warning and a line
// in ErrorLog.txt).
ReportOutcome LoadDefaultTemplate(TQuorvelReportStyle &report, const QString &view);

// T_F_CORP as report variables (names upper-cased); empty when it fails.
std::vector<TVarTableItem> LoadCorpVars();
void AddVarList(TQuorvelReportStyle &report);

// The designer's field and variable lists.
void AddMainVarList(std::vector<TFieldVarItem> &fields, const QString &mod);
void AddDetailVarList(std::vector<TFieldVarItem> &fields, const QString &mod);
void AddDesignVarList(std::vector<TFieldVarItem> &vars);

// The store's save of a designed template: the bytes into data of row
// printId. Done with "保存成功" only when the row was stored, else failed
// with "数据保存失败，请联系管理员！" (also when the row is gone).
ReportOutcome StorePrintTemplate(const QString &printId, const QByteArray &bytes);
