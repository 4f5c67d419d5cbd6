// The menu bar from T_L_MENU rows and the dispatch of items.
#include "core/shell/MainMenu.h"
#include "platform/dataset/DataSet.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// Builds a menu row with only the fields the tree and dispatch tests vary. By default it is a
// plain item at the given level with no parent, no next level and no type.
MenuRow Row(const char *code, const char *name, int level, const char *parent = "", bool hasNext = false,
            const char *type = "")
{
    MenuRow row;
    row.code = QString::fromUtf8(code);
    row.name = QString::fromUtf8(name);
    row.level = level;
    row.parent = QString::fromUtf8(parent);
    row.hasNext = hasNext;
    row.type = QString::fromUtf8(type);
    return row;
}

// "name(child,child)" for drop-downs, "name" for buttons, "-" for separators.
QString Shape(const std::vector<MenuNode> &nodes)
{
    QStringList parts;
    for (const MenuNode &node : nodes) {
        // Drop-downs recurse, so nesting shows as parentheses, and a drop-down with no children
        // prints as name().
        if (node.kind == MenuItemKind::Separator)
            parts << QStringLiteral("-");
        else if (node.kind == MenuItemKind::DropDown)
            parts << node.row.code + QLatin1Char('(') + Shape(node.children) + QLatin1Char(')');
        else
            parts << node.row.code;
    }
    return parts.join(QLatin1Char(','));
}

}

// Rows come in seq order. SETUP, PASS and the separator land under SYS, and SHOP lands under
// SETUP.
TEST(MenuTree, LevelsNestUnderTheirParentsInSeqOrder)
{
    const QVector<MenuRow> rows = {
        Row("SYS", "系统", 1, "", true), Row("SETUP", "设置", 2, "SYS", true), Row("PASS", "修改密码", 2, "SYS"),
        Row("SEP1", "-", 2, "SYS"),      Row("SHOP", "门店", 3, "setup"),   // parent named in another letter case
        Row("EXIT", "退出", 1),
    };
    // SHOP names its parent in lower case and still nests under SETUP, so parent matching ignores
    // letter case.
    EXPECT_EQ(Shape(BuildMenuTree(rows)), QStringLiteral("SYS(SETUP(SHOP),PASS,-),EXIT"));
}

TEST(MenuTree, RowsWithoutAPlacedParentStayOut)
{
    // HIDDEN is filtered out by the query, so its child and grandchild have
    // no parent item; LATE's parent comes later at the same level.
    const QVector<MenuRow> rows = {
        Row("TOP", "顶", 1, "", true), Row("ORPHAN", "孤", 2, "HIDDEN", true), Row("GRANDCHILD", "孙", 3, "ORPHAN"),
        Row("LATE", "迟", 2, "SUB"),   Row("SUB", "子", 2, "TOP", true),       Row("DEEP", "深", 3, "SUB"),
        Row("LEVEL4", "四", 4, "SUB"),
    };
    // ORPHAN has no placed parent and GRANDCHILD goes with it. LATE comes before SUB, and LEVEL4
    // sits two levels below SUB. That leaves only TOP, SUB and DEEP.
    EXPECT_EQ(Shape(BuildMenuTree(rows)), QStringLiteral("TOP(SUB(DEEP))"));
}

TEST(MenuTree, ADropDownWhoseChildrenAreAllHiddenStaysEmpty)
{
    const QVector<MenuRow> rows = {Row("EMPTY", "空", 1, "", true), Row("-", "-", 1)};
    const std::vector<MenuNode> tree = BuildMenuTree(rows);
    EXPECT_EQ(Shape(tree), QStringLiteral("EMPTY(),-"));
    // hasNext alone makes EMPTY a drop-down, though nothing is placed under it. The row coded - at
    // level 1 is a separator.
    EXPECT_EQ(tree[0].kind, MenuItemKind::DropDown);
}

namespace {

// Describes one menu click: the row's type, code and mod, whether the privilege callback grants
// it, and what the resulting plan must hold.
struct DispatchCase {
    const char *type;
    const char *code;
    const char *mod;
    bool privileged;
    MenuActionKind kind;
    const char *formClass;
    const char *suffix;
    const char *modName;   // nullptr: ModName is not set
    const char *message;
    bool asksPrivilege;
};

// MDILIST opens a tab suffixed with the code and sets ModName to the mod in upper case. MODAL and
// MDI open modally, with the type's letter case ignored, and MDI passes the row's form class in
// upper case. An empty code or a code of - is refused without asking.
const DispatchCase kDispatch[] = {
    {"MDILIST", "T_L_SHOP", "t_l_shop", true, MenuActionKind::OpenTab, "TfrmBaseList", "T_L_SHOP", "T_L_SHOP", "",
     true},
    {"MDILIST", "T_L_SHOP", "T_L_SHOP", false, MenuActionKind::Refuse, "", "", nullptr, "您无权限打开此模块！", true},
    {"modal", "TfrmSetPass", "", true, MenuActionKind::OpenModal, "TfrmBaseList", "", "", "", true},
    {"MODAL", "TfrmSetPass", "", false, MenuActionKind::Refuse, "", "", nullptr, "您无权限打开此模块！", true},
    {"MDI", "CALLS", "x", true, MenuActionKind::OpenModal, "TFRMBASELIST", "", "X", "", true},
    {"MDI", "CALLS", "x", false, MenuActionKind::Refuse, "", "", nullptr, "您无权限打开此模块！", true},
    {"MODAL", "", "", true, MenuActionKind::Refuse, "", "", nullptr, "您无权限打开此模块！", false},
    {"MDILIST", "-", "", true, MenuActionKind::Refuse, "", "", nullptr, "您无权限打开此模块！", false},
    {"NEWCLIENT", "X", "", true, MenuActionKind::OpenModal, "TfrmBaseEdit", "", "T_L_CLIENT", "", true},
    {"NEWCLIENT", "X", "", false, MenuActionKind::Refuse, "", "", nullptr, "您无权限执行此操作！", true},
    {"EXIT", "EXIT", "", false, MenuActionKind::CloseMain, "", "", nullptr, "", false},
    {"HELP", "HELP", "", false, MenuActionKind::OpenHelp, "", "", nullptr, "", false},
    {"SYSINIT", "SYSINIT", "", false, MenuActionKind::SysInit, "", "", nullptr, "", false},
    {"HANGUP", "HANGUP", "", false, MenuActionKind::HangUp, "", "", nullptr, "", false},
    {"", "NONE", "", true, MenuActionKind::Nothing, "", "", nullptr, "", false},
    {"REPORT", "OTHER", "", true, MenuActionKind::Nothing, "", "", nullptr, "", false},
};

}

TEST(MenuDispatch, TypesWithAndWithoutThePrivilege)
{
    // NEWCLIENT opens TfrmBaseEdit for T_L_CLIENT and is refused with its own message. EXIT, HELP,
    // SYSINIT and HANGUP act without asking for any privilege, and an empty or REPORT type plans
    // nothing.
    for (const DispatchCase &c : kDispatch) {
        SCOPED_TRACE(std::string(c.type) + " " + c.code + (c.privileged ? " granted" : " refused"));
        MenuRow row = Row(c.code, "item", 2, "", false, c.type);
        // Every row carries TfrmBaseList, so the expected form class shows whether a plan keeps,
        // changes or upper-cases it.
        row.formClass = QStringLiteral("TfrmBaseList");
        row.mod = QString::fromUtf8(c.mod);
        QStringList asked;
        // The callback records each privilege code asked for and answers with the case's grant.
        const MenuPlan plan = PlanMenuClick(row, [&](const QString &code) {
            asked << code;
            return c.privileged;
        });
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_EQ(plan.message, QString::fromUtf8(c.message));
        if (plan.kind == MenuActionKind::OpenModal || plan.kind == MenuActionKind::OpenTab) {
            EXPECT_EQ(plan.formClass, QString::fromUtf8(c.formClass));
            EXPECT_EQ(plan.tabSuffix, QString::fromUtf8(c.suffix));
        }
        // <unset> tells a missing parameter apart from one set to empty.
        QString modName = QStringLiteral("<unset>");
        QString selId = QStringLiteral("<unset>");
        for (const auto &[key, value] : plan.params) {
            if (key == QStringLiteral("ModName"))
                modName = value.toString();
            if (key == QStringLiteral("SelID"))
                selId = value.toString();
        }
        EXPECT_EQ(modName, c.modName ? QString::fromUtf8(c.modName) : QStringLiteral("<unset>"));
        // A window opened from the menu starts on no record a list chose before.
        EXPECT_EQ(selId, plan.kind == MenuActionKind::OpenModal ? QString() : QStringLiteral("<unset>"));
        EXPECT_EQ(!asked.isEmpty(), c.asksPrivilege);
    }
}

TEST(MenuDispatch, NewClientOpensAnEmptyMemberRecord)
{
    // The callback grants only T_L_CLIENT_NEW and the plan still opens, so that is the code a
    // new-member click asks for.
    const MenuPlan plan = PlanMenuClick(Row("N", "新会员", 2, "", false, "NEWCLIENT"),
                                        [](const QString &code) { return code == QStringLiteral("T_L_CLIENT_NEW"); });
    ASSERT_EQ(plan.kind, MenuActionKind::OpenModal);
    // ModName comes first and SelID second, empty, so the record window starts with no member
    // chosen.
    ASSERT_EQ(plan.params.size(), 2);
    EXPECT_EQ(plan.params[1].first, QStringLiteral("SelID"));
    EXPECT_EQ(plan.params[1].second.toString(), QString());
}

TEST(FixedItems, TheNavigationBarHasItsElevenItemsInOrder)
{
    QStringList captions;
    for (const FixedItem &item : NavigationItems())
        captions << item.caption;
    EXPECT_EQ(captions,
              (QStringList{"新会员登记", "会员档案列表", "查询会员信息", "会员快速消费", "商品消费", "会员计次消费",
                           "会员积分兑换", "会员储值充值", "会员计次充值", "计次套餐充值", "交班结账"}));
    EXPECT_EQ(QuickBarItems().size(), 16);
    // HintOfCaption drops the & before the accelerator letter.
    EXPECT_EQ(HintOfCaption(QStringLiteral("商品档案[&G]")), QStringLiteral("商品档案[G]"));
}

TEST(FixedItems, PrivilegesRefusalsAndChains)
{
    const auto none = [](const QString &) { return false; };
    const auto all = [](const QString &) { return true; };
    EXPECT_EQ(PlanFixedItem(QStringLiteral("btnLNewClient1"), none).message, QStringLiteral("您无权限执行此操作！"));
    // The new-member button and a module button refuse with different messages.
    EXPECT_EQ(PlanFixedItem(QStringLiteral("btnGoodsList"), none).message, QStringLiteral("您无权限打开此模块！"));
    EXPECT_EQ(PlanFixedItem(QStringLiteral("btnHangUpList"), none).kind, MenuActionKind::Refuse);
    // Items without a privilege code open for everybody.
    const struct {
        const char *item;
        QStringList forms;
        bool operatorChanges;
    } chains[] = {
        {"btnHangUpList", {"TfrmF_CardInput", "TfrmF_HangupList", "TfrmF_Cost"}, false},
        {"btnChangeUser", {"TfrmF_CalcSum", "TfrmF_ReLogin"}, true},
        {"btnChangeUser1", {"TfrmF_CalcSum", "TfrmF_ReLogin"}, true},
        {"btnReLogin", {"TfrmF_ReLogin"}, true},
    };
    for (const auto &c : chains) {
        // Only the three-form chain is given every privilege. The others pass with none, which
        // shows they need no privilege code.
        const MenuPlan plan = PlanFixedItem(QLatin1String(c.item), c.forms.size() == 3 ? all : none);
        EXPECT_EQ(plan.kind, MenuActionKind::ModalChain) << c.item;
        QStringList forms;
        for (const ChainStep &step : plan.chain)
            forms << step.formClass;
        EXPECT_EQ(forms, c.forms) << c.item;
        EXPECT_EQ(plan.operatorChanges, c.operatorChanges) << c.item;
    }
    // Goods consumption after the suspended sales is for the card read first.
    const MenuPlan sales = PlanFixedItem(QStringLiteral("btnHangUpList"), all);
    using Pair = QPair<QString, QVariant>;
    // The first step of the suspended-sales chain opens the card input for goods consumption. The
    // third step carries the copy pair CostClientID and T_L_CLIENT_ID.
    EXPECT_EQ(sales.chain[0].params, QList<Pair>({Pair(QStringLiteral("ModalType"), QStringLiteral("GOODSCOST"))}));
    EXPECT_EQ(sales.chain[2].copies,
              (QList<QPair<QString, QString>>{{QStringLiteral("CostClientID"), QStringLiteral("T_L_CLIENT_ID")}}));
    // The daily hint opens with no privilege at all.
    EXPECT_EQ(PlanFixedItem(QStringLiteral("btnTodayHint"), none).formClass, QStringLiteral("TfrmF_Hint"));
    const MenuPlan batch = PlanFixedItem(QStringLiteral("btnJCChargeBatch"), [](const QString &code) {
        return code == QStringLiteral("TfrmF_ChargeJC_Batch");
    });
    // The batch button is granted by the TfrmF_ChargeJC_Batch code but opens TfrmF_ChargeJC_TC.
    EXPECT_EQ(batch.formClass, QStringLiteral("TfrmF_ChargeJC_TC"));
    const MenuPlan start = PlanFixedItem(QStringLiteral("btnStart"), all);
    EXPECT_EQ(start.kind, MenuActionKind::OpenTab);
    EXPECT_EQ(start.tabSuffix, QString());
    // An unknown button name plans nothing.
    EXPECT_EQ(PlanFixedItem(QStringLiteral("btnNoSuchButton"), all).kind, MenuActionKind::Nothing);
}

TEST(CloudHiding, OnlyTheItemsOfTheOperatorsPrivilegesStayVisible)
{
    // The operator holds only T_L_GOODS and SHOPS.
    const auto has = [](const QString &code) {
        return code == QStringLiteral("T_L_GOODS") || code == QStringLiteral("SHOPS");
    };
    QHash<QString, bool> fixed;
    for (const ItemVisibility &item : CloudFixedItemVisibility(has))
        fixed.insert(item.name, item.visible);
    EXPECT_TRUE(fixed.value(QStringLiteral("btnGoodsList")));
    // The default of true proves btnYuYue is listed and hidden, not merely absent.
    EXPECT_FALSE(fixed.value(QStringLiteral("btnYuYue"), true));
    EXPECT_FALSE(fixed.contains(QStringLiteral("btnJCChargeBatch")));   // never hidden by the account
    EXPECT_FALSE(fixed.contains(QStringLiteral("btnSkin")));   // no privilege, no test

    const QVector<MenuRow> rows = {
        {"SHOPS", "门店", "MNU_SYS", "MDILIST", "TfrmBaseList", "T_L_SHOP", 2, false},
        {"CALLS", "来电", "MNU_SYS", "MODAL", "TfrmF_Calls", "", 2, false},
        {"NEW", "新会员", "MNU_SYS", "NEWCLIENT", "", "", 2, false},
        {"MNU_SYS", "系统", "", "", "", "", 1, true},
        {"SEP", "-", "MNU_SYS", "MODAL", "", "", 2, false},
        {"-", "无代码", "MNU_SYS", "MODAL", "", "", 2, false},
        {"R1", "报表", "MNU_SYS", "REPORT", "", "", 2, false},
    };
    QStringList shown;
    for (const ItemVisibility &item : CloudMenuItemVisibility(rows, has))
        shown << item.name + (item.visible ? "+" : "-");
    // Only SHOPS, CALLS and NEW are listed. The drop-down, the separator named -, the row coded -
    // and the REPORT row are left out. SHOPS stays visible because its own code is held.
    EXPECT_EQ(shown, QStringList({"SHOPS+", "CALLS-", "NEW-"}));
}

TEST(CloudHiding, TheAccountCodeIsQuotedAndOnlyHideMenuOneHides)
{
    // A quote in the account code is doubled inside the SQL literal.
    EXPECT_EQ(CloudAccountQuery(QStringLiteral("a'b")),
              QStringLiteral("select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE='a''b'"));
    // HideMenu counts as 1 once surrounding spaces are trimmed. The values 0 and empty, and a
    // default DataSet, do not hide the menus.
    for (const auto &[value, hides] :
         {std::pair{"1", true}, std::pair{" 1 ", true}, std::pair{"0", false}, std::pair{"", false}}) {
        DataSet row;
        QString error;
        ASSERT_TRUE(row.Load({FieldDef(QStringLiteral("HideMenu"), FieldType::String, 10)},
                             {{QString::fromLatin1(value)}}, error));
        EXPECT_EQ(CloudAccountHidesMenus(row), hides) << value;
    }
    EXPECT_FALSE(CloudAccountHidesMenus(DataSet()));
}
