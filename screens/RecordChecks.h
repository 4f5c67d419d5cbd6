#pragma once
#include "platform/sqlengine/SqlNames.h"

#include <QString>
#include <QVariant>

class DBPkg;
class QWidget;

// The refusal of a required column's value by the column's TYPE and FKMOD,
// empty when the value passes: "INT" 0 (null too), "FLOAT" 0 or less, "DT"
// no date, a text type empty; other types always pass.
QString NotNullRefusal(const QString &type, const QString &referredModule, const QString &label, const QVariant &value);
// The same for the text a line edit shows: "INT" not a number other than
// 0, "DT" or a text type empty; "FLOAT" and others are not checked.
QString NotNullControlRefusal(const QString &type, const QString &referredModule, const QString &label,
                              const QString &text);
// The refusal of a unique column whose value exists.
QString RepeatRefusal(const QString &label);

// The repeat query of a unique column, or empty when the table or column is
// not a plain name (nothing may be sent then). The value and the record's
// ID are quoted.
QString RepeatQuery(const QString &table, const QString &column, const QString &value, const QString &excludedId,
                    bool isNew);

// The checks before a save, on the current record of data (its pDD the
// module's column dictionary). The first failing column ends the check: its
// text goes to LastErrMsg and its editor on the form (when given) gets the
// focus.
bool CheckNotNullFields(DBPkg *data, QWidget *form);
bool CheckUniqueFields(DBPkg *data, bool isNew, QWidget *form);
// The same checks on the values the form's line edits show (the tree form):
// a column whose control is no line edit, or has none, passes.
bool CheckNotNullControls(DBPkg *data, QWidget *form);
bool CheckUniqueControls(DBPkg *data, bool isNew, QWidget *form);
// The first data-aware editor of the form on the column (names trimmed and
// upper-cased); null when none.
QWidget *FindControlByField(QWidget *form, const QString &column);

inline const QString kSystemRowRefusal = QStringLiteral("系统默认数据不允许删除！");

// The delete rule: false for an empty module or ID, a system row (an ID that
// reads as a negative integer; kSystemRowRefusal in LastErrMsg), a module name that is not a plain name,
// a failing query, or any row of VIW_DELETE_<module> (when that view exists)
// or else of PRO_CHECK_DEL.
bool CanDeleteRecord(const QString &module, const QString &id);

// Focuses every enabled control of the form named with a three-letter
// prefix other than "lbl" + the column.
void FocusColumnControls(QWidget *form, const QString &column);
