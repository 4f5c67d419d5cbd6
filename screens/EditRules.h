#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class DBPkg;

// The plain rules of the edit form: the cell grid of its layout, the
// default values, the paired-column check, the lost-card query and the
// member's end date.

// The editor's rectangle of a layout cell (X, Y, W, H counted from 1).
QRect EditCellRect(int x, int y, int w, int h);

struct EditCell {
    QString column;
    int x = 1, y = 1, w = 1, h = 1;
};
struct PlacedCell {
    QString column;
    QRect rect;
};
struct EditPlacement {
    QList<PlacedCell> cells;   // in tab order: by Y, then X
    int right = 0;
    int bottom = 0;
};
EditPlacement PlaceEditCells(const QList<EditCell> &cells);

// A label's top left beside its editor: right-aligned against it,
// centred on its height.
QPoint EditLabelPosition(const QRect &editor, const QSize &label);

// The form's size for the laid-out extent.
QSize EditFormSize(int right, int bottom, int buttonPanelHeight, int captionHeight);

// Where a "PARAM:", "APPINFO:" or "ACCOPT:" default takes its value.
struct DefaultSources {
    std::function<QVariant(const QString &)> param, appInfo, accOpt;
};
// The value a column's DEFVAL writes by its TYPE, or nothing: "INT" and
// "BOOL" an integer, "FLOAT" a number, "DT" "DATE" (today), "TIME" (now)
// or a date-time, a text type only into an empty column, from a package
// when prefixed. A package key that names a secret (a password or a key)
// gives nothing and a log line.
std::optional<QVariant> DefaultValue(const QString &type, const QString &defval, bool columnEmpty, const QDateTime &now,
                                     const DefaultSources &sources);
// The dictionary's default values of a new record, as the editors give
// them: for each column of the data's dictionary (its pDD) with a DEFVAL,
// in its order, the value DefaultValue makes of it, a prefixed one from
// Param, AppInfo or AccOpt. Only the columns `takes` admits (all without
// it); a value the column refuses is logged and skipped.
void MakeDefaultValues(DBPkg *data, const QDateTime &now, const std::function<bool(const QString &column)> &takes = {});
// Keys whose values are passwords, keys or secrets.
bool IsSecretKey(const QString &key);

// The refusal of two paired columns with equal values (as text; two
// empty values are equal); empty when they differ.
QString SameValueRefusal(const QString &label, const QString &pairedLabel, const QVariant &value,
                         const QVariant &pairedValue);

// The query of a lost card (an old number of a loss record with LIMIT 1).
QString LostCardQuery(const QString &number);

// The member's end date by the level's ENDTYPE: null for "永久" or empty,
// nothing (unchanged) for an unknown type.
std::optional<QVariant> MemberEndDate(const QString &endType, const QVariant &endQty, const QDate &today,
                                      const QVariant &levelEndDate);
