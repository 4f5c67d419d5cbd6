// Roads of NetworkRoadTest from the desk's windows: the call window's member
// save, the held sales' list and put-back, the print templates' delete and
// designer, the menu editor's quick bars, delete and new IDs, the tree
// editors, the mobile-number rule of 系统参数设置 and one's own password.
#include "NetworkRoads.h"

#include "admin/SettingsRules.h"
#include "cashier/GoodsCost.h"
#include "core/data/ModuleRights.h"
#include "core/login/OperatorSql.h"
#include "platform/base/SqlLiteral.h"
#include "report/PrintStore.h"
#include "screens/MenuSet.h"
#include "screens/TreeRules.h"

#include <QDateTime>

namespace network_roads {

namespace {

// The call window's 保存会员 of a new caller: the number in MOBILE, the
// boxes the operator typed, the creation stamps.
QString CallWindowNewMember(const Side &s)
{
    return SavePacket("T_L_CLIENT", "select * from T_L_CLIENT where 1=2", [&s](DataSet &rows) {
        rows.Append();
        rows.FieldByName("ID").SetValue(s.id);
        rows.FieldByName("MOBILE").SetValue("139" + s.tag);
        rows.FieldByName("CODE").SetValue(s.id);
        rows.FieldByName("NAME").SetValue("来电" + s.tag);
        rows.FieldByName("SEX").SetValue(QStringLiteral("女"));
        rows.FieldByName("T_L_CLIENTLEVEL_ID").SetValue(QStringLiteral("lv"));
        rows.FieldByName("T_L_SHOP_ID").SetValue(kShop);
        rows.FieldByName("CREATEDATE").SetValue(QDateTime::currentDateTime());
        rows.FieldByName("CREATEUSER").SetValue(s.user);
        rows.Post();
    });
}

// The same window on a stored member: the boxes changed, saved.
QString CallWindowMemberEdit(const Side &s)
{
    return SaveMember(s.member, {{"NAME", "来电改名" + s.tag},
                                 {"PHONE", "0571" + s.tag},
                                 {"ADDRESS", "来电地址" + s.tag},
                                 {"BIRTHDAY", QDateTime(QDate(1990, 5, 1), QTime())},
                                 {"REMARK", "来电备注" + s.tag}});
}

QString SeedPrintTemplate(const Side &s)
{
    return QStringLiteral("insert into T_F_PRINT(ID, MOD, CODE, NAME) values('%1', 'VIW_PRINT_CHARGE', '%1', N'模版')")
        .arg(s.id);
}

QString SeedHeldSale(const Side &s)
{
    return QStringLiteral("insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) values('hs-%1', '%2', "
                          "'-1', '-1') insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('hs-%1', 'g1', 2)")
        .arg(s.tag, s.member);
}

// A resumed sale closed without saving, suspended again by the operator who resumed it.
QString PutBackHeldSale(const Side &s)
{
    return Exec(RestoreHangupSql({.id = s.id,
                                  .memberId = s.member,
                                  .shopId = kShop,
                                  .created = QDateTime::currentDateTime(),
                                  .lines = {{QStringLiteral("g1"), Currency::FromFen(200)}}},
                                 s.user));
}

// The menu editor's delete of the focused row of a page, as read on the page.
QString MenuEditorDelete(MenuSetPage page, const QString &select)
{
    DBPkg rows;
    rows.SetConn(MainConn);
    QString error;
    if (!rows.DBSQL(select, error))
        return error;
    const QString sql = DeleteSql(page, *rows.GetDS());
    return sql.isEmpty() ? QStringLiteral("no row to delete") : Exec(sql);
}

QString SeedSearchField(const Side &s)
{
    return QStringLiteral("insert into T_DD_LISTFIND(ID, MOD, COL, LBL) values('lf-%1', 'VIW_T_L_GOODS_JC_LAST', "
                          "'C%1', N'条件%1')")
        .arg(s.tag);
}

// The tree editors' module: its list's row and the action's code, as the tree form tests them.
const QString kTree = QStringLiteral("T_L_GOODSTYPE");

QString SeedTreeRow(const Side &s)
{
    return QStringLiteral("insert into T_L_GOODSTYPE(ID, CODE, NAME) values('%1', '%1', N'类别')").arg(s.id);
}

QString TreeNew(const Side &s)
{
    return SavePacket(kTree, "select * from T_L_GOODSTYPE where 1=2", [&s](DataSet &rows) {
        rows.Append();
        rows.FieldByName("CODE").SetValue(s.id);
        rows.FieldByName("NAME").SetValue("新类别" + s.tag);
        rows.FieldByName("ID").SetValue(s.id);
        rows.FieldByName("CREATEUSER").SetValue(s.user);
        rows.FieldByName("CREATEDATE").SetValue(QDate::currentDate().startOfDay());
        rows.Post();
    });
}

QString TreeEdit(const Side &s)
{
    return SavePacket(kTree, "select * from T_L_GOODSTYPE where ID=" + QuotedStr(s.id), [&s](DataSet &rows) {
        rows.Edit();
        rows.FieldByName("NAME").SetValue("改名" + s.tag);
        rows.Post();
    });
}

QList<Road> CallWindowRoads()
{
    return {
        {"call_window_new_member", "来电窗口 保存会员 (新会员)", {}, {"T_L_CLIENT"}, {}, CallWindowNewMember},
        {"call_window_member_edit", "来电窗口 保存会员 (已有会员)", {}, {"T_L_CLIENT"}, {}, CallWindowMemberEdit},
    };
}

QList<Road> DeskWindowRoads()
{
    return {
        {"held_sale_delete",
         "商品消费 挂单单据列表 删除",
         {"TfrmF_Cost"},
         {"T_L_HANGUP"},
         SeedHeldSale,
         [](const Side &s) { return Exec(DeleteHangupSql("hs-" + s.tag)); }},
        {"held_sale_put_back", "商品消费 取挂单后关闭", {}, {"T_L_HANGUP", "T_L_HANGUPD"}, {}, PutBackHeldSale},
        {"own_password",
         "修改密码",
         {},
         {"T_L_EMPLOY"},
         {},
         [](const Side &s) { return Exec(PasswordChangeSql(s.user, "n3w" + s.tag, kPassword)); }},
        {"mobile_repeat_rule",
         "系统参数设置 会员手机号不允许重复",
         {"TfrmF_SysSet"},
         {"T_DD_COL_TABLE"},
         {},
         [](const Side &) { return Exec(MobileRepeatSql(true)); }},
    };
}

QList<Road> TemplateAndMenuRoads()
{
    return {
        {"print_template_delete",
         "打印模版设置 删除",
         {"TfrmF_PrintSet"},
         {"T_F_PRINT"},
         SeedPrintTemplate,
         [](const Side &s) { return Exec(DeletePrintSql(s.id)); }},
        {"print_template_design",
         "打印模版设置 设计 保存",
         {"TfrmF_PrintSet"},
         {"T_F_PRINT"},
         SeedPrintTemplate,
         [](const Side &s) {
             return SavePacket("T_F_PRINT", PrintTemplateSql(s.id), [](DataSet &rows) {
                 rows.First();
                 rows.Edit();
                 rows.FieldByName("data").SetValue(QByteArrayLiteral("<designed/>"));
                 rows.Post();
             });
         }},
        {"menu_editor_bar",
         "菜单控制器 顶部快捷栏菜单 保存",
         {"TfrmF_MenuSet"},
         {"T_L_HEADBAR"},
         {},
         [](const Side &s) {
             DBPkg scratch;
             scratch.SetConn(MainConn);
             const PanelValues values{
                 {"CODE", "TfrmF_About"}, {"NAME", "关于" + s.tag}, {"SEQ", "99"}, {"HIDE", "0"}, {"ACTNAME", ""}};
             QString error;
             return SaveBarRow(scratch, MenuSetPage::HeadBar, values, {}, {}, error) ? QString() : error;
         }},
        {"menu_editor_delete",
         "菜单控制器 LISTFIND查询条件 删除",
         {"TfrmF_MenuSet"},
         {"T_DD_LISTFIND"},
         SeedSearchField,
         [](const Side &s) {
             return MenuEditorDelete(MenuSetPage::ListFind,
                                     "select * from T_DD_LISTFIND where ID=" + QuotedStr("lf-" + s.tag));
         }},
        {"menu_editor_new_ids",
         "菜单控制器 BASEEDIT编辑界面设计 生成新ID",
         {"TfrmF_MenuSet"},
         {"T_DD_BASEEDIT"},
         {},
         [](const Side &) { return Exec(NewIdSql(MenuSetPage::DdEdit)); }},
        {"tree_new", "商品类别 新增", {kTree, ModuleRight::New(kTree)}, {kTree}, {}, TreeNew},
        {"tree_edit", "商品类别 修改", {kTree, ModuleRight::Edit(kTree)}, {kTree}, SeedTreeRow, TreeEdit},
        {"tree_delete",
         "商品类别 删除",
         {kTree, ModuleRight::Delete(kTree)},
         {kTree},
         SeedTreeRow,
         [](const Side &s) { return Exec(DeleteTreeRowSql(kTree, s.id)); }},
    };
}

}   // namespace

bool OpenToEveryOperator(const Road &road)
{
    // 新会员登记 and 会员档案's 修改 write the call window's columns; a new
    // member's till rows are then taken for whoever saved him.
    static const QStringList callWindowsWrite{"member_new", "member_edit", "member_new_cash"};
    return callWindowsWrite.contains(road.key);
}

QList<Road> DeskRoads()
{
    return CallWindowRoads() + DeskWindowRoads() + TemplateAndMenuRoads();
}

}   // namespace network_roads
