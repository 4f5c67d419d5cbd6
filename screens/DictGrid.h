#pragma once
#include <QString>

class DBPkg;
class GridView;
class QObject;

// The dictionary operations of a grid, in the order every grid form uses
// them: BindGridView, BuildGridColumns, ApplyGridStyle; after a style
// dialog returns 1, ReloadGridStyles and ApplyGridStyle again.
void BindGridView(DBPkg *data, GridView *view);
// Replaces the columns by those of the data's column dictionary (pDD);
// none when it is missing or closed.
void BuildGridColumns(DBPkg *data, GridView *view, bool addSelection);
// False when the module's styles cannot be loaded.
bool ApplyGridStyle(GridView *view, const QString &module, bool lookupOnly, bool addSelection);
// Replaces the module's style rows by the view's columns.
bool SaveGridStyle(GridView *view, const QString &module);
// A data-access object owned by the form over the module's dictionary,
// bound to the view with its columns built and styled.
DBPkg *CreateDictGrid(QObject *form, const QString &module, GridView *view);
// The grid's column by style key (see GridLayout::FindColumn); -1 when none.
int FindColumn(GridView *view, const QString &key);
// Only the selection column "SEL" stays editable.
void SetSelColumnEditable(GridView *view);
// Removes the columns of the fields named in the list (commas and blanks
// separate; double quotes keep a name together).
void RemoveListedColumns(const QString &list, GridView *view);

// The column-style protocol as a grid form runs it, with the privilege
// module + "_STYLE" (else "您无权限执行此操作！"): "修改显示样式" on the
// focused column, "样式设计" on every column; when the dialog answers 1 the
// module's styles are reloaded and applied again.
void EditFocusedColumnStyle(GridView *view, const QString &module);
// A lookup's grid passes lookupOnly (and addSelection for its check column).
void DesignGridStyles(GridView *view, const QString &module, bool lookupOnly = false, bool addSelection = false);
// The same two dialogs without the privilege test, for a window that
// tested another module's privilege (a report's detail grid).
void OpenFocusedColumnStyle(GridView *view, const QString &module);
void OpenStyleDesigner(GridView *view, const QString &module, bool lookupOnly = false, bool addSelection = false);
// A lookup's F5: only the widths and the order among themselves of the
// columns it shows are saved; the list's other columns and FINDFIELD stay.
bool SaveLookupGridStyle(GridView *view, const QString &module);
