#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

class DataSet;

// One visible row of T_L_MENU, as the menu query gives it.
struct MenuRow {
    QString code;
    QString name;
    QString parent;
    QString type;
    QString formClass;
    QString mod;
    int level = 0;
    bool hasNext = false;   // some row, hidden or not, names this CODE as PARENT
};

// The visible rows of T_L_MENU in SEQ order, with HAVENEXT.
QString MenuQuery();

// The rows of an open result of the menu query, in the order returned.
QVector<MenuRow> MenuRowsFrom(const DataSet &rows);

enum class MenuItemKind { DropDown, Button, Separator };

struct MenuNode {
    MenuItemKind kind = MenuItemKind::Button;
    MenuRow row;
    std::vector<MenuNode> children;
};

// The menu bar from rows in SEQ order: one pass per level 1, 2, 3; a row of
// level 2 or 3 goes below the drop-down item of its PARENT made so far, and
// stays out of the bar when there is none yet. Other levels are ignored.
std::vector<MenuNode> BuildMenuTree(const QVector<MenuRow> &rows);

// What a click on an item does, decided before anything opens.
enum class MenuActionKind {
    Nothing,
    Refuse,   // a warning with message
    CloseMain,
    OpenHelp,
    SysInit,
    HangUp,
    OpenModal,   // formClass modally
    OpenTab,   // formClass in a tab with tabSuffix
    ModalChain,   // the forms of chain in turn, each only after OK on the one before
};

// One form of a chain of modal forms.
struct ChainStep {
    QString formClass;
    QList<QPair<QString, QVariant>> params;   // Param keys set before it opens
    QList<QPair<QString, QString>> copies;   // Param keys (to, from) copied before it opens
};

struct MenuPlan {
    MenuActionKind kind = MenuActionKind::Nothing;
    QString message;
    QString formClass;
    QString tabSuffix;
    QList<QPair<QString, QVariant>> params;   // Param keys set before opening
    QVector<ChainStep> chain;
    // After the whole chain ended with OK another operator works here: the
    // status bar, the shops and the menus follow.
    bool operatorChanges = false;
};

using PrivilegeTest = std::function<bool(const QString &code)>;

// The dispatch of a data-driven item by its TYPE. MDILIST, MDI and MODAL
// test the item's own CODE and refuse an item without one; their module
// (Mod, upper-cased, empty when the row has none) becomes Param ModName.
MenuPlan PlanMenuClick(const MenuRow &row, const PrivilegeTest &hasPrivilege);

// The fixed buttons of the quick bar and the items of the navigation bar.
struct FixedItem {
    QString name;   // component name
    QString caption;
    QString privilege;   // empty: no test
};

QVector<FixedItem> QuickBarItems();
QVector<FixedItem> NavigationItems();
MenuPlan PlanFixedItem(const QString &name, const PrivilegeTest &hasPrivilege);

// The caption without its mnemonic ampersand: the hint of a fixed button.
QString HintOfCaption(const QString &caption);

// A cloud account whose directory row sets HideMenu shows only the items the
// operator has the privilege of. The query of that row, whether it hides,
// and the visibility it gives each fixed item (by name) and menu item (by
// CODE); the package top-up of the navigation bar is not among them.
QString CloudAccountQuery(const QString &accountId);
bool CloudAccountHidesMenus(const DataSet &accountRow);
struct ItemVisibility {
    QString name;
    bool visible = true;
};
QVector<ItemVisibility> CloudFixedItemVisibility(const PrivilegeTest &hasPrivilege);
QVector<ItemVisibility> CloudMenuItemVisibility(const QVector<MenuRow> &rows, const PrivilegeTest &hasPrivilege);
