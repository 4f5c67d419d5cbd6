#pragma once
#include "screens/ListQuery.h"

#include <QString>

class DataSet;
class QObject;
class QWidget;

// Builds the find controls of a module's find dictionary on a panel that
// already holds its find button ("btnFind", or "btnFindD" on a detail
// panel, whose integer property "Tag" is not 0 and whose names all end in
// "D"): per row a label and an editor named "lbl"/"edt" + COL (a date range
// "_B"/"_E"; a check box "chk" + COL), flowed in rows before the button.
// The quick find of the lookup dialogs uses only rows with SHOWINFASTFIND
// and keeps the parent's width; lists and reports first give the parent
// AppInfo PgcWidth.
void BuildFindPanel(const QString &module, QWidget *panel, bool quickFind);
// The same from find rows at hand (null: the rows could not be read).
void BuildFindPanelFromRows(const DataSet *rows, QWidget *panel, bool quickFind);

// The filled find controls of a list's panel by the module's find dictionary:
// texts, chosen lookups and dates (a range as its two ends).
QList<ListFindValue> ListFindValues(const QWidget *panel, const QString &module);
// After BuildFindPanel on a shown form: shows the new controls, gives each
// lookup its pick, and lets keyFilter see the keys of every find editor.
void WireFindPanel(QWidget *panel, QObject *keyFilter);
// A key seen by that filter: F2 picks and Delete or Backspace clears an
// enabled lookup; true when it was one of these.
bool FindLookupKey(QObject *watched, int key);
