/*
 * Adapts a GridView or a TreeList to the TableSource interface used by the exporters. Each source
 * maps the exporter's column numbers onto model columns or data set fields. It gives each column a
 * cell kind, a raw value with currency turned into a double, and the display text.
 */
#include "screens/forms/GridSources.h"

#include "platform/dataset/Currency.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/FieldValue.h"
#include "platform/ui/GridView.h"
#include "platform/ui/TreeList.h"

#include <QAbstractItemModel>

namespace {

// Only values whose type is exactly Currency become doubles; every other value passes through
// unchanged.
QVariant PlainCellValue(const QVariant &value)
{
    return value.canConvert<Currency>() && value.userType() == qMetaTypeId<Currency>()
               ? QVariant(value.value<Currency>().ToDouble())
               : value;
}

}   // namespace

CellKind KindOfField(const DataSet *data, const QString &field)
{
    // A null data set or an unknown field counts as text.
    const int index = data ? data->FindField(field) : -1;
    if (index < 0)
        return CellKind::Text;
    const FieldType type = data->Fields()[size_t(index)].type;
    if (IsNumericType(type))
        return CellKind::Number;
    if (type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime)
        return CellKind::Date;
    if (type == FieldType::Boolean)
        return CellKind::Boolean;
    // Blob fields become pictures; every remaining type becomes text.
    return type == FieldType::Blob ? CellKind::Picture : CellKind::Text;
}

GridTableSource::GridTableSource(const GridView &grid) : grid_(grid)
{
    const GridLayout layout = grid.Layout();
    order_ = layout.order;
    // Columns are taken in display order, hidden ones included with their visible flag, so source
    // column n is model column order_[n].
    for (int column : order_) {
        const GridColumn &c = layout.columns[column];
        CellKind kind = KindOfField(grid.Data(), c.fieldName);
        // The editor overrides the field type: a checkbox gives Boolean, and any editor other than
        // plain text gives Text.
        if (c.editor == ColumnEditor::CheckBox)
            kind = CellKind::Boolean;
        else if (c.editor != ColumnEditor::Text)
            kind = CellKind::Text;
        columns_ << TableColumn{c.caption, kind, c.visible};
    }
}

int GridTableSource::RowCount() const
{
    return grid_.Table()->model()->rowCount();
}

QVariant GridTableSource::Value(int row, int column) const
{
    const QAbstractItemModel *model = grid_.Table()->model();
    // EditRole yields the stored value rather than the painted text, which comes from Text
    // instead.
    return PlainCellValue(model->data(model->index(row, order_[column]), Qt::EditRole));
}

QString GridTableSource::Text(int row, int column) const
{
    return grid_.DisplayText(row, order_[column]);
}

TreeTableSource::TreeTableSource(const TreeList &tree, const QList<QPair<QString, QString>> &fieldsAndCaptions)
    : data_(tree.Data()), rows_(tree.PreOrderRows())
{
    // Fields missing from the data set are skipped, so fields_ maps source columns to field
    // indexes and may hold fewer entries than were asked for.
    for (const auto &[field, caption] : fieldsAndCaptions) {
        const int index = data_ ? data_->FindField(field) : -1;
        if (index < 0)
            continue;
        fields_ << index;
        columns_ << TableColumn{caption, KindOfField(data_, field), true};
    }
}

QVariant TreeTableSource::Value(int row, int column) const
{
    // rows_ maps source rows to data set rows in PreOrderRows order.
    return PlainCellValue(data_->ValueAt(rows_[row], fields_[column]));
}

QString TreeTableSource::Text(int row, int column) const
{
    return ValueText(data_->Fields()[size_t(fields_[column])].type, data_->ValueAt(rows_[row], fields_[column]));
}
