#pragma once
#include <QString>
#include <QVariant>

class ButtonEdit;
class DataSet;
class KeyedComboBox;
class QComboBox;
class QObject;
class QWidget;
class TMycxDBLookupEdit;
class TreeList;

// Binding by control name: a control named with a three-letter prefix and
// a column ("edtCODE") edits that column. Controls whose integer property
// "Tag" is greater than 9 are left alone.
int TagOf(const QObject *object);
// The column a control's name stands for: its name from the fourth character on.
QString ColumnOfName(const QString &name);

// Every data-aware editor of the form (of the container's direct children)
// shows the data set.
void BindFormControls(QWidget *form, DataSet *data);
void BindPanelControls(QWidget *container, DataSet *data);
// Every data-aware editor takes its field from its name: a plain editor
// only when it has none, an editor built from the dictionary always.
void BindFieldsByName(QWidget *form);
// Colours the controls of required columns (both the editor and its label)
// with AccOpt NotNullColor when AccOpt ColorIsNotNull is 1. The colour is
// a number with red in its lowest byte; an empty one colours nothing.
void MarkRequiredControls(QWidget *form, DataSet *columnDict);
void SetControlsReadOnly(QWidget *form, bool readOnly);

// Drop-down lists filled from SQL (the text is the caller's, never the
// operator's input). A failed query leaves the list empty, the reason in
// LastErrMsg.
void FillComboItems(const QString &sql, const QString &field, QComboBox *box);
void FillComboKeys(const QString &sql, const QString &keyField, const QString &textField, bool addBlank,
                   KeyedComboBox *box);
// The same through ComboDB, without the blank item and selecting nothing.
void FillComboKeysAlt(const QString &sql, const QString &keyField, const QString &textField, KeyedComboBox *box);
QString GetComboKey(const KeyedComboBox *box);
// The key of the item at the current index; empty without items.
QString GetComboKeyUnchecked(const KeyedComboBox *box);
void SelectComboByKey(KeyedComboBox *box, const QString &key);

// The quoted IDs of the focused node and the nodes below it, in tree
// order, joined by ","; empty on error.
QString GetSubtreeIds(TreeList *tree);
// Copies the focused node's SEL to every node below it; false on error.
bool PropagateTreeSel(TreeList *tree);
// Every record's integer field := value (SetAllSel: the field SEL).
void SetAllFieldValue(DataSet *data, const QString &field, int value);
void SetAllSel(DataSet *data, int value);
// The current record's field := value, the record put in edit first; a
// field the data set lacks is left alone.
void SetFieldValue(DataSet *data, const QString &field, const QVariant &value);
// The quoted ID of every record with SEL 1, each followed by ",".
QString GetSelectedIds(DataSet *data);

// Opens the lookup dialog of the box's module (the tree dialog for a
// module with ISTREE 1) and takes the picked ID and name, or clears the
// box on Clear; whether the box took a pick or a clear. Any earlier AddSQL
// is emptied first; everyShop lists every shop to an operator restricted to
// some.
bool PickForButtonEdit(ButtonEdit *box, bool hideClear, bool everyShop = false);
// The same for a box named after the module, passing the box's extra SQL.
void PickForFieldEdit(ButtonEdit *box);
// An edit layout's lookup box: opens the dialog of the box's module (the
// tree dialog for a module whose BASE is TREE) on the row's value and sets
// the row's column to the pick, or empties it on Clear.
void PickIntoLookupField(TMycxDBLookupEdit *box, DataSet *rows);
