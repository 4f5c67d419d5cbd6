/*
 * Turns a module's column dictionary rows into a grid layout, then lets style rows restyle and
 * reorder it. BuildColumnLayout skips system rows and adds a plain column for a row without FKMOD.
 * For a reference, it adds lookup columns read from the referred module's dictionary through the
 * ReferredModules callbacks. The order starts as the dictionary order. ApplyStyleRows needs the
 * built layout, since it finds each styled column in it through FindColumn and moves it with
 * MoveTo.
 */
#include "screens/GridColumns.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "screens/DictRows.h"

namespace {

constexpr int kSelectionWidth = 60;

DataSet *RowsOf(DBPkg *data)
{
    // A module without a package yields a null data set, which the builder reads as a module it
    // cannot use.
    return data ? data->GetDS() : nullptr;
}

GridColumn CheckBoxColumn(const QString &field, const QString &caption)
{
    GridColumn column;
    column.fieldName = field;
    column.caption = caption;
    column.editor = ColumnEditor::CheckBox;
    return column;
}

GridColumn PlainColumn(const DictRows &rows, int row)
{
    GridColumn column;
    column.fieldName = rows.Text(row, QStringLiteral("COL"));
    column.caption = rows.Text(row, QStringLiteral("LBL"));
    // Only READONLY 1 locks the column. A URL kind below unlocks it again, whatever READONLY says.
    column.readOnly = rows.Int(row, QStringLiteral("READONLY")) == 1;
    if (rows.Upper(row, QStringLiteral("TYPE")) == QLatin1String("BOOL"))
        column.editor = ColumnEditor::CheckBox;
    if (rows.Upper(row, QStringLiteral("KIND")) == QLatin1String("URL")) {
        column.editor = ColumnEditor::Link;
        column.readOnly = false;
    }
    const int sum = rows.Int(row, QStringLiteral("SUMTYPE"));
    // A SUMTYPE outside Sum..Count leaves the column's default summary.
    if (sum >= int(SummaryKind::Sum) && sum <= int(SummaryKind::Count))
        column.summary = SummaryKind(sum);
    // A count footer starts at zero records until the grid fills it.
    if (column.summary == SummaryKind::Count)
        column.footerFormat = QStringLiteral("记录数：0");
    return column;
}

// The lookup columns of one reference: one per referred row with ISCMB 2.
QList<GridColumn> LookupColumns(const DictRows &rows, int row, const DataSet &referredDict, DataSet *lookupRows)
{
    QList<GridColumn> columns;
    const QString field = rows.Text(row, QStringLiteral("COL"));
    const QString module = rows.Upper(row, QStringLiteral("FKMOD"));
    const DictRows referred(referredDict);
    for (int r = 0; r < referred.Count(); ++r) {
        // Only referred rows with ISCMB 2 become columns; others add nothing.
        if (referred.Int(r, QStringLiteral("ISCMB")) != 2)
            continue;
        GridColumn column;
        const QString listField = referred.Text(r, QStringLiteral("COL"));
        // All lookup columns of one reference share the referring field. The upper-cased headerKey
        // FIELD_MODULE_LISTFIELD tells them apart. For example, field "CustId", module "CUST" and
        // list field "Name" give "CUSTID_CUST_NAME".
        column.fieldName = field;
        column.caption = rows.Text(row, QStringLiteral("LBL")) + QLatin1Char('_')
                         + referred.Text(r, QStringLiteral("LBL"));
        column.headerKey = (field + QLatin1Char('_') + module + QLatin1Char('_') + listField).toUpper();
        column.editor = referred.Upper(r, QStringLiteral("KIND")) == QLatin1String("URL") ? ColumnEditor::Link
                                                                                          : ColumnEditor::Lookup;
        column.lookupRows = lookupRows;
        // The referring value is matched against the referred lookup rows' ID, and listField is
        // shown.
        column.lookupKeyField = QStringLiteral("ID");
        column.lookupListField = listField;
        columns << column;
    }
    return columns;
}

}   // namespace

ReferredModules CachedReferredModules()
{
    // Each callback returns null when the module's package cannot be had.
    return {[](const QString &module) { return RowsOf(GetColumnDict(module)); },
            [](const QString &module) { return RowsOf(BuildLookupData(module)); }};
}

GridLayout BuildColumnLayout(const DataSet &dictionary, const ReferredModules &referred, bool addSelection)
{
    GridLayout layout;
    const DictRows rows(dictionary);
    for (int row = 0; row < rows.Count(); ++row) {
        // Any nonzero ISSYS marks a system row, which gets no column.
        if (rows.Int(row, QStringLiteral("ISSYS")) != 0)
            continue;
        const QString module = rows.Upper(row, QStringLiteral("FKMOD"));
        if (module.isEmpty()) {
            layout.columns << PlainColumn(rows, row);
            continue;
        }
        // A parent column refers to its own module: its rows are read in
        // place, which leaves this walk where it is.
        const bool self = module == rows.Upper(row, QStringLiteral("MOD"));
        // A reference whose dictionary is not found adds no column at all.
        const DataSet *referredDict = self ? &dictionary : referred.columnDict(module);
        if (referredDict)
            layout.columns << LookupColumns(rows, row, *referredDict, referred.lookupRows(module));
    }
    if (addSelection) {
        // The selection column comes last and is the only one built visible.
        GridColumn selection = CheckBoxColumn(kSelField, QStringLiteral("选择"));
        selection.visible = true;
        layout.columns << selection;
    }
    // Each column starts at its own index; style rows reorder it later.
    for (int i = 0; i < layout.columns.size(); ++i)
        layout.order << i;
    return layout;
}

void ApplyStyleRows(GridLayout &layout, const DataSet &styles, bool lookupOnly, bool addSelection)
{
    int position = 0;
    // A column not found (negative index) is skipped and takes no position. A hidden column is
    // moved to the current position without taking it, so the next shown column is moved to that
    // same position.
    const auto apply = [&](int column, const QString &caption, int width, bool visible) {
        if (column < 0)
            return;
        GridColumn &c = layout.columns[column];
        c.caption = caption;
        c.width = width;
        c.visible = visible;
        layout.MoveTo(column, position);
        if (visible)
            ++position;
    };
    const DictRows rows(styles);
    for (int row = 0; row < rows.Count(); ++row) {
        // In lookup mode a row without FINDFIELD 1 leaves its column untouched.
        if (lookupOnly && rows.Int(row, QStringLiteral("FINDFIELD")) != 1)
            continue;
        // HIDE 0 shows the column; any other value hides it.
        apply(layout.FindColumn(rows.Text(row, QStringLiteral("COL"))), rows.Text(row, QStringLiteral("LBL")),
              rows.Int(row, QStringLiteral("WIDTH")), rows.Int(row, QStringLiteral("HIDE")) == 0);
    }
    // Styled after all style rows, the selection column lands after every shown styled column, 60
    // wide and shown.
    if (addSelection)
        apply(layout.FindColumn(kSelField), QStringLiteral("选择"), kSelectionWidth, true);
}
