/*
 * Describes the pages of the menu designer and builds the SQL that saves, deletes and scripts
 * their rows. BuildPages fills a static table that PageInfo indexes by the MenuSetPage value, so
 * the list must stay in enum order. The Action, Main, HeadBar and LeftBar pages are edited in a
 * panel whose boxes PanelBoxName names and whose numbers PanelRefusal checks before ActionSaveSql,
 * SaveMenuRow or SaveBarRow writes the row. The dictionary pages are edited in place on their
 * dataset through AppendDictRow, DeleteSql and NewIdSql, and CreationScript turns a module's
 * column rows into a table-creation script.
 */
#include "screens/MenuSet.h"

#include "core/data/DBPkg.h"
#include "core/data/RecordIds.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "screens/DictRows.h"

#include <QRegularExpression>

namespace {

// The caption of each column is its own field name.
QList<MenuSetColumn> Plain(const QStringList &fields)
{
    QList<MenuSetColumn> columns;
    for (const QString &field : fields)
        columns << MenuSetColumn{field, field};
    return columns;
}

QList<MenuSetPageInfo> BuildPages()
{
    // The head bar and left bar pages share these columns, PIC included.
    const QList<MenuSetColumn> barColumns{{"ID", "ID"},     {"CODE", "编号"},      {"NAME", "名称"}, {"SEQ", "顺序"},
                                          {"HIDE", "隐藏"}, {"ACTNAME", "事件名"}, {"PIC", "图片"}};
    // DD_MOD is keyed by MOD, not ID, so AppendDictRow gives its new rows no ID and NewIdSql
    // leaves it alone.
    return {
        {MenuSetPage::Action,
         "tabAction",
         "事件设计器",
         "T_L_ACTION",
         "select * from T_L_ACTION",
         "ID",
         false,
         {{"ID", "ID"},
          {"NAME", "名称"},
          {"FORMCLASS", "窗体名"},
          {"MODNAME", "模块名"},
          {"PARVALUE", "参数"},
          {"PRI", "权限代码"},
          {"LBL", "标签"},
          {"FORMTYPE", "窗体类型"}}},
        {MenuSetPage::Main,
         "tabMain",
         "程序主菜单",
         "T_L_MENU",
         "select * from T_L_MENU order by MENULEVEL,SEQ",
         "ID",
         false,
         {{"ID", "ID"},
          {"CODE", "代码"},
          {"NAME", "名称"},
          {"SEQ", "顺序"},
          {"PARENT", "父菜单"},
          {"HIDE", "隐藏"},
          {"MENULEVEL", "层级"},
          {"ACTNAME", "事件名"}}},
        {MenuSetPage::HeadBar, "tabHeadBar", "顶部快捷栏菜单", "T_L_HEADBAR", "select * from T_L_HEADBAR order by SEQ",
         "ID", false, barColumns},
        {MenuSetPage::LeftBar, "tabLeftBar", "左侧快捷栏菜单", "T_L_LEFTBAR", "select * from T_L_LEFTBAR order by SEQ",
         "ID", false, barColumns},
        {MenuSetPage::DdMod, "tabDD_MOD", "DD_MOD模块编辑", "T_DD_MOD_TABLE", "select * from T_DD_MOD_TABLE", "MOD",
         true, Plain({"MOD",      "BASE",     "KIND",     "CHILD",         "LBL",         "ISTABLE",     "ISTREE",
                      "SEQ",      "ORDERBY",  "TREEMOD",  "TREEMODFIELD",  "ISSYS",       "ISNOTIMPORT", "ISNOTEXPORT",
                      "VIW",      "EDITFORM", "FINDVIEW", "ISNOTSTYLESET", "ISNOTINSERT", "ISNOTEDIT",   "ISNOTDELETE",
                      "OPELIST1", "OPELIST2", "RPTSQL",   "NOCHART"})},
        {MenuSetPage::DdCol, "tabDD_COL", "DD_COL字段编辑", "T_DD_COL_TABLE", "select * from T_DD_COL_TABLE", "ID",
         true, Plain({"ID",     "MOD",         "COL",      "LBL",     "TYPE",  "KIND",      "ISPK",
                      "FKMOD",  "FKKEYFIELD",  "ISCMB",    "ISVM",    "ISSYS", "ISNOTNULL", "ISNOTREPEAT",
                      "DEFVAL", "ISCELLMERGE", "READONLY", "SUMTYPE", "SEQ",   "HIDE",      "FINDFIELD",
                      "HINT",   "ISNOTIMPORT", "P1",       "P2",      "P3"})},
        {MenuSetPage::DdEdit, "tabDD_EDIT", "BASEEDIT编辑界面设计", "T_DD_BASEEDIT", "select * from T_DD_BASEEDIT",
         "ID", true,
         Plain({"ID", "MOD", "COL", "LBL", "HINT", "SEQ", "CONTROL", "DISABLE", "COLNUMBER", "X", "Y", "W", "H",
                "VALUE", "PROPERTY"})},
        {MenuSetPage::ListFind, "tabLISTFIND", "LISTFIND查询条件", "T_DD_LISTFIND", "select * from T_DD_LISTFIND", "ID",
         true,
         Plain({"ID", "MOD", "COL", "LBL", "TYPE", "SEQ", "CONTROL", "CONDITION", "WIDTH", "SHOWINFASTFIND",
                "PROPERTY"})},
        {MenuSetPage::DdStyle, "tabDD_STYLE", "DD_STYLE样式编辑", "T_L_STYLE", "select * from T_L_STYLE", "ID", true,
         Plain({"ID", "MOD", "COL", "LBL", "WIDTH", "HIDE", "SEQ", "FIX", "FINDFIELD"})},
    };
}

QString PageDigit(MenuSetPage page)
{
    // The digit tells apart the boxes of the pages sharing column names: PanelBoxName(LeftBar,
    // "NAME") is "edtNAME2", the main menu's "edtNAME".
    switch (page) {
    case MenuSetPage::HeadBar:
        return QStringLiteral("1");
    case MenuSetPage::LeftBar:
        return QStringLiteral("2");
    case MenuSetPage::Action:
        return QStringLiteral("3");
    default:
        return {};
    }
}

bool IsWholeNumber(const QString &text)
{
    // At most nine digits with an optional sign fits an int, so toInt never overflows on a checked
    // value; blank text is refused.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,9}$"));
    return whole.match(text.trimmed()).hasMatch();
}

QString CaptionOf(MenuSetPage page, const QString &column)
{
    for (const MenuSetColumn &c : PageInfo(page).columns)
        if (c.field == column)
            return c.caption;
    // A column not on the page keeps its own name as caption.
    return column;
}

// "A=" + quoted value for each column, joined by ",".
QString QuotedAssignments(const QStringList &columns, const PanelValues &values)
{
    QStringList assignments;
    for (const QString &column : columns)
        assignments << column + QLatin1Char('=') + QuotedStr(values.value(column));
    return assignments.join(QLatin1Char(','));
}

QString QuotedList(const QStringList &columns, const PanelValues &values)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << QuotedStr(values.value(column));
    return quoted.join(QLatin1Char(','));
}

QString BracketedName(const QString &name)
{
    // A closing bracket is doubled, so "a]b" becomes "[a]]b]".
    return QLatin1Char('[') + QString(name).replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
}

QString ScriptType(const QString &type)
{
    // The type is compared trimmed and upper-cased; any type containing STR becomes NVARCHAR of
    // DictTextSize, and an unknown type gives an empty text.
    const QString kind = type.trimmed().toUpper();
    if (kind == QLatin1String("INT") || kind == QLatin1String("BOOL"))
        return QStringLiteral("[int] ");
    if (kind == QLatin1String("FLOAT"))
        return QStringLiteral("[decimal](18,6) ");
    if (kind == QLatin1String("DT"))
        return QStringLiteral("[datetime] ");
    if (kind == QLatin1String("IMG"))
        return QStringLiteral("[image] ");
    if (kind.contains(QLatin1String("STR")))
        return QStringLiteral("[NVARCHAR](%1) ").arg(DictTextSize(type));
    return {};
}

}   // namespace

const QList<MenuSetPageInfo> &MenuSetPages()
{
    // The table is built once, on the first call.
    static const QList<MenuSetPageInfo> pages = BuildPages();
    return pages;
}

const MenuSetPageInfo &PageInfo(MenuSetPage page)
{
    return MenuSetPages()[int(page)];
}

QStringList PanelColumns(MenuSetPage page)
{
    switch (page) {
    case MenuSetPage::Action:
        // The row's ID is not a panel column; the save functions take it separately.
        return {"NAME", "FORMCLASS", "MODNAME", "PARVALUE", "PRI", "LBL", "FORMTYPE"};
    case MenuSetPage::Main:
        return {"CODE", "NAME", "SEQ", "PARENT", "HIDE", "MENULEVEL", "ACTNAME"};
    case MenuSetPage::HeadBar:
    case MenuSetPage::LeftBar:
        return {"CODE", "NAME", "SEQ", "HIDE", "ACTNAME"};
    default:
        return {};
    }
}

QString PanelBoxName(MenuSetPage page, const QString &column)
{
    return QStringLiteral("edt") + column + PageDigit(page);
}

QString PanelRefusal(MenuSetPage page, const PanelValues &values)
{
    for (const QString &column : PanelColumns(page)) {
        // Only SEQ, MENULEVEL and HIDE must be whole numbers, so the Action page is never refused;
        // the first failing column is named by its caption.
        const bool number = column == QLatin1String("SEQ") || column == QLatin1String("MENULEVEL")
                            || column == QLatin1String("HIDE");
        if (number && !IsWholeNumber(values.value(column)))
            return QStringLiteral("“%1”请填写整数！").arg(CaptionOf(page, column));
    }
    return {};
}

QString MenuSaveSql(const PanelValues &values, const QString &id, const std::optional<ActionTarget> &action)
{
    const QStringList texts{"CODE", "NAME", "PARENT", "ACTNAME"};
    const QStringList numbers{"SEQ", "MENULEVEL", "HIDE"};
    PanelValues all = values;
    QStringList quotedColumns = texts;
    // A known action copies its FORMTYPE, FORMCLASS and MODNAME into the menu row's TYPE,
    // FormClass and Mod.
    if (action) {
        all.insert(QStringLiteral("TYPE"), action->formType);
        all.insert(QStringLiteral("FormClass"), action->formClass);
        all.insert(QStringLiteral("Mod"), action->modName);
        quotedColumns << QStringLiteral("TYPE") << QStringLiteral("FormClass") << QStringLiteral("Mod");
    }
    QStringList numberValues;
    for (const QString &column : numbers)
        numberValues << QString::number(values.value(column).trimmed().toInt());
    // An empty ID inserts a row, any other ID updates that row.
    if (id.isEmpty())
        return QStringLiteral("insert into T_L_MENU(%1,%2) values(%3,%4)")
            .arg(quotedColumns.join(QLatin1Char(',')), numbers.join(QLatin1Char(',')), QuotedList(quotedColumns, all),
                 numberValues.join(QLatin1Char(',')));
    QStringList numberAssignments;
    for (int i = 0; i < numbers.size(); ++i)
        numberAssignments << numbers[i] + QLatin1Char('=') + numberValues[i];
    return QStringLiteral("update T_L_MENU set %1,%2 where ID=%3")
        .arg(QuotedAssignments(quotedColumns, all), numberAssignments.join(QLatin1Char(',')), QuotedStr(id));
}

QString ActionSaveSql(const PanelValues &values, const QString &id)
{
    // Every action column is stored quoted, in panel order.
    const QStringList columns = PanelColumns(MenuSetPage::Action);
    if (id.isEmpty())
        return QStringLiteral("insert into T_L_ACTION( %1 ) values(%2)")
            .arg(columns.join(QStringLiteral(", ")), QuotedList(columns, values));
    return QStringLiteral("update T_L_ACTION set %1 where ID=%2")
        .arg(QuotedAssignments(columns, values), QuotedStr(id));
}

QString ActionTargetQuery(const QString &actionName)
{
    return QStringLiteral("select FORMTYPE, FORMCLASS, MODNAME from T_L_ACTION where NAME=") + QuotedStr(actionName);
}

bool SaveMenuRow(DBPkg &work, const PanelValues &values, const QString &id, QString &error)
{
    std::optional<ActionTarget> action;
    const QString actionName = values.value(QStringLiteral("ACTNAME")).trimmed();
    // The action is looked up only for a nonblank ACTNAME; a failing lookup stops the save, while
    // an unknown name saves the menu row without action fields.
    if (!actionName.isEmpty()) {
        if (!work.DBSQL(ActionTargetQuery(actionName), error))
            return false;
        const DictRows found(*work.GetDS());
        if (found.Count() > 0)
            action = ActionTarget{found.Text(0, QStringLiteral("FORMTYPE")), found.Text(0, QStringLiteral("FORMCLASS")),
                                  found.Text(0, QStringLiteral("MODNAME"))};
    }
    return work.doSQL(MenuSaveSql(values, id, action), error);
}

bool SaveBarRow(DBPkg &scratch, MenuSetPage page, const PanelValues &values, const QByteArray &png, const QString &id,
                QString &error)
{
    const QString table = PageInfo(page).table;
    // "1=2" fetches no row, only the table's columns, so a new row can be appended.
    const QString where = id.isEmpty() ? QStringLiteral("1=2") : QStringLiteral("ID=") + QuotedStr(id);
    if (!scratch.DBSQL(QStringLiteral("select * from %1 where %2").arg(table, where), error))
        return false;
    DataSet &rows = *scratch.GetDS();
    if (id.isEmpty()) {
        rows.Append();
        rows.FieldByName(QStringLiteral("ID")).SetValue(NewRecordId());
    } else if (rows.IsEmpty()) {
        // The edited row was deleted since it was shown; nothing is written.
        error = QStringLiteral("该记录已不存在，请刷新数据！");
        return false;
    } else {
        rows.Edit();
    }
    for (const QString &column : PanelColumns(page)) {
        const QString text = values.value(column);
        // SEQ and HIDE are stored as integers, the others as typed.
        const bool number = column == QLatin1String("SEQ") || column == QLatin1String("HIDE");
        rows.FieldByName(column).SetValue(number ? QVariant(text.trimmed().toInt()) : QVariant(text));
    }
    // An empty picture stores null, clearing any earlier PIC.
    rows.FieldByName(QStringLiteral("PIC")).SetValue(png.isEmpty() ? QVariant() : QVariant(png));
    rows.Post();
    return scratch.SaveData(table, QStringLiteral("ID"), error);
}

void AppendDictRow(DataSet &rows, MenuSetPage page)
{
    rows.Append();
    // Only ID-keyed pages get a generated ID; the other keys are typed in the grid.
    if (PageInfo(page).keyField == QLatin1String("ID"))
        rows.FieldByName(QStringLiteral("ID")).SetValue(NewRecordId());
    rows.Post();
}

QString DeleteSql(MenuSetPage page, const DataSet &rows)
{
    if (!rows.Active() || rows.IsEmpty())
        return {};
    const DictRows current(rows);
    // RecNo counts from 1, the row index from 0.
    const int row = rows.RecNo() - 1;
    const MenuSetPageInfo &info = PageInfo(page);
    const QString sql = QStringLiteral("delete from ") + info.table + QStringLiteral(" where ");
    // DD_COL rows are deleted by MOD and COL, so every row with that pair goes.
    if (page == MenuSetPage::DdCol)
        return sql + QStringLiteral("MOD=") + QuotedStr(current.Text(row, QStringLiteral("MOD")))
               + QStringLiteral(" AND COL=") + QuotedStr(current.Text(row, QStringLiteral("COL")));
    return sql + info.keyField + QLatin1Char('=') + QuotedStr(current.Text(row, info.keyField));
}

QString NewIdSql(MenuSetPage page)
{
    const MenuSetPageInfo &info = PageInfo(page);
    // The update has no where clause: every row of the table gets a fresh NEWID().
    if (!info.editedInPlace || info.keyField != QLatin1String("ID"))
        return {};
    return QStringLiteral("update ") + info.table + QStringLiteral(" set ID=NEWID()");
}

QString ScriptColumnsQuery(const QString &module)
{
    return QStringLiteral("select * from T_DD_COL_TABLE where MOD=") + QuotedStr(module)
           + QStringLiteral(" order by seq");
}

QList<ScriptColumn> ScriptColumnsFrom(const DataSet &rows)
{
    QList<ScriptColumn> columns;
    const DictRows dict(rows);
    for (int row = 0; row < dict.Count(); ++row)
        columns << ScriptColumn{dict.Text(row, QStringLiteral("COL")), dict.Text(row, QStringLiteral("TYPE")),
                                dict.Int(row, QStringLiteral("ISPK")) == 1};
    return columns;
}

QString CreationScript(const QString &module, const QList<ScriptColumn> &columns)
{
    // A module without column rows gives no script.
    if (columns.isEmpty())
        return {};
    QStringList definitions;
    QStringList keys;
    for (const ScriptColumn &column : columns) {
        QString definition = QLatin1Char(' ') + BracketedName(column.col) + QLatin1Char(' ') + ScriptType(column.type);
        if (column.key) {
            // Key columns are made not null and listed in the clustered primary key.
            definition += QStringLiteral(" not null");
            keys << BracketedName(column.col);
        }
        definitions << definition;
    }
    const QString name = BracketedName(module);
    // An existing user table of the same name is dropped before it is created again.
    QString script = QStringLiteral("if exists (select * from dbo.sysobjects where id = object_id(N")
                     + QuotedStr(module) + QStringLiteral(") and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table ")
                     + name + QStringLiteral("  CREATE TABLE ") + name + QStringLiteral(" (")
                     + definitions.join(QLatin1Char(','));
    if (!keys.isEmpty())
        script += QStringLiteral(",CONSTRAINT ") + BracketedName(QStringLiteral("PK_") + module)
                  + QStringLiteral(" PRIMARY KEY  CLUSTERED (") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
    return script + QLatin1Char(')');
}
