/*
 * Turns the rows of T_L_MENU into a menu tree and decides what a click on a data-driven item or on
 * a fixed quick-bar or navigation button should do, returned as a MenuPlan; nothing is opened
 * here. The result of MenuQuery goes through MenuRowsFrom into BuildMenuTree. PlanMenuClick and
 * PlanFixedItem take a privilege test from the caller, so rights are checked before a plan is
 * handed back. Two fixed tables, each built once as a function-local static, feed the item lists,
 * the fixed plans and the cloud-account visibility, which reads the same tables and menu rows.
 */
#include "core/shell/MainMenu.h"

#include "core/data/ModuleRights.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"

#include <QHash>

namespace {

const QString kNoRight = QStringLiteral("您无权限打开此模块！");
const QString kNoRightToAct = QStringLiteral("您无权限执行此操作！");

// The field is looked up by name for each value. A missing column gives an empty string instead of
// an error, so a row without MENULEVEL gets level 0, which BuildMenuTree skips.
QString Text(const DataSet &rows, int row, const char *field)
{
    const int index = rows.FindField(QLatin1String(field));
    return index < 0 ? QString() : rows.ValueAt(row, index).toString().trimmed();
}

// Children are held as indices into the flat vector because indices stay valid while push_back
// reallocates it, and references into it would not.
struct FlatNode {
    MenuNode node;
    std::vector<int> children;
};

// A child is always made after its owner, so this ends.
MenuNode Assemble(const std::vector<FlatNode> &flat, int index)
{
    // The copied node has no children yet, since flat nodes keep theirs only as indices, so each
    // child is added exactly once here.
    MenuNode node = flat[index].node;
    for (int child : flat[index].children)
        node.children.push_back(Assemble(flat, child));
    return node;
}

// hasNext is tested first: a row named "-" that some row names as PARENT becomes a drop-down, a
// leaf "-" a separator, and anything else a button.
MenuNode NodeOf(const MenuRow &row)
{
    MenuNode node;
    node.row = row;
    if (row.hasNext)
        node.kind = MenuItemKind::DropDown;
    else if (row.name != QStringLiteral("-"))
        node.kind = MenuItemKind::Button;
    else
        node.kind = MenuItemKind::Separator;
    return node;
}

MenuPlan Refusal(const QString &message)
{
    MenuPlan plan;
    plan.kind = MenuActionKind::Refuse;
    plan.message = message;
    return plan;
}

MenuPlan Plan(MenuActionKind kind, const QString &formClass = QString(), const QString &tabSuffix = QString())
{
    MenuPlan plan;
    plan.kind = kind;
    plan.formClass = formClass;
    plan.tabSuffix = tabSuffix;
    return plan;
}

// Used both by the NEWCLIENT menu type and by btnLNewClient1. The empty SelID makes the edit form
// start on no chosen record.
MenuPlan NewClientPlan()
{
    MenuPlan plan = Plan(MenuActionKind::OpenModal, QStringLiteral("TfrmBaseEdit"));
    plan.params = {{QStringLiteral("ModName"), QStringLiteral("T_L_CLIENT")}, {QStringLiteral("SelID"), QString()}};
    return plan;
}

MenuPlan ModulePlan(MenuActionKind kind, const QString &formClass, const QString &module,
                    const QString &tabSuffix = QString())
{
    MenuPlan plan = Plan(kind, formClass, tabSuffix);
    plan.params = {{QStringLiteral("ModName"), module}};
    return plan;
}

// An empty CODE or "-" counts as no code. PlanMenuClick refuses such an item, and the cloud
// visibility gives it no entry.
bool HasNoCode(const QString &code)
{
    return code.isEmpty() || code == QStringLiteral("-");
}

struct FixedDefinition {
    FixedItem item;
    MenuPlan plan;
    // Only the new-member registration overrides this, using the "no right to act" text.
    QString refusal = kNoRight;
};

// The module also serves as the tab suffix, so each module gets its own page even when several
// share TfrmBaseList.
MenuPlan ListTab(const QString &formClass, const QString &module)
{
    return ModulePlan(MenuActionKind::OpenTab, formClass, module, module);
}

MenuPlan Modal(const QString &formClass)
{
    return Plan(MenuActionKind::OpenModal, formClass);
}

MenuPlan Chain(QVector<ChainStep> steps, bool operatorChanges)
{
    MenuPlan plan = Plan(MenuActionKind::ModalChain);
    plan.chain = std::move(steps);
    plan.operatorChanges = operatorChanges;
    return plan;
}

// Ends both the shift handover and the operator switch.
const ChainStep kReLogin{QStringLiteral("TfrmF_ReLogin"), {}, {}};

// Card input, the suspended sales of that card, then goods consumption.
MenuPlan SuspendedSales()
{
    // The card input opens with ModalType GOODSCOST. Before TfrmF_Cost opens, T_L_CLIENT_ID is
    // copied into CostClientID, so the sale goes to the member chosen at the start. The operator
    // stays the same.
    return Chain(
        {{QStringLiteral("TfrmF_CardInput"), {{QStringLiteral("ModalType"), QStringLiteral("GOODSCOST")}}, {}},
         {QStringLiteral("TfrmF_HangupList"), {}, {}},
         {QStringLiteral("TfrmF_Cost"), {}, {{QStringLiteral("CostClientID"), QStringLiteral("T_L_CLIENT_ID")}}}},
        false);
}

MenuPlan ShiftHandover()
{
    return Chain({{QStringLiteral("TfrmF_CalcSum"), {}, {}}, kReLogin}, true);
}

MenuPlan OperatorSwitch()
{
    return Chain({kReLogin}, true);
}

// Each entry gives the component name, caption and privilege code, where an empty code means no
// test. btnStart opens a tab without a module or suffix, unlike the list tabs.
const QVector<FixedDefinition> &QuickBar()
{
    static const QVector<FixedDefinition> items = {
        {{"btnGoodsList", "商品档案[&G]", "T_L_GOODS"}, ListTab("TfrmBaseList", "T_L_GOODS")},
        {{"btnJCGOODS", "计次商品[&J]", "T_L_GOODS_JC"}, ListTab("TfrmBaseList", "T_L_GOODS_JC")},
        {{"btnJSGOODS", "计时项目[&P]", "T_L_GOODS_JS"}, ListTab("TfrmBaseList", "T_L_GOODS_JS")},
        {{"btnJSCOST2", "计时消费[&C]", ScreenRight::kTimedSale}, Modal("TfrmF_JSCost")},
        {{"btnICWrite", "IC写卡[I]", "TfrmF_WriteCard"}, Modal("TfrmF_WriteCard")},
        {{"btnStart", "会员期初[&S]", ScreenRight::kOpenings}, Plan(MenuActionKind::OpenTab, "TfrmF_Start")},
        {{"btnTodayHint", "今日提醒[&H]", ""}, Modal("TfrmF_Hint")},
        {{"btnYuYue", "预约管理[&Y]", "T_L_RESERVE"}, ListTab("TfrmBaseList", "T_L_RESERVE")},
        {{"btnHangUpList", "挂单列表[&G]", ScreenRight::kGoodsSale}, SuspendedSales()},
        {{"btnChangeUser", "交班[&J]", ""}, ShiftHandover()},
        {{"btnSkin", "换肤[&K]", ""}, Modal("TfrmF_SelSkin")},
        {{"btnLock", "锁屏[F12]", ""}, Modal("TfrmF_InputPass")},
        {{"btnHelp", "帮助[&H]", ""}, Plan(MenuActionKind::OpenHelp)},
        {{"btnAbout", "关于[&A]", ""}, Modal("TfrmF_About")},
        {{"btnReLogin", "切换用户[&R]", ""}, OperatorSwitch()},
        {{"btnExit1", "退出[&Q]", ""}, Plan(MenuActionKind::CloseMain)},
    };
    return items;
}

const QVector<FixedDefinition> &Navigation()
{
    static const QVector<FixedDefinition> items = {
        {{"btnLNewClient1", "新会员登记", "T_L_CLIENT_NEW"}, NewClientPlan(), kNoRightToAct},
        {{"btnLClientList1", "会员档案列表", "T_L_CLIENT"}, ListTab("TfrmF_ClientList", "T_L_CLIENT")},
        {{"btnLClientInfo1", "查询会员信息", ScreenRight::kMemberInfo}, Modal("TfrmF_T_L_CLIENT")},
        {{"btnLFastCost1", "会员快速消费", ScreenRight::kQuickSale}, Modal("TfrmF_FastCost")},
        {{"btnLGoodsCost1", "商品消费", ScreenRight::kGoodsSale}, Modal("TfrmF_Cost")},
        {{"btnLJCCost1", "会员计次消费", ScreenRight::kCountSale}, Modal("TfrmF_CostJC")},
        {{"btnLJFDH1", "会员积分兑换", ScreenRight::kPointsExchange}, Modal("TfrmF_JFDH")},
        {{"btnLTfrmF_Charge", "会员储值充值", ScreenRight::kTopUp}, Modal("TfrmF_Charge")},
        {{"btnLTfrmF_ChargeJC", "会员计次充值", ScreenRight::kCountTopUp}, Modal("TfrmF_ChargeJC")},
        {{"btnJCChargeBatch", "计次套餐充值", ScreenRight::kPackageTopUp}, Modal("TfrmF_ChargeJC_TC")},
        {{"btnChangeUser1", "交班结账", ""}, ShiftHandover()},
    };
    return items;
}

// Keeps the table order.
QVector<FixedItem> ItemsOf(const QVector<FixedDefinition> &definitions)
{
    QVector<FixedItem> items;
    for (const FixedDefinition &definition : definitions)
        items << definition.item;
    return items;
}

}

QString MenuQuery()
{
    // HAVENEXT comes from a subquery with no HIDE filter, so a row whose only children are hidden
    // still counts as a drop-down. Rows with a non-zero HIDE are left out.
    return QStringLiteral(
        "select *,case when code in (select PARENT from T_L_MENU where isnull(PARENT,'')<>'') Then 1 else 0 end "
        "as HAVENEXT from T_L_MENU where isnull(HIDE,0)=0 order by seq");
}

QVector<MenuRow> MenuRowsFrom(const DataSet &rows)
{
    QVector<MenuRow> result;
    // An inactive result gives no rows rather than an error.
    if (!rows.Active())
        return result;
    for (int i = 0; i < rows.RecordCount(); ++i) {
        MenuRow row;
        row.code = Text(rows, i, "CODE");
        row.name = Text(rows, i, "NAME");
        row.parent = Text(rows, i, "PARENT");
        row.type = Text(rows, i, "TYPE");
        row.formClass = Text(rows, i, "FormClass");
        row.mod = Text(rows, i, "Mod");
        // A non-numeric or missing MENULEVEL becomes 0 through toInt.
        row.level = Text(rows, i, "MENULEVEL").toInt();
        row.hasNext = Text(rows, i, "HAVENEXT").toInt() == 1;
        result << row;
    }
    return result;
}

std::vector<MenuNode> BuildMenuTree(const QVector<MenuRow> &rows)
{
    // Nodes are kept flat while the passes run, so a drop-down made in an
    // earlier pass can still take children; the tree is assembled last.
    std::vector<FlatNode> flat;
    std::vector<int> bar;
    QHash<QString, int> dropDowns;   // upper-cased CODE -> node
    // Within each level pass the rows keep SEQ order. A level-3 row can therefore always find a
    // level-2 drop-down, but a level-2 row finds a level-2 parent only if that parent comes
    // earlier in SEQ.
    for (int level = 1; level <= 3; ++level) {
        for (const MenuRow &row : rows) {
            if (row.level != level)
                continue;
            const int index = int(flat.size());
            flat.push_back({NodeOf(row), {}});
            // Every level-1 row enters the bar, whether it is a drop-down, a button or a
            // separator.
            if (level == 1)
                bar.push_back(index);
            else if (dropDowns.contains(row.parent.toUpper()))
                flat[dropDowns.value(row.parent.toUpper())].children.push_back(index);
            // The first drop-down with a given code wins. A later row with the same code still
            // shows but takes no children.
            if (flat[index].node.kind == MenuItemKind::DropDown && !dropDowns.contains(row.code.toUpper()))
                dropDowns.insert(row.code.toUpper(), index);
        }
    }
    std::vector<MenuNode> tree;
    for (int index : bar)
        tree.push_back(Assemble(flat, index));
    return tree;
}

MenuPlan PlanMenuClick(const MenuRow &row, const PrivilegeTest &hasPrivilege)
{
    // TYPE and Mod are upper-cased, so the comparisons ignore case.
    const QString type = row.type.toUpper();
    const QString module = row.mod.toUpper();
    // These four types run without any privilege test.
    if (type == QStringLiteral("EXIT"))
        return Plan(MenuActionKind::CloseMain);
    if (type == QStringLiteral("HELP"))
        return Plan(MenuActionKind::OpenHelp);
    if (type == QStringLiteral("SYSINIT"))
        return Plan(MenuActionKind::SysInit);
    if (type == QStringLiteral("HANGUP"))
        return Plan(MenuActionKind::HangUp);
    // New-member registration tests T_L_CLIENT_NEW, not the row's own CODE.
    if (type == QStringLiteral("NEWCLIENT"))
        return hasPrivilege(QStringLiteral("T_L_CLIENT_NEW")) ? NewClientPlan() : Refusal(kNoRightToAct);
    const bool opensModule = type == QStringLiteral("MDILIST") || type == QStringLiteral("MDI")
                             || type == QStringLiteral("MODAL");
    // Any other TYPE, including the empty one a drop-down usually has, does nothing.
    if (!opensModule)
        return Plan(MenuActionKind::Nothing);
    // The short-circuit keeps hasPrivilege from being called for an item without a code.
    if (HasNoCode(row.code) || !hasPrivilege(row.code))
        return Refusal(kNoRight);
    if (type == QStringLiteral("MDILIST"))
        return ModulePlan(MenuActionKind::OpenTab, row.formClass, module, module);
    // MDI upper-cases the row's form class and MODAL keeps it as stored; both open modally. For
    // example, MDI with "tfrmx" asks for "TFRMX".
    MenuPlan plan = ModulePlan(MenuActionKind::OpenModal,
                               type == QStringLiteral("MDI") ? row.formClass.toUpper() : row.formClass, module);
    // A window opened from the menu edits no record that a list chose earlier.
    plan.params.append({QStringLiteral("SelID"), QString()});
    return plan;
}

QVector<FixedItem> QuickBarItems()
{
    return ItemsOf(QuickBar());
}

QVector<FixedItem> NavigationItems()
{
    return ItemsOf(Navigation());
}

MenuPlan PlanFixedItem(const QString &name, const PrivilegeTest &hasPrivilege)
{
    // The quick bar is searched before the navigation bar, and the first definition with that name
    // decides. An unknown name gives Nothing.
    for (const QVector<FixedDefinition> *table : {&QuickBar(), &Navigation()}) {
        for (const FixedDefinition &definition : *table) {
            if (definition.item.name != name)
                continue;
            // A refusal uses the definition's own text, which is kNoRight unless overridden.
            if (!definition.item.privilege.isEmpty() && !hasPrivilege(definition.item.privilege))
                return Refusal(definition.refusal);
            return definition.plan;
        }
    }
    return Plan(MenuActionKind::Nothing);
}

QString HintOfCaption(const QString &caption)
{
    // Every ampersand is removed, so "商品档案[&G]" gives "商品档案[G]".
    return QString(caption).remove(QLatin1Char('&'));
}

QString CloudAccountQuery(const QString &accountId)
{
    // The account id is passed through QuotedStr before being joined to the query text.
    return QStringLiteral("select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE=") + QuotedStr(accountId);
}

bool CloudAccountHidesMenus(const DataSet &accountRow)
{
    // Only the first row is read. An inactive or empty result, or any HideMenu other than "1"
    // after trimming, leaves the menus as they are.
    return accountRow.Active() && accountRow.RecordCount() > 0
           && Text(accountRow, 0, "HideMenu") == QStringLiteral("1");
}

QVector<ItemVisibility> CloudFixedItemVisibility(const PrivilegeTest &hasPrivilege)
{
    QVector<ItemVisibility> result;
    for (const QVector<FixedDefinition> *table : {&QuickBar(), &Navigation()}) {
        for (const FixedDefinition &definition : *table) {
            const FixedItem &item = definition.item;
            // Items without a privilege get no entry, so the caller keeps their current
            // visibility. btnJCChargeBatch is left out by name.
            if (!item.privilege.isEmpty() && item.name != QStringLiteral("btnJCChargeBatch"))
                result.append({item.name, hasPrivilege(item.privilege)});
        }
    }
    return result;
}

QVector<ItemVisibility> CloudMenuItemVisibility(const QVector<MenuRow> &rows, const PrivilegeTest &hasPrivilege)
{
    QVector<ItemVisibility> result;
    for (const MenuRow &row : rows) {
        // Only buttons are listed, so drop-downs and separators get no entry.
        if (NodeOf(row).kind != MenuItemKind::Button)
            continue;
        const QString type = row.type.toUpper();
        if (type == QStringLiteral("NEWCLIENT"))
            result.append({row.code, hasPrivilege(QStringLiteral("T_L_CLIENT_NEW"))});
        else if ((type == QStringLiteral("MDILIST") || type == QStringLiteral("MODAL")) && !HasNoCode(row.code))
            result.append({row.code, hasPrivilege(row.code)});
    }
    return result;
}
