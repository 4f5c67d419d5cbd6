// The settings screens' and the logs' roads of NetworkRoadTest whose tables
// a write rule of their own decides.
#include "NetworkRoads.h"

#include "admin/SettingsRules.h"
#include "commission/Commission.h"
#include "core/data/ModuleRights.h"
#include "members/MemberLevel.h"
#include "platform/base/SqlLiteral.h"
#include "screens/ReportQuery.h"
#include "services/CallQueries.h"
#include "services/SmsBatch.h"

namespace network_roads {

namespace {

// 报表设置's save of a report: its query (a blank added) and its search fields as read.
QString SaveReportSettings(const QString &module)
{
    // The report's search fields are loaded into a dataset on MainConn first; if that select
    // fails, its error is returned before anything is written.
    DBPkg fields;
    fields.SetConn(MainConn);
    QString error;
    if (!fields.DBSQL("select * from T_DD_LISTFIND where MOD=" + QuotedStr(module), error))
        return error;
    // The stored query is saved back with one blank appended, so the text in T_DD_MOD_TABLE
    // differs from what was read and the permitted side always leaves a change behind.
    const QString query = Read("select RPTSQL from T_DD_MOD_TABLE where MOD=" + QuotedStr(module));
    return Exec(ReportSetSaveBatch(module, query + QLatin1Char(' '), fields.GetDS()));
}

// A log row's number of the road's own (base) and side.
QString SmsLogId(const Side &s, int base)
{
    // Tag "N" gives base+1 and any other tag gives base+2, so base 90000 yields IDs 90001 and
    // 90002. The three delete roads use bases 10 apart, so their seeded rows never share an ID.
    return QString::number(base + (s.tag == "N" ? 1 : 2));
}

// 短信发送记录's delete of selected rows, from its menu row or opened after a
// run: rows written by nobody, or by the session's operator when `own`.
Road SmsLogDelete(const char *key, const char *name, const QStringList &rights, int base, bool own = false)
{
    // The seed writes the row the delete later removes, by the same SmsLogId. An empty optional
    // from DeleteSmsLogSql is run as an empty statement.
    return {key,
            name,
            rights,
            {"T_L_SMSLOG"},
            [base, own](const Side &s) {
                // CREATEUSER is the side's operator, quoted, only when own is set; otherwise it is
                // SQL NULL, the row written by nobody.
                return QStringLiteral(
                           "insert into T_L_SMSLOG(ID, MOBILE, CONTENT, CREATEUSER) values(%1, '13900000000', "
                           "'x', %2)")
                    .arg(SmsLogId(s, base), own ? QuotedStr(s.user) : QStringLiteral("NULL"));
            },
            [base](const Side &s) { return Exec(DeleteSmsLogSql({SmsLogId(s, base)}).value_or(QString())); }};
}

}   // namespace

// Each road here saves a value that depends on the side, so the holder's write differs from what
// was seeded or left by the refused side.
QList<Road> SettingsBatchRoads()
{
    return {
        {"bill_code_settings",
         "单据/商品编号设置",
         {ScreenRight::kBillCodes},
         {"T_F_BILLCODE"},
         {},
         [](const Side &s) {
             // The row for T_L_COST is read by BillCodeRowSql and edited in place; "MOD" is handed
             // to SavePacket as its fourth argument.
             return SavePacket(
                 "T_F_BILLCODE", BillCodeRowSql("T_L_COST"),
                 [&s](DataSet &rows) {
                     // Edit, not Append: the bill-code row must already exist in the installed
                     // database.
                     rows.Edit();
                     // HEAD becomes "XN" or "XH", so the holder's save differs from the shipped
                     // value.
                     rows.FieldByName("HEAD").SetValue("X" + s.tag);
                     rows.Post();
                 },
                 "MOD");
         }},
        {"report_settings",
         "报表设置",
         {ScreenRight::kReportSettings},
         {"T_DD_MOD_TABLE", "T_DD_LISTFIND"},
         {},
         [](const Side &) { return SaveReportSettings("RPT_SUM_CLIENT"); }},
        {"company_info",
         "公司信息设置",
         {ScreenRight::kCompanyInfo},
         {"T_F_CORP"},
         {},
         [](const Side &s) { return SaveOption("T_F_CORP", "CORPNAME", "公司" + s.tag); }},
        {"level_overrides",
         "会员级别 修改 (门店与商品类别折扣)",
         {QStringLiteral("T_L_CLIENTLEVEL"), ModuleRight::Edit("T_L_CLIENTLEVEL")},
         {"T_L_CLIENTLEVEL_DETAIL", "T_L_CLIENTLEVEL_GOODSTYPE"},
         {},
         [](const Side &s) {
             // The shop discount is 0.8 on the N side and 0.9 on the H side, so the two runs write
             // different values.
             const ShopOverride shop{kShop, s.tag == "N" ? 0.8 : 0.9, 1, 1};
             return Exec(LevelOverridesBatch("lv", {true, true}, {shop}, {}));
         }},
        {"commission_bill_rules",
         "提成模版设置 提成设置",
         {"T_L_TICHENG", "TfrmF_SetTiCheng"},
         {"T_L_TICHENG_BILL"},
         {},
         [](const Side &s) {
             // The rule on BillPair carries 1 fen on the N side and 2 fen on the H side, written
             // under the data id "tc-" plus the tag.
             BillRules rules;
             rules.pairs[BillPair] = {true, Currency::FromFen(s.tag == "N" ? 1 : 2)};
             return Exec(MakeBillData("tc-" + s.tag, rules));
         }},
        {"call_record_delete",
         "通话记录 删除",
         {ScreenRight::kCallRecords, ModuleRight::Delete(ScreenRight::kCallRecords)},
         {"T_L_CALLRECORD"},
         [](const Side &s) {
             // The seeded call record "cr-N" or "cr-H" is the row the same side's delete targets.
             return QStringLiteral("insert into T_L_CALLRECORD(ID, NUMBER) values('cr-%1', '13900000000')").arg(s.tag);
         },
         [](const Side &s) { return Exec(DeleteCallsSql({"cr-" + s.tag})); }},
        SmsLogDelete("sms_log_delete", "短信发送记录 删除", {"TfrmF_SmsLog"}, 90000),
        SmsLogDelete("sms_log_delete_after_sending", "短信群发 发送后 短信发送记录 删除", {"TfrmF_SmsSend"}, 90010),
        SmsLogDelete("sms_log_delete_own", "快速拨号 短信 发送后 短信发送记录 删除本人记录", {}, 90020, true),
    };
}

}   // namespace network_roads
