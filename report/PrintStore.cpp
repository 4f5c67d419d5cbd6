/*
 * Builds the SQL for the print-template table and runs the reads and writes around it. Values
 * enter statements through QuotedStr, and names pasted in unquoted must pass IsPrintSource first.
 * Queries go through a fresh DBPkg on MainConn or through WorkDB. Template bytes always come from
 * the data column of the first row, via ReadTemplateData.
 */
#include "report/PrintStore.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "report/PrintDesigner.h"
#include "report/QuorvelReportStyle.h"

namespace {

// A new DBPkg on MainConn, owned by the caller.
std::unique_ptr<DBPkg> NewStorePkg()
{
    auto data = std::make_unique<DBPkg>();
    data->SetConn(MainConn);
    return data;
}

// Appends one entry per dictionary column whose ISSYS is 0, with display text prefix + LBL and
// field name prefix + COL. A missing or inactive dictionary adds nothing.
void AddColumnFields(std::vector<TFieldVarItem> &fields, const QString &module, const QString &displayPrefix,
                     const QString &namePrefix)
{
    DBPkg *dictionary = GetColumnDict(module);
    DataSet *rows = dictionary ? dictionary->GetDS() : nullptr;
    if (!rows || !rows->Active())
        return;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (rows->FieldByName(QStringLiteral("ISSYS")).AsInteger() != 0)
            continue;
        fields.push_back({displayPrefix + rows->FieldByName(QStringLiteral("LBL")).AsString(),
                          namePrefix + rows->FieldByName(QStringLiteral("COL")).AsString(), false});
    }
}

const QString kSaveFailed = QStringLiteral("数据保存失败，请联系管理员！");

}

PrintSetInput CheckPrintSetInput(const PrintSetSave &save)
{
    // A name of only spaces counts as missing; the name is checked before the module.
    if (save.Name.trimmed().isEmpty())
        return PrintSetInput::NoName;
    if (save.ModText.isEmpty())
        return PrintSetInput::NoModule;
    return PrintSetInput::Ok;
}

QString PrintListSql()
{
    return QStringLiteral("select ID,MOD,CODE,NAME,BDEFAULT from T_F_PRINT order by CODE");
}

QString PrintModSql()
{
    return QStringLiteral("select * from T_F_PRINTMOD");
}

QString PrintSetRowSql(const QString &id)
{
    return QStringLiteral("select ID,CODE,NAME,BDEFAULT,MOD from T_F_PRINT where ID=") + QuotedStr(id);
}

QString PrintSetSaveBatch(const PrintSetSave &save)
{
    QString row;
    // A new row stores ModText in CODE and ModValue in MOD; an update changes only the name and
    // the default flag.
    if (save.IsNew)
        row = QStringLiteral(" insert into T_F_PRINT(ID,CODE,NAME,BDEFAULT,MOD) values(") + QuotedStr(save.Id)
              + QLatin1Char(',') + QuotedStr(save.ModText) + QLatin1Char(',') + QuotedStr(save.Name) + QLatin1Char(',')
              + (save.IsDefault ? QStringLiteral("1,") : QStringLiteral("0,")) + QuotedStr(save.ModValue)
              + QLatin1Char(')');
    else
        row = QStringLiteral("update T_F_PRINT set Name=") + QuotedStr(save.Name) + QLatin1Char(',')
              + (save.IsDefault ? QStringLiteral("BDEFAULT=1") : QStringLiteral("BDEFAULT=0"))
              + QStringLiteral(" where ID=") + QuotedStr(save.Id);
    if (!save.IsDefault)
        return row;
    // Making a row the default first clears BDEFAULT on every row with its MOD, so after the batch
    // only this row is the default for the view. For a new default row, the batch is the clearing
    // update followed by the insert with 1.
    return QStringLiteral(" update T_F_PRINT set BDEFAULT=0 where MOD=") + QuotedStr(save.ModValue) + row;
}

QString PrintSetLogText(const PrintSetSave &save)
{
    return (save.IsNew ? QStringLiteral("新增打印样式[") : QStringLiteral("编辑打印样式[")) + save.Name
           + QLatin1Char(']');
}

bool SavePrintSet(const PrintSetSave &save, QString &errorText)
{
    // Returns false when there is no WorkDB or the batch fails; the operation-log entry (kind 3)
    // is written only after success.
    if (!WorkDB || !WorkDB->doSQL(PrintSetSaveBatch(save), errorText))
        return false;
    WriteOperLog(3, PrintSetLogText(save));
    return true;
}

QString PrintTemplateSql(const QString &id)
{
    return QStringLiteral("select * from T_F_PRINT where ID=") + QuotedStr(id);
}

QString DeletePrintSql(const QString &id)
{
    return QStringLiteral("delete from T_F_PRINT where ID=") + QuotedStr(id);
}

QString DefaultTemplateSql(const QString &view)
{
    return QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD=") + QuotedStr(view);
}

bool IsSystemTemplate(const QString &mod)
{
    // A case-sensitive match of "PRO_" anywhere in MOD.
    return mod.contains(QLatin1String("PRO_"));
}

bool IsPrintSource(const QString &name)
{
    // The name check comes first because the sample queries paste the name unquoted. The catalogue
    // query then requires a user table (U) or view (V) of that name.
    if (!IsPlainName(name))
        return false;
    auto probe = NewStorePkg();
    QString error;
    return probe->DBSQL(QStringLiteral("select 1 from [sysobjects] where name=") + QuotedStr(name)
                            + QStringLiteral(" and xtype in ('U','V')"),
                        error)
           && probe->IsNotNull();
}

QString SampleMasterSql(const QString &mod)
{
    return IsPrintSource(mod) ? QStringLiteral("select TOP 1 * from [") + mod + QLatin1Char(']') : QString();
}

QString SampleDetailSql(const QString &mod)
{
    if (!IsPrintSource(mod))
        return {};
    // The detail source is the master's name plus "D". Without one, the detail query is "select
    // GETDATE()", so a valid master always has a detail query.
    const QString detail = mod + QLatin1Char('D');
    return IsPrintSource(detail) ? QStringLiteral("select TOP 5 * from [") + detail + QLatin1Char(']')
                                 : QStringLiteral("select GETDATE()");
}

TemplateRead ReadTemplateData(DBPkg &db, const QString &sql, QByteArray &bytes)
{
    QString error;
    if (!db.DBSQL(sql, error))
        return TemplateRead::Failed;
    DataSet *rows = db.GetDS();
    // Failed means the query was refused, NoRow means no rows, and NoData means a null data
    // column; bytes is written only for Bytes.
    if (rows->IsEmpty())
        return TemplateRead::NoRow;
    rows->First();
    const Field data = rows->FieldByName(QStringLiteral("data"));
    if (data.IsNull())
        return TemplateRead::NoData;
    bytes = data.AsBytes();
    return TemplateRead::Bytes;
}

ReportOutcome LoadDefaultTemplate(TQuorvelReportStyle &report, const QString &view)
{
    auto db = NewStorePkg();
    QByteArray bytes;
    // Any read result other than Bytes fails without a log line; only bytes the report refuses are
    // logged, with the view name.
    if (ReadTemplateData(*db, DefaultTemplateSql(view), bytes) != TemplateRead::Bytes)
        return {false, {}};
    ReportOutcome loaded = report.LoadFromStream(bytes);
    if (!loaded.Done)
        LogError(QStringLiteral("打印样式不能读取：") + view);
    return loaded;
}

std::vector<TVarTableItem> LoadCorpVars()
{
    std::vector<TVarTableItem> vars;
    auto db = NewStorePkg();
    QString error;
    if (!db->DBSQL(QStringLiteral("select * from T_F_CORP"), error))
        return vars;
    DataSet *rows = db->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        vars.push_back({rows->FieldByName(QStringLiteral("NAME")).AsString().toUpper(),
                        rows->FieldByName(QStringLiteral("VALUE")).AsString()});
    return vars;
}

void AddVarList(TQuorvelReportStyle &report)
{
    report.VarList = LoadCorpVars();
}

void AddMainVarList(std::vector<TFieldVarItem> &fields, const QString &mod)
{
    AddColumnFields(fields, mod, QStringLiteral("主表|"), QStringLiteral("M."));
}

void AddDetailVarList(std::vector<TFieldVarItem> &fields, const QString &mod)
{
    AddColumnFields(fields, mod + QLatin1Char('D'), QStringLiteral("明细|"), QStringLiteral("D."));
}

void AddDesignVarList(std::vector<TFieldVarItem> &vars)
{
    // The list is cleared first, so without WorkDB or after a failed query it stays empty. Each
    // entry takes LBL as display text and the upper-cased NAME as field name.
    vars.clear();
    if (!WorkDB)
        return;
    QString error;
    if (!WorkDB->DBSQL(QStringLiteral("select * from T_F_CORP"), error))
        return;
    DataSet *rows = WorkDB->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        vars.push_back({rows->FieldByName(QStringLiteral("LBL")).AsString(),
                        rows->FieldByName(QStringLiteral("NAME")).AsString().toUpper(), false});
}

ReportOutcome StorePrintTemplate(const QString &printId, const QByteArray &bytes)
{
    auto pPrint = NewStorePkg();
    QString error;
    // An empty result is treated as a failed store and gets the same failure notice.
    bool stored = pPrint->DBSQL(PrintTemplateSql(printId), error) && !pPrint->GetDS()->IsEmpty();
    if (stored) {
        DataSet *row = pPrint->GetDS();
        row->First();
        row->Edit();
        row->FieldByName(QStringLiteral("data")).SetValue(bytes);
        row->Post();
        // The edited row is written back to T_F_PRINT, keyed on ID.
        stored = pPrint->SaveData(QStringLiteral("T_F_PRINT"), QStringLiteral("ID"), error);
    }
    if (!stored)
        return ReportOutcome::Failed(NoticeKind::Error, ServerProtocol::FailureText(kSaveFailed, error),
                                     QStringLiteral("错误"));
    ReportOutcome outcome;
    outcome.Tell(NoticeKind::Information, QStringLiteral("保存成功"), QStringLiteral("提示"));
    return outcome;
}

bool BuildDesignHandOver(const QString &id, const QString &mod, PrintDesignHandOver &handOver)
{
    if (!WorkDB)
        return false;
    QByteArray bytes;
    const TemplateRead read = ReadTemplateData(
        *WorkDB, QStringLiteral("select * from T_F_PRINT where [ID]=") + QuotedStr(id), bytes);
    if (read == TemplateRead::Failed)
        return false;
    // A missing row or a null data column gives a null array, which is the designer's empty
    // template; only a failed query makes the hand-over fail.
    handOver.Template = read == TemplateRead::Bytes ? bytes : QByteArray();
    handOver.Fields.clear();
    AddMainVarList(handOver.Fields, mod);
    AddDetailVarList(handOver.Fields, mod);
    AddDesignVarList(handOver.Vars);
    // The id is captured by value, so the designer's later save always goes to this row, and
    // through MainConn rather than WorkDB.
    handOver.Save = [id](const QByteArray &designed) { return StorePrintTemplate(id, designed); };
    return true;
}
