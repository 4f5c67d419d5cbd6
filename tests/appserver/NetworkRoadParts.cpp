// Roads of NetworkRoadTest that a screen opens to the operators of another
// screen: the member form's save and 卡延期, the menu editor's search
// fields, the coupon list's stop, a list's delete with its detail rows, the
// walk-in member's stop and the import of a table by its import code.
#include "NetworkRoads.h"

#include "core/data/ModuleRights.h"
#include "members/CardOperations.h"
#include "members/MemberList.h"
#include "platform/base/SqlLiteral.h"
#include "screens/ListQuery.h"

#include <QDate>

namespace network_roads {

namespace {

// The shipped walk-in member: "it can be stopped like any member".
const QString kWalkIn = QStringLiteral("-1");

QString MemberFormSave(const Side &s)
{
    return SaveMember(s.member, {{"ADDRESS", "新地址" + s.tag}, {"NOTLOCAL", 1}});
}

// The member form's save of what the card input finds him by, his level,
// type, shop and salesman: the member form's alone, never the call window's.
QString MemberFormCardKeys(const Side &s)
{
    return SaveMember(s.member, {{"CODE", "k-" + s.id},
                                 {"CARDBACKNO", "b-" + s.id},
                                 {"MOBILE", "m-" + s.id},
                                 {"T_L_CLIENTLEVEL_ID", "lv2"},
                                 {"T_L_CLIENTTYPE_ID", "ty"},
                                 {"T_L_SHOP_ID", kOtherShop},
                                 {"T_L_YEWUYUAN_ID", s.employ}});
}

// 计次商品 修改: a rule row taken off an existing goods.
QString CountGoodsRuleRemoved(const Side &s)
{
    return Exec("delete from T_L_GOODS_JC_DETAIL where ID=" + QuotedStr("ed-" + s.id + "-d"));
}

// A dictionary record with one detail row, as its editor saves them.
QString RecordWithDetail(const QString &table, const QString &detail, const QString &detailColumns, const QString &id)
{
    return QStringLiteral("insert into %1(ID, CODE, NAME) values('%3', '%3', N'删') "
                          "insert into %2(ID, MID, %4) values('%3-d', '%3', 'x', 1)")
        .arg(table, detail, id, detailColumns);
}

// A list's 删除 of a module whose CHILD rows go with it, with the module's _DELETE alone.
Road ListDeleteWithDetail(const char *key, const char *name, const QString &table, const QString &detail,
                          const QString &detailColumns)
{
    return {key,
            name,
            {table, ModuleRight::Delete(table)},
            {table, detail},
            [=](const Side &s) { return RecordWithDetail(table, detail, detailColumns, "ld-" + s.id); },
            [=](const Side &s) { return Exec(DeleteRowsBatch(table, detail, {"ld-" + s.id})); }};
}

}   // namespace

QList<Road> PartRoads()
{
    return {
        {"member_form_save",
         "查询会员信息 修改地址 确定",
         {ScreenRight::kMemberInfo},
         {"T_L_CLIENT"},
         {},
         MemberFormSave},
        {"member_form_card_keys",
         "查询会员信息 修改卡号、手机、等级、类型、门店、业务员 确定",
         {ScreenRight::kMemberInfo},
         {"T_L_CLIENT"},
         {},
         MemberFormCardKeys},
        {"member_list_card_keys",
         "会员档案 修改卡号、手机、等级 保存",
         {QStringLiteral("T_L_CLIENT"), ModuleRight::Edit(QStringLiteral("T_L_CLIENT"))},
         {"T_L_CLIENT"},
         {},
         MemberFormCardKeys},
        {"count_goods_rule_removed",
         "计次商品 修改 删除规则 保存",
         {QStringLiteral("T_L_GOODS_JC"), ModuleRight::Edit(QStringLiteral("T_L_GOODS_JC"))},
         {"T_L_GOODS_JC_DETAIL"},
         [](const Side &s) {
             return RecordWithDetail("T_L_GOODS_JC", "T_L_GOODS_JC_DETAIL", "NAME, NUMBER", "ed-" + s.id);
         },
         CountGoodsRuleRemoved},
        {"member_form_end_date",
         "查询会员信息 卡延期",
         {ScreenRight::kMemberInfo},
         {"T_L_CLIENT"},
         {},
         [](const Side &s) { return Exec(EndDateSql(s.member, QDate(2031, 1, 1))); }},
        {"menu_editor_search_fields",
         "菜单控制器 LISTFIND查询条件 保存",
         {ScreenRight::kMenuEditor},
         {"T_DD_LISTFIND"},
         {},
         [](const Side &s) {
             return SavePacket("T_DD_LISTFIND", "select * from T_DD_LISTFIND where 1=2", [&s](DataSet &rows) {
                 rows.Append();
                 rows.FieldByName("ID").SetValue(s.id);
                 rows.FieldByName("MOD").SetValue(QStringLiteral("VIW_T_L_GOODS_JC_LAST"));
                 rows.FieldByName("COL").SetValue("C" + s.tag);
                 rows.FieldByName("LBL").SetValue("条件" + s.tag);
                 rows.Post();
             });
         }},
        ListDeleteWithDetail("count_goods_delete", "计次商品 删除", "T_L_GOODS_JC", "T_L_GOODS_JC_DETAIL",
                             "NAME, NUMBER"),
        ListDeleteWithDetail("count_package_delete", "计次套餐 删除", "T_L_GOODS_JC_TC", "T_L_GOODS_JC_TC_DETAIL",
                             "T_L_GOODS_JC_ID, TIMES"),
        {"walk_in_stop",
         "会员档案 散客 停用",
         {QStringLiteral("T_L_CLIENT"), ScreenRight::kMemberStop},
         {"T_L_CLIENT"},
         {},
         [](const Side &) { return Exec(SetClientStopSql(kWalkIn, true)); }},
        {"commission_import",
         "EXCEL导入 提成模版",
         {ScreenRight::kExcelImport, ModuleRight::Import("T_L_TICHENG")},
         {"T_L_TICHENG"},
         {},
         [](const Side &s) {
             return Exec(QStringLiteral("insert into T_L_TICHENG ([ID],[CODE],[NAME],[CREATEUSER]) "
                                        "values(%1,%1,N'导入',%2)")
                             .arg(QuotedStr(s.id), QuotedStr(s.user)));
         }},
    };
}

}   // namespace network_roads
