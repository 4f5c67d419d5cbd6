#pragma once
#include <QString>
#include <QStringList>

class DBPkg;
class QWidget;

// The edit form's controls from the module's layout rows (T_DD_BASEEDIT,
// ordered by Y, then X). Build the editors, place them, then build the
// labels from the editors' final places. The container may be any widget,
// a page of a page control included.

// One data-aware editor per row, by CONTROL, named "edt" + COL, owned by
// the form, on the container, editing COL of the data. Unknown kinds are
// skipped; DISABLE 1 disables, 2 makes read-only; HINT is the tip.
void BuildEditControls(QWidget *form, QWidget *container, DBPkg *data, const QString &module, DBPkg *layoutRows);
// Places each row's editor by its cell, in tab order by Y, then X, and
// gives the right and bottom extent (left as they were without rows).
void LayoutEditControls(DBPkg *layoutRows, QWidget *form, int &right, int &bottom);
// A right-aligned caption "lbl" + COL of width 60 left of each editor on
// the container ("edt", "mmo" or "cbx" + COL); none for a check box.
void BuildEditLabels(DBPkg *layoutRows, QWidget *container);
// The columns whose editors the layout leaves enabled (DISABLE 0).
QStringList EnabledLayoutColumns(DBPkg *layoutRows);
