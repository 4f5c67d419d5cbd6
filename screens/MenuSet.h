#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DataSet;
class DBPkg;

// The menu and dictionary editor's decisions and SQL: its nine pages, the
// statements of its edit panels, deletes and new IDs, the quick-bar saves
// and the creation script of a module.

enum class MenuSetPage { Action, Main, HeadBar, LeftBar, DdMod, DdCol, DdEdit, ListFind, DdStyle };

struct MenuSetColumn {
    QString field;
    QString caption;
};

struct MenuSetPageInfo {
    MenuSetPage page;
    QString tabName;
    QString caption;
    QString table;
    QString query;
    QString keyField;
    // The dictionary pages edit their rows in place; the others use a panel.
    bool editedInPlace;
    QList<MenuSetColumn> columns;
};

// The pages in the order they are shown.
const QList<MenuSetPageInfo> &MenuSetPages();
const MenuSetPageInfo &PageInfo(MenuSetPage page);

// The panel of a menu, bar or action page: the columns its boxes edit and
// the name of a column's box ("edt" + column, the page digit appended on
// the bar and action pages).
QStringList PanelColumns(MenuSetPage page);
QString PanelBoxName(MenuSetPage page, const QString &column);

// Panel texts by column.
using PanelValues = QHash<QString, QString>;

// Why the panel may not be saved (SEQ, MENULEVEL or HIDE not a whole
// number); empty when it may.
QString PanelRefusal(MenuSetPage page, const PanelValues &values);

// The menu columns the main window reads, copied from the action a menu
// row names.
struct ActionTarget {
    QString formType;
    QString formClass;
    QString modName;
};

// Statements of the menu and action panels; every value quoted, the numbers
// checked by PanelRefusal first. An empty id inserts (the database gives
// the ID). A menu row naming an action also takes its TYPE, FormClass and
// Mod from it.
QString MenuSaveSql(const PanelValues &values, const QString &id, const std::optional<ActionTarget> &action);
QString ActionSaveSql(const PanelValues &values, const QString &id);
QString ActionTargetQuery(const QString &actionName);

// Saves a menu row from its panel: reads the named action through work,
// then writes the row in one statement. False with the reason.
bool SaveMenuRow(DBPkg &work, const PanelValues &values, const QString &id, QString &error);

// Saves a quick-bar row (HeadBar or LeftBar) through the scratch object: a
// new row (empty id) gets a record ID; PIC takes the PNG bytes, empty when
// there are none. False with the reason, also when the row has gone.
bool SaveBarRow(DBPkg &scratch, MenuSetPage page, const PanelValues &values, const QByteArray &png, const QString &id,
                QString &error);

// Appends a row to a dictionary page's data, with a record ID when the
// page is keyed by ID.
void AppendDictRow(DataSet &rows, MenuSetPage page);

// The delete of the current row of a page's data; empty without one.
QString DeleteSql(MenuSetPage page, const DataSet &rows);
// "update T set ID=NEWID()" of the four pages keyed by ID beside the
// module page; empty for the others.
QString NewIdSql(MenuSetPage page);

// The creation script of a module from its column rows.
struct ScriptColumn {
    QString col;
    QString type;
    bool key = false;
};
QString ScriptColumnsQuery(const QString &module);
QList<ScriptColumn> ScriptColumnsFrom(const DataSet &rows);
// Empty when no column has a known type.
QString CreationScript(const QString &module, const QList<ScriptColumn> &columns);
