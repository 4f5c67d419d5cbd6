/*
 * Connects a grid view to a data-access object's column dictionary and to the module's saved
 * column styles, and runs the style dialogs. CreateDictGrid binds the view, builds its columns and
 * applies the styles, in that order. The style entry points test the module's "_STYLE" privilege,
 * put a request into the shared Param package and open a modal dialog. When the dialog is
 * accepted, the module's styles are reloaded and applied again. SaveLookupGridStyle reads the
 * module's existing sequence numbers from T_L_STYLE through WorkDB before it writes its batch.
 */
#include "screens/DictGrid.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "core/shell/Forms.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/GridColumns.h"
#include "screens/GridStyles.h"
#include "screens/LookupQueries.h"
#include "screens/SetStyleHandover.h"

#include <QObject>

void BindGridView(DBPkg *data, GridView *view)
{
    view->SetModel(data ? data->ds : nullptr);
}

void BuildGridColumns(DBPkg *data, GridView *view, bool addSelection)
{
    view->BeginUpdate();
    DataSet *dictionary = data && data->pDD ? data->pDD->GetDS() : nullptr;
    view->SetLayout(dictionary && dictionary->Active()
                        ? BuildColumnLayout(*dictionary, CachedReferredModules(), addSelection)
                        : GridLayout());
    view->EndUpdate();
}

bool ApplyGridStyle(GridView *view, const QString &module, bool lookupOnly, bool addSelection)
{
    DBPkg *styles = GetGridStyles(module);
    if (!styles)
        return false;
    // The view's present layout is copied, changed by the style rows and set back whole, so the
    // styles are laid over the columns already built rather than over a fresh layout.
    GridLayout layout = view->Layout();
    ApplyStyleRows(layout, *styles->GetDS(), lookupOnly, addSelection);
    view->SetLayout(layout);
    return true;
}

bool SaveGridStyle(GridView *view, const QString &module)
{
    return SaveGridStyle(view->Layout(), module);
}

DBPkg *CreateDictGrid(QObject *form, const QString &module, GridView *view)
{
    auto *data = new DBPkg(form);
    data->SetConn(MainConn);
    data->SetDD(GetColumnDict(module));
    // With a form, the object is deleted when the form is destroyed; without one, the caller must
    // delete it.
    if (form)
        QObject::connect(form, &QObject::destroyed, [data] { delete data; });
    BindGridView(data, view);
    BuildGridColumns(data, view, false);
    // The result is ignored: a module whose styles cannot load still gets its unstyled columns.
    ApplyGridStyle(view, module, false, false);
    return data;
}

int FindColumn(GridView *view, const QString &key)
{
    return view->Layout().FindColumn(key);
}

void SetSelColumnEditable(GridView *view)
{
    view->SetSelColumnEditable();
}

void RemoveListedColumns(const QString &list, GridView *view)
{
    QStringList names;
    QString name;
    bool quoted = false;
    // A comma is appended so that the last name is flushed by the separator branch. Quote marks
    // toggle the quoted state and are dropped, so `a,"b c",,d` gives a, b c and d; runs of
    // separators add no empty names.
    for (const QChar c : list + QLatin1Char(',')) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char(',') || c.isSpace())) {
            if (!name.isEmpty())
                names << name;
            name.clear();
        } else
            name += c;
    }
    view->RemoveColumns(names);
}

namespace {

bool MayStyle(const QString &module)
{
    // The user is the "UserID" held in AppInfo.
    if (HasPrivilege(AppInfo.GetString(QStringLiteral("UserID")), module + QStringLiteral("_STYLE")))
        return true;
    ShowWarning(QStringLiteral("您无权限执行此操作！"));
    return false;
}

void OpenStyleDialog(GridView *view, const QString &module, const QString &className, bool lookupOnly = false,
                     bool addSelection = false)
{
    ShowFormModal(className);
    // Nothing more happens unless the dialog was accepted. The styles are then reloaded before
    // they are applied, so the rows the dialog saved are the ones used.
    if (!ModalAccepted())
        return;
    ReloadGridStyles(module);
    ApplyGridStyle(view, module, lookupOnly, addSelection);
}

}   // namespace

void EditFocusedColumnStyle(GridView *view, const QString &module)
{
    // The privilege is tested only when a column has focus, so with no focused column no warning
    // appears.
    if (view->FocusedColumn() >= 0 && MayStyle(module))
        OpenFocusedColumnStyle(view, module);
}

void OpenFocusedColumnStyle(GridView *view, const QString &module)
{
    const int focused = view->FocusedColumn();
    if (focused < 0)
        return;
    const GridColumn &column = view->Column(focused);
    // The request holds the module, the focused column's trimmed style key, its field name only
    // when its editor is a lookup, and the view's handle. It goes into the shared Param for the
    // dialog to read.
    StyleRequest{module, column.StyleKey().trimmed(),
                 column.editor == ColumnEditor::Lookup ? column.fieldName : QString(), view->Handle()}
        .ToParam(Param);
    OpenStyleDialog(view, module, QStringLiteral("TfrmSetStyle"));
}

void DesignGridStyles(GridView *view, const QString &module, bool lookupOnly, bool addSelection)
{
    if (MayStyle(module))
        OpenStyleDesigner(view, module, lookupOnly, addSelection);
}

void OpenStyleDesigner(GridView *view, const QString &module, bool lookupOnly, bool addSelection)
{
    ModuleRequest{module}.ToParam(Param);
    OpenStyleDialog(view, module, QStringLiteral("TfrmF_SetStyle"), lookupOnly, addSelection);
}

bool SaveLookupGridStyle(GridView *view, const QString &module)
{
    if (!MayStyle(module))
        return false;
    QList<ShownWidth> shown;
    const GridLayout layout = view->Layout();
    // Collects the visible columns in display order with their style keys and widths, leaving out
    // the selection column SEL in any case.
    for (int index : layout.order)
        if (layout.columns[index].visible
            && layout.columns[index].fieldName.compare(QLatin1String("SEL"), Qt::CaseInsensitive) != 0)
            shown.append({layout.columns[index].StyleKey(), layout.columns[index].width});
    // The module's existing COL and SEQ pairs are read first and keyed by upper-cased column name
    // for LookupStyleBatch; a failed read returns false with the message in LastErrMsg.
    if (!WorkDB->DBSQL(QStringLiteral("select COL, SEQ from T_L_STYLE where MOD=") + QuotedStr(module), LastErrMsg))
        return false;
    QHash<QString, int> seqs;
    DataSet *rows = WorkDB->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        seqs.insert(rows->FieldAt(0).AsString().toUpper(), rows->FieldAt(1).AsInteger());
    const QString batch = LookupStyleBatch(module, shown, seqs);
    // An empty batch or a failed statement returns false without reloading the styles.
    if (batch.isEmpty() || !WorkDB->doSQL(batch, LastErrMsg))
        return false;
    ReloadGridStyles(module);
    return true;
}
