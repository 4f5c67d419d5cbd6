#pragma once
#include <QString>
#include <QVariant>

// How a column's values are written: typed numbers and dates, or the shown
// text; a picture is never written as bytes.
enum class CellKind { Text, Number, Date, Boolean, Picture };

struct TableColumn {
    QString caption;
    CellKind kind = CellKind::Text;
    bool visible = true;
};

// A table as a grid or tree shows it: columns in shown order (hidden ones
// too), per row the stored value and the shown text.
class TableSource {
public:
    virtual ~TableSource() = default;
    virtual int ColumnCount() const = 0;
    virtual TableColumn Column(int column) const = 0;
    virtual int RowCount() const = 0;
    virtual QVariant Value(int row, int column) const = 0;
    virtual QString Text(int row, int column) const = 0;
};
