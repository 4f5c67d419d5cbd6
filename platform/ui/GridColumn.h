#pragma once
#include <QList>
#include <QString>

class DataSet;

// How a grid column edits and shows its field.
enum class ColumnEditor { Text, CheckBox, Lookup, Link };
// Footer summary of a column: the dictionary's SUMTYPE.
enum class SummaryKind { None = 0, Sum = 1, Average = 2, Count = 3 };

// One column of a GridView: which field it shows and how. Lookup columns
// show, for the key in their field, the list field of the lookup row whose
// key field equals it (letter case ignored).
struct GridColumn {
    QString fieldName;
    QString caption;
    QString headerKey;   // the key a lookup column's style is stored under
    int width = 100;
    bool visible = false;
    bool readOnly = false;
    ColumnEditor editor = ColumnEditor::Text;
    SummaryKind summary = SummaryKind::None;
    QString footerFormat;   // "记录数：0" for a count; else the value alone
    DataSet *lookupRows = nullptr;
    QString lookupKeyField;
    QString lookupListField;

    // The key the column's style row is matched by.
    QString StyleKey() const { return headerKey.trimmed().isEmpty() ? fieldName : headerKey; }
};

// A shown column on the field with that caption and editor.
GridColumn ShownColumn(const QString &field, const QString &caption, bool readOnly,
                       ColumnEditor editor = ColumnEditor::Text);

// Columns in creation order and the order they are shown in (indexes into
// columns, every column once).
struct GridLayout {
    QList<GridColumn> columns;
    QList<int> order;

    // Index into columns of the first column, in shown order, whose header
    // key equals the key ignoring case or whose field name equals it
    // exactly; -1 when none.
    int FindColumn(const QString &key) const;
    // Shows the column at the given shown position (later ones move on).
    void MoveTo(int column, int position);
    int PositionOf(int column) const { return int(order.indexOf(column)); }
};
