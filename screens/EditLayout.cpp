/*
 * Builds an edit form's data-aware controls from layout rows, places them on a cell grid and adds
 * their captions. Every public function reads the layout rows again through ReadLayout. Editors
 * are found again later by the object name "edt" + COL, so BuildEditControls must run before
 * LayoutEditControls. Labels are placed from the editors' final geometry. Drop-down items, lookup
 * sources and whole-number editing come from the module's column dictionary and catalogue.
 */
#include "screens/EditLayout.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "screens/Binding.h"
#include "screens/EditRules.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// One layout row as read: COL is trimmed, CONTROL is trimmed and upper-cased for matching, the
// other texts are kept as stored, and X, Y, W, H are gathered into the cell used for placement.
struct LayoutRow {
    QString column, label, hint, control, value, property;
    int disable = 0;
    EditCell cell;
};

// A missing field reads as empty text, so Number gives 0 for it, as it does for any text that is
// no number.
QString Text(DataSet &rows, int row, const char *field)
{
    const int index = rows.FindField(QLatin1String(field));
    return index >= 0 ? rows.ValueAt(row, index).toString() : QString();
}

int Number(DataSet &rows, int row, const char *field)
{
    return Text(rows, row, field).trimmed().toInt();
}

QList<LayoutRow> ReadLayout(DBPkg *layoutRows)
{
    QList<LayoutRow> result;
    DataSet *rows = layoutRows ? layoutRows->GetDS() : nullptr;
    // A missing or inactive data set gives no rows; rows are read by index, so the cursor is not
    // moved.
    for (int row = 0; rows && rows->Active() && row < rows->RecordCount(); ++row) {
        const QString column = Text(*rows, row, "COL").trimmed();
        result.append({column,
                       Text(*rows, row, "LBL"),
                       Text(*rows, row, "HINT"),
                       Text(*rows, row, "CONTROL").trimmed().toUpper(),
                       Text(*rows, row, "VALUE"),
                       Text(*rows, row, "PROPERTY"),
                       Number(*rows, row, "DISABLE"),
                       {column, Number(*rows, row, "X"), Number(*rows, row, "Y"), Number(*rows, row, "W"),
                        Number(*rows, row, "H")}});
    }
    return result;
}

// The items of a drop-down: VALUE split at ";", or the column's own
// distinct values for "FROMSELF" (only for a column of the catalogue).
void FillItems(DbComboBox *box, const LayoutRow &row, const QString &module)
{
    if (row.value.trimmed().isEmpty())
        return;
    // Any VALUE other than FROMSELF (blanks ignored, any case) is a fixed list: "A;B;C" gives
    // three items, each kept untrimmed.
    if (row.value.trimmed().toUpper() != QLatin1String("FROMSELF")) {
        box->addItems(row.value.split(QLatin1Char(';')));
        return;
    }
    // FROMSELF is honoured only for a column found among the module's catalogue columns, so only
    // such a name reaches the query; otherwise the case is logged and the box stays empty.
    if (!CatalogueColumns(module).contains(row.column, Qt::CaseInsensitive)) {
        LogDataError(QStringLiteral("下拉列表不查询：") + module + QLatin1Char('.') + row.column);
        return;
    }
    // The column name is bracketed, and the query takes its distinct values that are neither null
    // nor empty, since ISNULL turns null into empty text.
    const QString column = QLatin1Char('[') + row.column + QLatin1Char(']');
    FillComboItems(QStringLiteral("select distinct ") + column + QStringLiteral(" from ") + module
                       + QStringLiteral(" where ISNULL(") + column + QStringLiteral(",'')<>''"),
                   row.column, box);
}

DbComboBox *MakeComboBox(QWidget *container, const LayoutRow &row, const QString &module)
{
    auto *box = new DbComboBox(container);
    FillItems(box, row, module);
    // A PROPERTY containing FIX (any case) fixes the list. Otherwise the box is editable, and when
    // an edit is finished with text that differs from the field's value, the record is put into
    // edit and the text is written.
    const bool fixed = row.property.toUpper().contains(QLatin1String("FIX"));
    box->setEditable(!fixed);
    if (!fixed)
        QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, [box] {
            DataSet *data = box->DataSource();
            // Nothing is written without an active, non-empty data source and a bound field.
            if (!data || !data->Active() || data->IsEmpty() || box->DataField().isEmpty())
                return;
            if (data->FieldByName(box->DataField()).AsString() != box->currentText()) {
                data->Edit();
                data->FieldByName(box->DataField()).SetValue(box->currentText());
            }
        });
    return box;
}

TMycxDBLookupEdit *MakeLookupEdit(QWidget *container, const LayoutRow &row, const QString &module, QWidget *form)
{
    auto *edit = new TMycxDBLookupEdit(container);
    DBPkg *dictionary = GetColumnDict(module);
    // Locate moves the dictionary's cursor to the column's row, where FKMOD is read next. Without
    // the dictionary or such a row, the edit is returned with no list source and no hint.
    if (!dictionary || !dictionary->GetDS()->Locate(QStringLiteral("COL"), {row.column}, Qt::CaseInsensitive))
        return edit;
    const QString referred = dictionary->GetDS()->FieldByName(QStringLiteral("FKMOD")).AsString().trimmed();
    // An empty FKMOD, or a lookup that cannot be built, leaves the list source unset; the hint is
    // still set to the referred name.
    if (DBPkg *lookup = referred.isEmpty() ? nullptr : BuildLookupData(referred, form))
        edit->SetListSource(lookup->GetDS());
    edit->SetHint(referred);
    return edit;
}

// The dictionary names a column a whole number (INT) even where the table keeps it as money.
bool WholeNumberColumn(const QString &module, const QString &column)
{
    DBPkg *dictionary = GetColumnDict(module);
    return dictionary && dictionary->GetDS()->Locate(QStringLiteral("COL"), {column}, Qt::CaseInsensitive)
           && dictionary->GetDS()->FieldByName(QStringLiteral("TYPE")).AsString().trimmed().toUpper()
                  == QLatin1String("INT");
}

// Picks the editor by the upper-cased CONTROL kind. An unknown kind gives null, which
// BuildEditControls skips. DBDATEEDIT also edits the time when PROPERTY is TIME.
QWidget *MakeEditor(QWidget *form, QWidget *container, const LayoutRow &row, const QString &module)
{
    const QString &kind = row.control;
    if (kind == QLatin1String("DBEDIT")) {
        auto *edit = new DbLineEdit(container);
        edit->SetWholeNumbers(WholeNumberColumn(module, row.column));
        return edit;
    }
    if (kind == QLatin1String("DBURLEDIT"))
        return new DbLink(container);
    if (kind == QLatin1String("DBDATEEDIT"))
        return new DbDateEdit(row.property.trimmed().toUpper() == QLatin1String("TIME"), container);
    if (kind == QLatin1String("DBCOMBOBOX"))
        return MakeComboBox(container, row, module);
    if (kind == QLatin1String("DBMEMO")) {
        auto *memo = new DbMemo(container);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return memo;
    }
    if (kind == QLatin1String("DBCHECKBOX"))
        return new DbCheckBox(container);
    if (kind == QLatin1String("DBIMAGE"))
        return new DbImage(container);
    if (kind == QLatin1String("DBLOOKUP"))
        return MakeLookupEdit(container, row, module, form);
    return nullptr;
}

}   // namespace

void BuildEditControls(QWidget *form, QWidget *container, DBPkg *data, const QString &module, DBPkg *layoutRows)
{
    for (const LayoutRow &row : ReadLayout(layoutRows)) {
        QWidget *editor = MakeEditor(form, container, row, module);
        if (!editor)
            continue;
        // LayoutEditControls and BuildEditLabels find the editor again by this name.
        editor->setObjectName(QStringLiteral("edt") + row.column);
        // A check box carries its own caption, which is why BuildEditLabels gives it no label.
        if (auto *check = qobject_cast<DbCheckBox *>(editor))
            check->setText(row.label);
        if (!row.hint.isEmpty() && !qobject_cast<DbImage *>(editor))
            editor->setToolTip(row.hint);
        DataAware *aware = DataAware::Of(editor);
        aware->SetDataSource(data ? data->GetDS() : nullptr);
        aware->SetDataField(row.column);
        if (row.disable == 1)
            editor->setEnabled(false);
        else if (row.disable == 2)
            aware->SetReadOnly(true);
        editor->show();   // the container may be showing already
    }
}

void LayoutEditControls(DBPkg *layoutRows, QWidget *form, int &right, int &bottom)
{
    // Without active rows, right and bottom keep their incoming values. With rows but no matching
    // editors, both become 0.
    if (!layoutRows || !layoutRows->GetDS()->Active())
        return;
    QList<EditCell> cells;
    // Only rows whose editor exists take part, so a skipped kind leaves no gap in the tab chain.
    for (const LayoutRow &row : ReadLayout(layoutRows))
        if (form->findChild<QWidget *>(QStringLiteral("edt") + row.column))
            cells.append(row.cell);
    const EditPlacement placement = PlaceEditCells(cells);
    QWidget *previous = nullptr;
    for (const PlacedCell &cell : placement.cells) {
        // findChild searches the form recursively, so editors on a nested container or page are
        // found too.
        auto *editor = form->findChild<QWidget *>(QStringLiteral("edt") + cell.column);
        editor->setGeometry(cell.rect);
        if (previous)
            QWidget::setTabOrder(previous, editor);
        previous = editor;
    }
    right = placement.right;
    bottom = placement.bottom;
}

void BuildEditLabels(DBPkg *layoutRows, QWidget *container)
{
    for (const LayoutRow &row : ReadLayout(layoutRows)) {
        QWidget *editor = nullptr;
        // The first prefix that matches wins. Only the container's direct children are searched,
        // so an editor on a nested widget gets no label here.
        for (const char *prefix : {"edt", "mmo", "cbx"})
            if (!editor)
                editor = container->findChild<QWidget *>(QLatin1String(prefix) + row.column,
                                                         Qt::FindDirectChildrenOnly);
        if (!editor || qobject_cast<DbCheckBox *>(editor))
            continue;
        auto *label = new QLabel(row.label + QStringLiteral("："), container);
        label->setObjectName(QStringLiteral("lbl") + row.column);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // adjustSize sets the height for the text, then the width is fixed at 60, so
        // EditLabelPosition places the label's right edge against the editor.
        label->adjustSize();
        label->resize(60, label->height());
        label->move(EditLabelPosition(editor->geometry(), label->size()));
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->show();
    }
}

QStringList EnabledLayoutColumns(DBPkg *layoutRows)
{
    QStringList columns;
    for (const LayoutRow &row : ReadLayout(layoutRows))
        if (row.disable == 0)
            columns << row.column;
    return columns;
}
