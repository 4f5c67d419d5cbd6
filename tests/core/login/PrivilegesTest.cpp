/*
 * Tests the privilege side of operator management for E2 of OperatorTest: HasPrivilege, the
 * privilege tree editor TfrmUserPri and the shop access editor TfrmF_SHOPPRI. Helpers seed T_L_PRI
 * with a five-row catalogue, insert grants into T_L_USERPRI and read them back, and Node finds a
 * tree item by the code kept in its UserRole data. Editors open through EditPrivileges or
 * EditShops, which set Param SelID before OpenModal, and SetTicks builds a step that sets ticks
 * and presses OK. The shipped-catalogue tests check the tree against T_L_PRI and each grade-3 code
 * against its parent screen.
 */
#include "LoginTestSupport.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/FormDriver.h"

#include <QAction>
#include <QMap>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

void Exec(const QString &sql)
{
    MainConn->Direct().execute(sql);
}

// A small catalogue in place of the shipped one: two top nodes with two
// and one children.
void AddCatalogue()
{
    // Cleared first so only these five rows exist; P1A and P1B appear under P1 and P2A under P2,
    // as the tree test checks.
    Exec("delete from T_L_PRI");
    Exec("insert into T_L_PRI(PRI,NAME,GRADE,CODE,SEQ) values('P1','Members',1,'01',1)");
    Exec("insert into T_L_PRI(PRI,NAME,GRADE,CODE,SEQ) values('P1A','Member list',2,'0101',1)");
    Exec("insert into T_L_PRI(PRI,NAME,GRADE,CODE,SEQ) values('P1B','Member edit',2,'0102',2)");
    Exec("insert into T_L_PRI(PRI,NAME,GRADE,CODE,SEQ) values('P2','Cashier',1,'02',1)");
    Exec("insert into T_L_PRI(PRI,NAME,GRADE,CODE,SEQ) values('P2A','Top-up',2,'0201',1)");
}

void Grant(const QString &userId, const QString &pri)
{
    Exec("insert into T_L_USERPRI(ID,USERID,PRI) values(newid(),'" + userId + "','" + pri + "')");
}

QStringList Granted(const QString &userId)
{
    QStringList result;
    for (const auto &row :
         MainConn->Direct().query("select PRI from T_L_USERPRI where USERID='" + userId + "' order by PRI").rows)
        result << row.value(0).toString();
    return result;
}

QTreeWidgetItem *Node(QWidget *form, const QString &pri)
{
    auto *tree = Find<QTreeWidget>(form, "tvPri");
    // Walks every item of the tree, parents before children, comparing the code in UserRole data;
    // a missing code adds a failure and returns null.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == pri)
            return *it;
    }
    ADD_FAILURE() << "no node " << pri.toStdString();
    return nullptr;
}

// Opens the privilege editor of operator E2; the step ticks nodes and clicks.
std::unique_ptr<ModalScript> EditPrivileges(ModalScript::Step step)
{
    Param.Insert("SelID", "E2");
    return OpenModal("TfrmUserPri", std::move(step));
}

std::function<void(QWidget *)> SetTicks(QList<std::pair<QString, Qt::CheckState>> ticks)
{
    // After OK, a form still open (after a refusal or failure) is closed so the script's modal
    // ends.
    return [ticks](QWidget *form) {
        for (const auto &[pri, state] : ticks)
            Node(form, pri)->setCheckState(0, state);
        Click(form, "btnOK");
        if (form->isVisible())
            form->close();
    };
}

}

TEST_F(OperatorTest, HasPrivilegeGrantsAndRefuses)
{
    AddCatalogue();
    Grant("E2", "P1A");
    Exec("insert into T_L_PRI(PRI,NAME,GRADE,CODE,SEQ) values('A''B','quoted',1,'09',1)");
    // Counts the statements run, so each case can show whether its answer needed a query.
    int statements = 0;
    MainConn->SetStatementObserver([&](const QString &, const QStringList &) { ++statements; });
    struct Case {
        QString user, code;
        bool granted;
        bool queries;
    };
    // -1 and -7 are granted without any query. E2 is granted a code not in the catalogue and P1A
    // in either case, but not the ungranted P1B or the quoted code. A quote-breaking user id gets
    // nothing.
    for (const Case &c :
         {Case{"-1", "P1", true, false}, Case{"-7", "P2", true, false}, Case{"E2", "UNLISTED", true, true},
          Case{"E2", "P1A", true, true}, Case{"E2", "p1a", true, true}, Case{"E2", "P1B", false, true},
          Case{"E2", "A'B", false, true}, Case{"x' or '1'='1", "P1", false, true}}) {
        statements = 0;
        EXPECT_EQ(HasPrivilege(c.user, c.code), c.granted) << c.user.toStdString() << " " << c.code.toStdString();
        EXPECT_EQ(statements > 0, c.queries) << c.code.toStdString();
    }
    MainConn->Close();
    // With the connection closed, the check returns false and writes its failure to ErrorLog.txt
    // in the program folder.
    EXPECT_FALSE(HasPrivilege("E2", "UNLISTED"));
    EXPECT_TRUE(home.readText("ErrorLog.txt").contains(QString::fromUtf8("权限检查失败")));
}

TEST_F(OperatorTest, PrivilegeTreeShowsTheCatalogueWithTicks)
{
    AddCatalogue();
    Grant("E2", "P2");
    Grant("E2", "P2A");
    Grant("E2", "P1B");
    auto script = EditPrivileges([](QWidget *form) {
        auto *tree = Find<QTreeWidget>(form, "tvPri");
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "Members");
        EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
        // Only P1B among P1's children is granted, so P1 is partial and P1A unticked; P2 with its
        // only child granted is fully ticked.
        EXPECT_EQ(Node(form, "P1")->checkState(0), Qt::PartiallyChecked);
        EXPECT_EQ(Node(form, "P1A")->checkState(0), Qt::Unchecked);
        EXPECT_EQ(Node(form, "P2")->checkState(0), Qt::Checked);
        // The tree starts collapsed; the two menu actions expand and collapse both top nodes.
        EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
        Click(form, "mniExpandAll");
        EXPECT_TRUE(tree->topLevelItem(0)->isExpanded() && tree->topLevelItem(1)->isExpanded());
        Click(form, "mniCollapseAll");
        EXPECT_FALSE(tree->topLevelItem(0)->isExpanded() || tree->topLevelItem(1)->isExpanded());
        // Ticking a parent ticks its subtree.
        Node(form, "P1")->setCheckState(0, Qt::Checked);
        EXPECT_EQ(Node(form, "P1A")->checkState(0), Qt::Checked);
        form->close();
    });
    // Closed without OK, so ModalResult is 2.
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

TEST_F(OperatorTest, ShippedCatalogueFillsTheTree)
{
    // Each T_L_PRI row must become exactly one node.
    const int rows = Count("select count(*) from T_L_PRI");
    ASSERT_GT(rows, 0);
    int nodes = 0;
    auto script = EditPrivileges([&](QWidget *form) {
        for (QTreeWidgetItemIterator it(Find<QTreeWidget>(form, "tvPri")); *it; ++it)
            ++nodes;
        form->close();
    });
    EXPECT_EQ(nodes, rows);
}

namespace {

// Child codes that do not start with their screen's code: the screen and
// the codes it tests besides its own name's.
const QMap<QString, QStringList> kScreenChildren{
    {"T_L_EMPLOY", {"TfrmUserPri", "TfrmF_SHOPPRI"}},
    {"TfrmF_JSCost", {"TfrmF_CostJS_DELETE"}},
    {"T_L_TICHENG", {"TfrmF_SetTiCheng"}},
    {"TfrmF_CouponList", {"VIW_T_L_COUPON_TYPE"}},
    {"TfrmF_SmsLog", {"T_L_SMSLOG"}},
    {"TfrmF_RPT_Alipay", {"RPT_ALIPAY_DETAIL"}},
    {"TfrmF_RPT_WXpay", {"RPT_WXPAY_DETAIL"}},
    {"TfrmF_RPT_PavlenPay", {"RPT_PAVLENPAY_DETAIL"}},
};

// True when child equals stem, or starts with stem and an underscore, ignoring case; T_L_EMPLOY_X
// counts under T_L_EMPLOY, but T_L_EMPLOYX does not.
bool NamesChildOf(const QString &child, const QString &stem)
{
    return child.compare(stem, Qt::CaseInsensitive) == 0
           || child.startsWith(stem + QLatin1Char('_'), Qt::CaseInsensitive);
}

bool BelongsTo(const QString &child, const QString &screen)
{
    // The screen's own code plus its extra stems; for example, TfrmUserPri under T_L_EMPLOY
    // matches through the second stem.
    const QStringList stems = QStringList{screen} + kScreenChildren.value(screen);
    return std::any_of(stems.cbegin(), stems.cend(), [&](const QString &stem) { return NamesChildOf(child, stem); });
}

int Grade(const QTreeWidgetItem *node)
{
    // Counts the node and each ancestor: a top node is 1, its child 2, a grandchild 3.
    int grade = 1;
    for (; node->parent(); node = node->parent())
        ++grade;
    return grade;
}

}   // namespace

// Ticking a screen grants what is hung under it, so each grade-3 code must
// hang under the screen that tests it.
TEST_F(OperatorTest, ShippedCatalogueHangsEveryActionUnderItsOwnScreen)
{
    QStringList misplaced;
    int actions = 0;
    auto script = EditPrivileges([&](QWidget *form) {
        for (QTreeWidgetItemIterator it(Find<QTreeWidget>(form, "tvPri")); *it; ++it) {
            QTreeWidgetItem *node = *it;
            if (Grade(node) != 3)
                continue;
            ++actions;
            const QString code = node->data(0, Qt::UserRole).toString();
            const QString screen = node->parent()->data(0, Qt::UserRole).toString();
            if (!BelongsTo(code, screen))
                misplaced << code + " under " + screen;
        }
        form->close();
    });
    // Requires at least one grade-3 code, so an empty walk cannot pass.
    EXPECT_GT(actions, 0);
    EXPECT_TRUE(misplaced.isEmpty()) << misplaced.join("; ").toStdString();
}

TEST_F(OperatorTest, PrivilegeEditorSavesOnlyTheChanges)
{
    AddCatalogue();
    Grant("E2", "P2");
    Grant("E2", "P2A");
    const QString saved = QString::fromUtf8("权限保存成功！");

    // No change: nothing is written, success is reported.
    QStringList written;
    // Records each statement without "select" in it, so an unchanged save can be shown to write
    // nothing.
    MainConn->SetStatementObserver([&](const QString &sql, const QStringList &) {
        if (!sql.contains("select", Qt::CaseInsensitive))
            written << sql;
    });
    // Nothing ticked differently: OK alone still reports success with ModalResult 1.
    auto unchanged = EditPrivileges(SetTicks({}));
    EXPECT_EQ(unchanged->messages(), QStringList{saved});
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_TRUE(written.isEmpty()) << written.join('\n').toStdString();
    MainConn->SetStatementObserver(nullptr);

    // A child ticked adds the parent; the only child unticked removes its parent.
    auto changed = EditPrivileges(SetTicks({{"P1A", Qt::Checked}, {"P2A", Qt::Unchecked}}));
    EXPECT_EQ(changed->messages(), QStringList{saved});
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    // Starting from P2 and P2A, ticking P1A adds P1A and its parent P1; unticking P2A, P2's only
    // child, removes P2 as well.
    EXPECT_EQ(Granted("E2"), (QStringList{"P1", "P1A"}));
    // One type-3 log row is written for the save.
    EXPECT_EQ(LogRows("E2"), QStringList{QString::fromUtf8("3:用户进行了权限维护操作")});
    // Both new grant rows get 36-character IDs.
    EXPECT_EQ(Count("select count(*) from T_L_USERPRI where USERID='E2' and len(ID)=36"), 2);
}

TEST_F(OperatorTest, PrivilegeEditorChecksItsOwnPrivilegeAndReportsFailures)
{
    AddCatalogue();
    // Once TfrmUserPri is a catalogue code, E2 needs it granted to save; without it the save is
    // refused and nothing is granted.
    Exec("insert into T_L_PRI(PRI,NAME,GRADE,CODE,SEQ) values('TfrmUserPri','Privileges',1,'99',1)");
    auto refused = EditPrivileges(SetTicks({{"P1A", Qt::Checked}}));
    EXPECT_EQ(refused->messages(), QStringList{QString::fromUtf8("您无权限执行此操作！")});
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
    EXPECT_TRUE(Granted("E2").isEmpty());

    Grant("E2", "TfrmUserPri");
    auto allowed = EditPrivileges(SetTicks({{"P1A", Qt::Checked}}));
    EXPECT_EQ(allowed->messages(), QStringList{QString::fromUtf8("权限保存成功！")});
    // The grant made for the check stays beside the new P1 and P1A.
    EXPECT_EQ(Granted("E2"), (QStringList{"P1", "P1A", "TfrmUserPri"}));

    // -1 passes the privilege check, so closing the connection before OK reaches the save failure
    // instead.
    AppInfo.Insert("UserID", "-1");
    auto failed = EditPrivileges([](QWidget *form) {
        Node(form, "P2A")->setCheckState(0, Qt::Checked);
        MainConn->Close();
        Click(form, "btnOK");
        form->close();
    });
    EXPECT_EQ(failed->messages(), QStringList{QString::fromUtf8("权限保存失败，请联系管理员！")});
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

namespace {

std::unique_ptr<ModalScript> EditShops(ModalScript::Step step)
{
    Param.Insert("SelID", "E2");
    return OpenModal("TfrmF_SHOPPRI", std::move(step));
}

QStringList ListedShops(QWidget *form)
{
    auto *grid = Find<QTableWidget>(form, "grdShop");
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row)
        rows << grid->item(row, 1)->text() + (grid->item(row, 0)->checkState() == Qt::Checked ? "+" : "-");
    return rows;
}

QStringList VisibleShops()
{
    QStringList result;
    for (const auto &row :
         MainConn->Direct().query("select T_L_SHOP_ID from T_L_SHOP_PRI where T_L_EMPLOY_ID='E2' order by 1").rows)
        result << row.value(0).toString();
    return result;
}

}

TEST_F(OperatorTest, ShopAccessEditorListsOtherShopsAndSavesTheTicks)
{
    // With an empty catalogue, no code guards the editor at first.
    Exec("delete from T_L_PRI");
    Exec("insert into T_L_SHOP(ID,CODE,NAME) values('S2','002','East')");
    // S'3 puts a quote in a shop id, for both listing and saving.
    Exec("insert into T_L_SHOP(ID,CODE,NAME) values('S''3','003','West')");
    Exec("insert into T_L_SHOP_PRI(T_L_SHOP_ID,T_L_EMPLOY_ID) values('S2','E2')");
    QStringList listed;
    auto all = EditShops([&](QWidget *form) {
        listed = ListedShops(form);
        Click(form, "btnAll");
        Click(form, "btnOK");
    });
    EXPECT_EQ(listed, (QStringList{"002+", "003-"}));   // never the own shop "-1"
    EXPECT_EQ(all->messages(), QStringList{QString::fromUtf8("数据保存成功！")});
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    // btnAll ticked both shops, so both are saved; order by 1 puts S'3 before S2.
    EXPECT_EQ(VisibleShops(), (QStringList{"S'3", "S2"}));

    auto none = EditShops([](QWidget *form) {
        Click(form, "btnNone");
        Click(form, "btnOK");
    });
    // btnNone unticked every shop, so saving removed every row.
    EXPECT_TRUE(VisibleShops().isEmpty());

    // Now the editor's own code is listed and E2 lacks it, so the save is refused and the grants
    // stay empty.
    Exec("insert into T_L_PRI(PRI,NAME,GRADE,CODE,SEQ) values('TfrmF_SHOPPRI','Shops',1,'98',1)");
    auto refused = EditShops([](QWidget *form) {
        Click(form, "btnAll");
        Click(form, "btnOK");
        form->close();
    });
    EXPECT_EQ(refused->messages(), QStringList{QString::fromUtf8("您无权限执行此操作！")});
    EXPECT_TRUE(VisibleShops().isEmpty());

    // -1 passes the check, so the closed connection produces the save-failure box and ModalResult
    // 2.
    AppInfo.Insert("UserID", "-1");
    auto failed = EditShops([](QWidget *form) {
        Click(form, "btnAll");
        MainConn->Close();
        Click(form, "btnOK");
        form->close();
    });
    EXPECT_EQ(failed->messages(), QStringList{QString::fromUtf8("数据保存失败，请联系管理员！")});
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

// 计次余额查询's 延期 opens for every operator of the report and tests no code
// of its own, so the tree offers none: unticking it would withhold nothing.
TEST_F(OperatorTest, ShippedCatalogueOffersNoCodeForTheCountBalanceExtension)
{
    // The extension's code must be absent from the shipped catalogue, so the tree cannot show it.
    EXPECT_EQ(Count("select count(*) from T_L_PRI where PRI='TfrmF_AddJCDate'"), 0);
}
