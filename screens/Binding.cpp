/*
 * Binds form controls to data sets by their object names, and fills, reads and writes drop-downs,
 * tree selections and lookup pickers through the shared WorkDB, ComboDB and ModDictDB objects. The
 * binders walk a widget's children and act on each DataAware editor whose Tag is at most 9. The
 * combo helpers run SQL through a DBPkg and copy each row into the list. The selection helpers
 * read or write the SEL and ID columns. The pickers open a lookup dialog under the box and write
 * the pick into the box or into the row.
 */
#include "screens/Binding.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "platform/ui/TreeList.h"
#include "screens/DictRows.h"
#include "screens/LookupHandover.h"

#include <QComboBox>

namespace {

// Only binders that use ForEachEditor honour this limit. SetControlsReadOnly reaches every editor
// whatever its Tag.
constexpr int kLastBoundTag = 9;

template <typename Visit> void ForEachEditor(const QList<QWidget *> &widgets, Visit visit)
{
    // A widget without a Tag property reads as 0, so it is bound.
    for (QWidget *widget : widgets)
        if (DataAware *editor = DataAware::Of(widget); editor && TagOf(widget) <= kLastBoundTag)
            visit(*editor, *widget);
}

// A colour number with red in its lowest byte.
QColor ColorOfNumber(qint64 number)
{
    // Example: 255 gives red 255, green 0, blue 0, and 65280 (0xFF00) gives pure green. Bits above
    // the third byte are ignored.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

// Base colours edit fields and Window colours labels and panels. Qt paints the Window background
// only with autoFillBackground set, which is why the flag is switched on.
void Paint(QWidget &widget, const QColor &color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

template <typename Fill> void FillFrom(DBPkg *source, const QString &sql, QComboBox *box, Fill fill)
{
    // The list is cleared before the query runs, so a failed query leaves it empty rather than
    // stale.
    box->clear();
    if (!source->DBSQL(sql, LastErrMsg))
        return;
    DataSet *rows = source->GetDS();
    // Walks the DBPkg's data set by moving its cursor, which is left at the end.
    for (rows->First(); !rows->Eof(); rows->Next())
        fill(*rows);
}

void FillKeys(DBPkg *source, const QString &sql, const QString &keyField, const QString &textField, KeyedComboBox *box)
{
    FillFrom(source, sql, box, [&](DataSet &rows) {
        box->AddKeyed(rows.FieldByName(textField).AsString(), rows.FieldByName(keyField).AsString());
    });
}

// Opens the lookup dialog for the module below the box and takes its pick;
// whether the dialog was accepted.
bool PickInto(ButtonEdit *box, const QString &module, const QString &addSql, std::optional<bool> hideClear = {},
              bool everyShop = false)
{
    // The dialog is placed at the box's bottom-left corner in screen coordinates, so it opens just
    // under the box.
    const QPoint corner = box->mapToGlobal(QPoint(0, 0));
    const LookupRequest request{
        module, QPoint(corner.x(), corner.y() + box->height()), box->PickedId(), addSql, everyShop, hideClear};
    // ISTREE is read from ModDictDB's current record. A missing column or any value other than 1
    // selects the list dialog.
    const bool tree = ModDictDB->GetDS()->FindField(QStringLiteral("ISTREE")) >= 0
                      && ModDictDB->GetDS()->FieldByName(QStringLiteral("ISTREE")).AsInteger() == 1;
    std::optional<LookupPick> pick;
    try {
        // A dialog class that cannot be created is reported to the operator and counts as not
        // accepted.
        pick = OpenLookup(tree ? QStringLiteral("TfrmBEFindTree") : QStringLiteral("TfrmBEFindList"), request);
    } catch (const ClassNotFoundError &e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    // No pick means the dialog was dismissed, and the box is left unchanged.
    if (!pick)
        return false;
    if (pick->cleared)
        box->SetPicked({}, {});
    else
        box->SetPicked(pick->id, pick->name);
    return true;
}

}   // namespace

int TagOf(const QObject *object)
{
    return object->property("Tag").toInt();
}

QString ColumnOfName(const QString &name)
{
    // Example: "edtcode " drops "edt", is trimmed and upper-cased to "CODE". Names shorter than
    // four characters give an empty column.
    return name.mid(3).trimmed().toUpper();
}

void BindFormControls(QWidget *form, DataSet *data)
{
    // findChildren searches recursively, so editors inside nested panels are bound too.
    ForEachEditor(form->findChildren<QWidget *>(),
                  [data](DataAware &editor, QWidget &) { editor.SetDataSource(data); });
}

void BindPanelControls(QWidget *container, DataSet *data)
{
    // Only direct children are bound, so editors in sub-panels keep their current source.
    ForEachEditor(container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly),
                  [data](DataAware &editor, QWidget &) { editor.SetDataSource(data); });
}

void BindFieldsByName(QWidget *form)
{
    ForEachEditor(form->findChildren<QWidget *>(), [](DataAware &editor, QWidget &widget) {
        // A FromName editor is renamed even when it already has a field. Any other editor keeps a
        // non-blank field.
        if (editor.FieldRule() == DataFieldRule::FromName || editor.DataField().trimmed().isEmpty())
            editor.SetDataField(widget.objectName().mid(3));
    });
}

void MarkRequiredControls(QWidget *form, DataSet *columnDict)
{
    // A blank or non-numeric option fails toLongLong, so the guard below returns without colouring
    // anything.
    const QString colour = AccOpt.GetString(QStringLiteral("NotNullColor")).trimmed();
    bool isNumber = false;
    const qint64 number = colour.toLongLong(&isNumber);
    if (!columnDict || !columnDict->Active() || AccOpt.GetInteger(QStringLiteral("ColorIsNotNull")) != 1 || !isNumber)
        return;
    const DictRows rows(*columnDict);
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    // Every widget is compared with each required column, and all widgets whose name maps to that
    // column are painted.
    for (int row = 0; row < rows.Count(); ++row) {
        if (rows.Int(row, QStringLiteral("ISNOTNULL")) != 1)
            continue;
        for (QWidget *widget : widgets)
            if (ColumnOfName(widget->objectName()) == rows.Upper(row, QStringLiteral("COL")))
                Paint(*widget, ColorOfNumber(number));
    }
}

void SetControlsReadOnly(QWidget *form, bool readOnly)
{
    for (QWidget *widget : form->findChildren<QWidget *>())
        if (DataAware *editor = DataAware::Of(widget))
            editor->SetReadOnly(readOnly);
}

void FillComboItems(const QString &sql, const QString &field, QComboBox *box)
{
    FillFrom(WorkDB, sql, box, [&](DataSet &rows) { box->addItem(rows.FieldByName(field).AsString()); });
}

void FillComboKeys(const QString &sql, const QString &keyField, const QString &textField, bool addBlank,
                   KeyedComboBox *box)
{
    FillKeys(WorkDB, sql, keyField, textField, box);
    // The blank item is inserted after filling, so it lands first with an empty key. The selection
    // then falls on it, or on the first row when there is no blank.
    if (addBlank)
        box->insertItem(0, QString(), QString());
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

void FillComboKeysAlt(const QString &sql, const QString &keyField, const QString &textField, KeyedComboBox *box)
{
    FillKeys(ComboDB, sql, keyField, textField, box);
    // Index -1 leaves nothing selected, even when rows were added.
    box->setCurrentIndex(-1);
}

QString GetComboKey(const KeyedComboBox *box)
{
    return box->SelectedKey();
}

QString GetComboKeyUnchecked(const KeyedComboBox *box)
{
    // With nothing selected (index -1), qMax reads item 0, so the first item's key is returned
    // rather than an empty one.
    return box->count() == 0 ? QString() : box->itemData(qMax(0, box->currentIndex())).toString();
}

void SelectComboByKey(KeyedComboBox *box, const QString &key)
{
    box->SelectKey(key);
}

QString GetSubtreeIds(TreeList *tree)
{
    DataSet *data = tree->Data();
    // A null or inactive data set is treated like a missing ID column.
    const int id = data && data->Active() ? data->FindField(QStringLiteral("ID")) : -1;
    if (id < 0) {
        LogError(QStringLiteral("取下级ID失败：没有ID列"));
        return {};
    }
    QStringList ids;
    // SubtreeRows gives row indexes, and values are read by index without moving the data set's
    // cursor.
    for (int row : tree->SubtreeRows())
        ids << QuotedStr(data->ValueAt(row, id).toString());
    return ids.join(QLatin1Char(','));
}

bool PropagateTreeSel(TreeList *tree)
{
    DataSet *data = tree->Data();
    const int focused = tree->FocusedRow();
    try {
        // The code's own checks throw DataSetError, so they share the single catch that logs and
        // returns false.
        if (!data || focused < 0)
            throw DataSetError(QStringLiteral("没有当前节点"));
        data->CheckBrowseMode();
        const int sel = data->FindField(QStringLiteral("SEL"));
        if (sel < 0)
            throw DataSetError(QStringLiteral("没有SEL列"));
        const QVariant value = data->ValueAt(focused, sel);
        // The first subtree row is the focused node itself. mid(1) skips it so that only its
        // descendants are written.
        for (int row : tree->SubtreeRows().mid(1)) {
            // SetRecNo is given row + 1, the one-based record number for the zero-based tree row.
            data->SetRecNo(row + 1);
            data->Edit();
            data->SetValue(sel, value);
            data->Post();
        }
        // Focus and the data set's record are put back on the focused node after the loop has
        // moved them.
        tree->FocusRow(focused);
        data->SetRecNo(focused + 1);
        return true;
    } catch (const DataSetError &e) {
        LogError(QStringLiteral("勾选下级失败：") + e.Message());
        return false;
    }
}

void SetAllFieldValue(DataSet *data, const QString &field, int value)
{
    if (!data || !data->Active())
        return;
    const int column = data->FindField(field);
    if (column < 0)
        return;
    // Each record is put in edit and posted on its own. The cursor ends past the last record.
    for (data->First(); !data->Eof(); data->Next()) {
        data->Edit();
        data->SetValue(column, value);
        data->Post();
    }
}

void SetFieldValue(DataSet *data, const QString &field, const QVariant &value)
{
    const int index = data->FindField(field);
    if (index < 0)
        return;
    // An edit already in progress is kept, and the change is not posted, so the caller posts it.
    if (!data->IsEditing())
        data->Edit();
    data->SetValue(index, value);
}

void SetAllSel(DataSet *data, int value)
{
    SetAllFieldValue(data, QStringLiteral("SEL"), value);
}

QString GetSelectedIds(DataSet *data)
{
    if (!data || !data->Active() || data->IsEmpty())
        return {};
    const int id = data->FindField(QStringLiteral("ID"));
    const int sel = data->FindField(QStringLiteral("SEL"));
    QString ids;
    // The loop stops at once when either column is missing, which gives an empty result.
    for (int row = 0; id >= 0 && sel >= 0 && row < data->RecordCount(); ++row)
        if (data->ValueAt(row, sel).toInt() == 1)
            ids += QuotedStr(data->ValueAt(row, id).toString()) + QLatin1Char(',');
    return ids;
}

bool PickForButtonEdit(ButtonEdit *box, bool hideClear, bool everyShop)
{
    const QString module = box->Module();
    // When LocateModule fails, no dialog opens and the result is false.
    return LocateModule(module) && PickInto(box, module, QString(), hideClear, everyShop);
}

void PickForFieldEdit(ButtonEdit *box)
{
    // Example: a box named "btnSHOP" opens the module "SHOP". Whether the pick was taken is not
    // reported.
    const QString module = box->objectName().mid(3);
    if (!LocateModule(module))
        return;
    PickInto(box, module, box->ExtraSql());
}

void PickIntoLookupField(TMycxDBLookupEdit *box, DataSet *rows)
{
    const QString module = box->GetHint();
    // Read-only or disabled boxes open no dialog.
    if (box->IsReadOnly() || !box->isEnabled() || !LocateModule(module))
        return;
    DataSet *modules = ModDictDB->GetDS();
    // The BASE value is trimmed and upper-cased before the comparison, so " tree" also selects the
    // tree dialog.
    const bool tree = modules->FindField(QStringLiteral("BASE")) >= 0
                      && modules->FieldByName(QStringLiteral("BASE")).AsString().trimmed().toUpper()
                             == QLatin1String("TREE");
    const QPoint corner = box->mapToGlobal(QPoint(0, 0));
    const int field = rows->FindField(box->DataField());
    // If the box's field is not a column of rows, the dialog opens with no current value.
    const QString current = field >= 0 ? rows->Value(field).toString() : QString();
    const std::optional<LookupPick> pick = OpenLookup(
        tree ? QStringLiteral("TfrmBEFindTree") : QStringLiteral("TfrmBEFindList"),
        {module, QPoint(corner.x(), corner.y() + box->height()), current, QString()});
    // The rows are checked again after the dialog closes, because the write needs an active,
    // non-empty data set.
    if (!pick || !rows->Active() || rows->IsEmpty())
        return;
    // Clear writes a null value. A pick writes the picked ID, never its name.
    SetFieldValue(rows, box->DataField(), pick->cleared ? QVariant() : QVariant(pick->id));
}
