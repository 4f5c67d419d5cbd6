#pragma once
#include <QHash>
#include <QString>
#include <QVariant>

// The decisions of the tree form (TfrmBaseTree), apart from its widgets.

// What the tree form lets the operator do in a state ("view", "new" or
// "edit") on a data set that is open or not and has rows or not.
struct TreeCommands {
    bool browse = false;   // new, refresh and the tree itself
    bool editRow = false;   // edit and delete
    bool saveOrCancel = false;
    bool editable = false;   // the data-aware editors
};
TreeCommands TreeCommandsFor(bool open, bool hasRows, const QString &state);

// The parent field's text: "[" + code + "]" + name.
QString ParentText(const QString &code, const QString &name);

// The refusal of a row's parent, empty when it is allowed: an empty parent
// (a top node) passes; the row itself and any row below it are refused, so
// no loop can vanish from the tree. parentOf maps every row's ID to its PID
// as they stand, the edited row's new parent included.
QString ParentRefusal(const QHash<QString, QString> &parentOf, const QString &id, const QString &parentId);

// A column marked "DISABLEHAVEVALUE" cannot be changed on a row being edited
// once it holds a value; a new row can be typed.
bool IsColumnLocked(const QString &p3, const QVariant &value, const QString &state);

// "delete from <module> where ID=<quoted id>", or empty when the module is
// no plain name (nothing may be sent then).
QString DeleteTreeRowSql(const QString &module, const QString &id);
