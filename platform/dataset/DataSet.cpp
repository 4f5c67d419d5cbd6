/*
 * Keeps a loaded result as typed columns plus one Row per record, and reads an unchanged row
 * straight from those columns until an edit or insert gives it its own Record. view_ holds
 * pointers into rows_ for the rows that are not deleted and pass the filter; the cursor indexes
 * view_, not rows_. An edit keeps each field's prior value in editBackup_, and Post folds that
 * into the row's base fields and gives the row a change number. Those numbers order the change log
 * that ForEachChange and GetDelta read. Cursor, value and edit calls need a successful Load or
 * LoadColumns first, otherwise RequireActive throws DataSetError.
 */
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DefinedFields.h"
#include "platform/dataset/LookupIndex.h"

#include "platform/dataset/FieldValue.h"

#include <algorithm>

// A row without values is read from columns_ at `loaded`; an inserted row always has values and a
// loaded position of -1, and never gets `original`.
struct DataSet::Row {
    qint64 loaded = -1;   // place in the loaded columns; -1 for a new row
    std::unique_ptr<Record> values;   // set once the row is edited or inserted
    std::unique_ptr<FieldsBefore> original;   // of a modified row: the fields set since the base
    UpdateStatus status = UpdateStatus::Unmodified;
    bool deleted = false;
    quint64 change = 0;   // place in the change log; 0 when not in it
};

namespace {

// Keeps a field's value before it is set, unless one is kept already (an
// earlier one, nearer the base); in field order.
void KeepBefore(DataSet::FieldsBefore &kept, size_t field, QVariant value)
{
    // lower_bound keeps the list sorted by field. A field is added only when it is absent, so the
    // first value kept wins: if field 2 is set from A to B and then to C, A is the one kept, and
    // Cancel or RestoreBase puts A back.
    const auto place = std::lower_bound(kept.begin(), kept.end(), field,
                                        [](const DataSet::FieldBefore &b, size_t f) { return b.field < f; });
    if (place == kept.end() || place->field != field)
        kept.insert(place, {field, std::move(value)});
}

// Only the kept fields are compared; a field never set is taken as unchanged from the base.
bool DiffersFrom(const Record &values, const DataSet::FieldsBefore &before)
{
    return std::any_of(before.begin(), before.end(),
                       [&](const DataSet::FieldBefore &b) { return !SameValue(values[b.field], b.value); });
}

// Stops at the first row of the wrong width or the first value AppendConverted refuses, with
// `error` set. The columns may then be partly filled, which Load never opens. Rows are reported
// 1-based.
bool ColumnsOfRows(const FieldDefs &fields, const std::vector<Record> &rows, Columns &columns, QString &error)
{
    columns = ColumnsFor(fields, rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const Record &record = rows[r];
        if (record.size() != fields.size()) {
            error =
                QStringLiteral("Row %1 has %2 values for %3 fields").arg(r + 1).arg(record.size()).arg(fields.size());
            return false;
        }
        for (size_t f = 0; f < fields.size(); ++f)
            if (!AppendConverted(columns[f], fields[f], record[f], r, error))
                return false;
    }
    return true;
}

// The row count is taken from the first column; no columns gives no rows.
std::vector<Record> RowsOfColumns(const Columns &columns)
{
    const size_t count = columns.empty() ? 0 : columns.front().Size();
    std::vector<Record> rows(count, Record(columns.size()));
    for (size_t f = 0; f < columns.size(); ++f)
        for (size_t r = 0; r < count; ++r)
            rows[r][f] = columns[f].Value(r);
    return rows;
}

// Every column must have its field's type and the first column's size; zero columns for zero
// fields fit.
bool ColumnsFit(const FieldDefs &fields, const Columns &columns, QString &error)
{
    bool fit = columns.size() == fields.size();
    for (size_t f = 0; fit && f < columns.size(); ++f)
        fit = columns[f].Type() == fields[f].type && columns[f].Size() == columns.front().Size();
    if (!fit)
        error = QStringLiteral("The columns do not match the fields");
    return fit;
}

}   // namespace

// ---- Field

const FieldDef &Field::Def() const
{
    return dataSet_->Fields().at(size_t(index_));
}

QVariant Field::Value() const
{
    return dataSet_->Value(index_);
}

// Null gives T() (0, "", false, an invalid date) without conversion. Any other value is converted
// to the requested type, and a refusal throws with the field name and its text.
template <typename T> T Field::Converted(FieldType type) const
{
    const QVariant value = Value();
    if (!value.isValid())
        return T();
    QVariant out;
    if (!ToFieldValue(type, value, out))
        throw DataSetError(QStringLiteral("Field '%1': '%2' cannot be converted").arg(FieldName(), AsString()));
    return out.value<T>();
}

// Goes through ValueText in the field's own type rather than Converted, so it has no conversion
// failure to throw.
QString Field::AsString() const
{
    return ValueText(DataType(), Value());
}

int Field::AsInteger() const
{
    return Converted<int>(FieldType::Integer);
}

qint64 Field::AsLargeInt() const
{
    return Converted<qlonglong>(FieldType::LargeInt);
}

double Field::AsFloat() const
{
    return Converted<double>(FieldType::Float);
}

Currency Field::AsCurrency() const
{
    return Converted<Currency>(FieldType::Currency);
}

bool Field::AsBoolean() const
{
    return Converted<bool>(FieldType::Boolean);
}

QDateTime Field::AsDateTime() const
{
    return Converted<QDateTime>(FieldType::DateTime);
}

QByteArray Field::AsBytes() const
{
    return Converted<QByteArray>(FieldType::Blob);
}

void Field::SetValue(const QVariant &value)
{
    dataSet_->SetValue(index_, value);
}

// ---- DataSet: content

DataSet::DataSet(QObject *parent) : QObject(parent) { }

DataSet::~DataSet() = default;

// Defined fields reshape `fields` and `rows` before validation, so the checks apply to the defined
// layout. Nothing in the data set changes before Open, so a failure leaves it as it was.
bool DataSet::Load(FieldDefs fields, std::vector<Record> rows, QString &error)
{
    if (!definedFields_.empty())
        FillDefinedFields(definedFields_, fields, rows);
    Columns columns;
    if (!ValidFieldDefs(fields, error) || !ColumnsOfRows(fields, rows, columns, error))
        return false;
    const size_t count = rows.size();
    // The rows are no longer needed once converted to columns.
    rows.clear();
    Open(std::move(fields), std::move(columns), count);
    return true;
}

bool DataSet::LoadColumns(FieldDefs fields, Columns columns, QString &error)
{
    // Defined fields take the result's values by name: that goes by rows.
    if (!definedFields_.empty())
        return Load(std::move(fields), RowsOfColumns(columns), error);
    if (!ValidFieldDefs(fields, error) || !ColumnsFit(fields, columns, error))
        return false;
    // ColumnsFit has already made every column this size.
    const size_t count = columns.empty() ? 0 : columns.front().Size();
    Open(std::move(fields), std::move(columns), count);
    return true;
}

// Each Row starts as a pointer to its place in the new columns. The filter is bound again because
// the new fields may differ. The view is built before WasReset, so listeners see the new rows.
void DataSet::Open(FieldDefs fields, Columns columns, size_t count)
{
    emit AboutToReset();
    fields_ = std::move(fields);
    columns_ = std::move(columns);
    rows_.clear();
    rows_.reserve(count);
    for (size_t r = 0; r < count; ++r) {
        auto row = std::make_unique<Row>();
        row->loaded = qint64(r);
        rows_.push_back(std::move(row));
    }
    state_ = State::Browse;
    editBackup_.clear();
    BindFilter();
    RebuildView();
    // No row is current until the move below: a listener of the reset must
    // not read the old position in the new rows.
    cursor_ = -1;
    emit WasReset();
    MoveTo(view_.empty() ? -1 : 0);
    // Set after MoveTo, which sets bof_ only when the view is empty.
    bof_ = true;
}

void DataSet::Close()
{
    emit AboutToReset();
    fields_.clear();
    columns_.clear();
    rows_.clear();
    view_.clear();
    editBackup_.clear();
    state_ = State::Inactive;
    cursor_ = -1;
    bof_ = eof_ = true;
    emit WasReset();
}

Field DataSet::FieldByName(const QString &name)
{
    const int index = FindField(name);
    if (index < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(*this, index);
}

Field DataSet::FieldAt(int index)
{
    return Field(*this, CheckedField(index));
}

// Makes a full Record for every row, copying from the columns for unedited ones; ForEachRow avoids
// that.
void DataSet::ForEachRecord(const std::function<void(const Record &)> &visit) const
{
    for (const auto &row : rows_)
        if (!row->deleted)
            visit(RowValues(*row));
}

void DataSet::ForEachRow(const std::function<void(qint64 loadedRow, const Record *values)> &visit) const
{
    for (const auto &row : rows_)
        if (!row->deleted)
            visit(row->values ? -1 : row->loaded, row->values.get());
}

// ---- checks

void DataSet::RequireActive() const
{
    if (!Active())
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DataSet::RequireCurrent() const
{
    RequireActive();
    if (cursor_ < 0)
        throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
}

void DataSet::RequireEditing() const
{
    if (!IsEditing())
        throw DataSetError(QStringLiteral("Dataset not in edit or insert mode"));
}

int DataSet::CheckedField(int field) const
{
    RequireActive();
    if (field < 0 || field >= FieldCount())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(field));
    return field;
}

// No bounds check: callers must know cursor_ is at least 0, through RequireCurrent or an edit
// state.
DataSet::Row &DataSet::Current() const
{
    return *view_[size_t(cursor_)];
}

QVariant DataSet::CellValue(const Row &row, int field) const
{
    return row.values ? (*row.values)[size_t(field)] : columns_[size_t(field)].Value(size_t(row.loaded));
}

Record DataSet::RowValues(const Row &row) const
{
    if (row.values)
        return *row.values;
    Record values;
    values.reserve(fields_.size());
    for (const Column &column : columns_)
        values.push_back(column.Value(size_t(row.loaded)));
    return values;
}

// ---- cursor

void DataSet::MoveTo(int viewIndex)
{
    cursor_ = viewIndex;
    bof_ = eof_ = view_.empty();
    emit CurrentChanged(cursor_);
}

void DataSet::First()
{
    CheckBrowseMode();
    RequireActive();
    MoveTo(view_.empty() ? -1 : 0);
    bof_ = true;
}

void DataSet::Last()
{
    CheckBrowseMode();
    RequireActive();
    MoveTo(int(view_.size()) - 1);
    eof_ = true;
}

// At the last row the cursor stays and only eof_ is set. With 3 rows and cursor 2, 3 < 3 fails; on
// an empty view, cursor -1 gives 0 < 0, which also fails.
void DataSet::Next()
{
    CheckBrowseMode();
    RequireActive();
    if (cursor_ + 1 < RecordCount())
        MoveTo(cursor_ + 1);
    else
        eof_ = true;
}

void DataSet::Prior()
{
    CheckBrowseMode();
    RequireActive();
    if (cursor_ > 0)
        MoveTo(cursor_ - 1);
    else
        bof_ = true;
}

void DataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    RequireActive();
    // A number out of range is ignored without an error.
    if (recNo >= 1 && recNo <= RecordCount())
        MoveTo(recNo - 1);
}

// ---- editing

void DataSet::CheckBrowseMode()
{
    if (IsEditing())
        Post();
}

// Returns early when already editing, so a pending edit is neither posted nor reset.
void DataSet::Edit()
{
    RequireActive();
    if (IsEditing())
        return;
    if (view_.empty()) {
        Insert();
        return;
    }
    Row &row = Current();
    // The copy is made once; later edits and Cancel work on it in place.
    if (!row.values)
        row.values = std::make_unique<Record>(RowValues(row));
    editBackup_.clear();
    state_ = State::Edit;
}

void DataSet::Insert()
{
    CheckBrowseMode();
    AddRow(false);
}

void DataSet::Append()
{
    CheckBrowseMode();
    AddRow(true);
}

void DataSet::AddRow(bool atEnd)
{
    RequireActive();
    // With no current row, or when appending, the row goes after the last visible row; otherwise
    // it goes before the current one.
    const int position = atEnd || cursor_ < 0 ? RecordCount() : cursor_;
    auto row = std::make_unique<Row>();
    row->values = std::make_unique<Record>(fields_.size());
    row->status = UpdateStatus::Inserted;
    Row *added = row.get();
    // The new row is placed in rows_ before the row it precedes in the view, so rows_ and view_
    // keep the same relative order; a row at the end is appended to rows_.
    auto before = position < RecordCount() ? std::find_if(
                      rows_.begin(), rows_.end(), [&](const auto &r) { return r.get() == view_[size_t(position)]; })
                                           : rows_.end();
    emit AboutToInsertRow(position);
    rows_.insert(before, std::move(row));
    view_.insert(view_.begin() + position, added);
    emit RowInserted(position);
    editBackup_.clear();
    // The row gets a change number only when it is posted, so cancelling it leaves no trace in the
    // log.
    state_ = State::Insert;
    MoveTo(position);
    emit RowAppended();
}

QVariant DataSet::Value(int field) const
{
    CheckedField(field);
    // With no current row the value is null rather than an error.
    return cursor_ < 0 ? QVariant() : CellValue(Current(), field);
}

QVariant DataSet::ValueAt(int row, int field) const
{
    CheckedField(field);
    // An out-of-range row gives null, so views can ask freely.
    if (row < 0 || row >= RecordCount())
        return QVariant();
    return CellValue(*view_[size_t(row)], field);
}

void DataSet::SetValue(int field, const QVariant &value)
{
    RequireEditing();
    const size_t index = size_t(CheckedField(field));
    // Converting first means a bad value throws before anything changes.
    QVariant converted = ToFieldValueOrThrow(fields_[index], value);
    QVariant &current = (*Current().values)[index];
    // Only an edit keeps the value before; an inserted row has no base to go back to.
    if (state_ == State::Edit)
        KeepBefore(editBackup_, index, std::move(current));
    current = std::move(converted);
    emit RowChanged(cursor_);
    emit FieldChanged(int(index));
}

DataSet::UpdateStatus DataSet::CurrentUpdateStatus() const
{
    RequireCurrent();
    return Current().status;
}

void DataSet::CheckRequired(const Row &row) const
{
    // An invalid QVariant, that is null, counts as missing.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].required && !CellValue(row, int(i)).isValid())
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(fields_[i].name));
}

// A missing required value throws before anything changes, so the edit or insert stays pending.
void DataSet::Post()
{
    RequireEditing();
    Row &row = Current();
    CheckRequired(row);
    // An inserted row gets its number at its first post; later edits of it return early in
    // PostEdit and keep that number.
    if (state_ == State::Insert)
        row.change = nextChange_++;
    else
        PostEdit(row);
    editBackup_.clear();
    state_ = State::Browse;
}

// A row differs from its base only in the fields set since: those decide
// whether it is modified.
void DataSet::PostEdit(Row &row)
{
    // If a field went from 5 to 7, the row's base keeps 5, DiffersFrom is true and the row becomes
    // Modified with a new number. If a later edit sets it back to 5, the kept 5 stays, nothing
    // differs, and the row leaves the log with change 0. A row already Modified keeps its first
    // number.
    if (row.status == UpdateStatus::Inserted || editBackup_.empty())
        return;
    if (!row.original)
        row.original = std::make_unique<FieldsBefore>();
    for (FieldBefore &before : editBackup_)
        KeepBefore(*row.original, before.field, std::move(before.value));
    if (!DiffersFrom(*row.values, *row.original)) {
        row.original.reset();
        row.status = UpdateStatus::Unmodified;
        row.change = 0;
    } else if (row.status == UpdateStatus::Unmodified) {
        row.status = UpdateStatus::Modified;
        row.change = nextChange_++;
    }
}

void DataSet::RestoreBase(Row &row)
{
    // The row keeps its own values Record, now holding the base values.
    if (!row.original)
        return;
    for (FieldBefore &before : *row.original)
        (*row.values)[before.field] = std::move(before.value);
    row.original.reset();
}

// Outside the edit and insert states this does nothing.
void DataSet::Cancel()
{
    if (state_ == State::Edit) {
        // Every field the edit set is restored from the first value kept, so the row is as it was
        // before Edit.
        for (FieldBefore &before : editBackup_)
            (*Current().values)[before.field] = std::move(before.value);
        editBackup_.clear();
        state_ = State::Browse;
        emit RowChanged(cursor_);
    } else if (state_ == State::Insert) {
        // The state is Browse before removal, so listeners of the removal signals see no pending
        // insert. The view entry goes before the row is freed, so view_ never holds a freed
        // pointer.
        state_ = State::Browse;
        Row *pending = view_[size_t(cursor_)];
        RemoveFromView(cursor_);
        EraseRow(pending);
    }
}

void DataSet::Delete()
{
    RequireActive();
    // Deleting a pending insert is the same as cancelling it.
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    // A pending edit is thrown away, not posted.
    Cancel();
    RequireCurrent();
    Row *row = view_[size_t(cursor_)];
    RemoveFromView(cursor_);
    // A posted inserted row is removed outright and leaves the log.
    if (row->status == UpdateStatus::Inserted) {
        EraseRow(row);
        return;
    }
    // A loaded row enters the log with its base values. Its new change number replaces any earlier
    // one, so the delete counts where it happened.
    RestoreBase(*row);
    row->status = UpdateStatus::Unmodified;
    row->deleted = true;
    row->change = nextChange_++;
}

void DataSet::RemoveFromView(int viewIndex)
{
    emit AboutToRemoveRow(viewIndex);
    view_.erase(view_.begin() + viewIndex);
    emit RowRemoved(viewIndex);
    // The next row moves up into the same index, or the last row becomes current. Removing index 2
    // of 3 gives min(2, 1) = 1; an emptied view gives -1.
    MoveTo(std::min(viewIndex, RecordCount() - 1));
}

void DataSet::EraseRow(const Row *row)
{
    rows_.erase(std::find_if(rows_.begin(), rows_.end(), [&](const auto &r) { return r.get() == row; }));
}

// ---- change log

int DataSet::ChangeCount() const
{
    // A pending edit or unposted insert is not counted.
    return int(std::count_if(rows_.begin(), rows_.end(), [](const auto &row) { return row->change != 0; }));
}

// The list is sorted by field, so the scan stops at the first entry at or past `field`. A field
// not kept, or a row with no list, had its current value before.
const QVariant &DataSet::ChangedRow::Before(size_t field) const
{
    if (before)
        for (const FieldBefore &b : *before)
            if (b.field >= field)   // in field order
                return b.field == field ? b.value : values[field];
    return values[field];
}

void DataSet::ForEachChange(const std::function<void(const ChangedRow &)> &visit) const
{
    if (IsEditing())
        throw DataSetError(QStringLiteral("Dataset in edit or insert mode: post first"));
    // Sorting by change number gives the order in which rows entered the log, or were deleted.
    std::vector<const Row *> changed;
    for (const auto &row : rows_)
        if (row->change != 0)
            changed.push_back(row.get());
    std::sort(changed.begin(), changed.end(), [](const Row *a, const Row *b) { return a->change < b->change; });
    for (const Row *row : changed) {
        if (row->deleted) {
            // Built in a local because an unedited deleted row has its values only in the columns.
            // The Record references passed to `visit` live only during the call.
            const Record values = RowValues(*row);
            visit({DeltaRowKind::Deleted, values, nullptr});
        } else if (row->status == UpdateStatus::Inserted) {
            visit({DeltaRowKind::Inserted, *row->values, nullptr});
        } else {
            visit({DeltaRowKind::Modified, *row->values, row->original.get()});
        }
    }
}

Delta DataSet::GetDelta() const
{
    Delta delta;
    delta.fields = fields_;
    const std::vector<bool> all(fields_.size(), true);
    ForEachChange([&](const ChangedRow &row) {
        // An inserted or deleted row is one delta row with every field assigned.
        if (row.kind != DeltaRowKind::Modified) {
            delta.rows.push_back({row.kind, row.values, all});
            return;
        }
        // A modified row becomes two delta rows: first the full base record, then only the fields
        // that differ. With 3 fields and field 1 changed from 5 to 7, that gives [a, 5, c] and
        // then [null, 7, null] assigned [false, true, false].
        Record old = row.values;
        for (const FieldBefore &before : *row.before)
            old[before.field] = before.value;
        DeltaRow modified{DeltaRowKind::Modified, Record(fields_.size()), std::vector<bool>(fields_.size())};
        for (const FieldBefore &before : *row.before) {
            modified.assigned[before.field] = !SameValue(row.values[before.field], before.value);
            if (modified.assigned[before.field])
                modified.values[before.field] = row.values[before.field];
        }
        delta.rows.push_back({DeltaRowKind::OldValues, std::move(old), all});
        delta.rows.push_back(std::move(modified));
    });
    return delta;
}

void DataSet::MergeChangeLog()
{
    CheckBrowseMode();
    // Deleted rows are not in view_, so erasing them leaves the view valid. Edited rows keep their
    // own values Records and go on reading from them.
    std::erase_if(rows_, [](const auto &row) { return row->deleted; });
    for (const auto &row : rows_) {
        row->original.reset();
        row->status = UpdateStatus::Unmodified;
        row->change = 0;
    }
}

void DataSet::CancelUpdates()
{
    Cancel();
    // Inserted rows go first, and the rest return to their base values and show again, deleted
    // ones included.
    std::erase_if(rows_, [](const auto &row) { return row->status == UpdateStatus::Inserted; });
    for (const auto &row : rows_) {
        RestoreBase(*row);
        row->status = UpdateStatus::Unmodified;
        row->deleted = false;
        row->change = 0;
    }
    if (Active())
        Rebuild();
}

// ---- filter and locate

bool DataSet::SetFilter(const QString &text, QString &error)
{
    RecordFilter parsed;
    if (!RecordFilter::Parse(text, parsed, error))
        return false;
    // Binding is tried on a copy, so a text that does not fit the fields leaves the current filter
    // bound.
    if (Active() && !RecordFilter(parsed).Bind(fields_, error))
        return false;
    // A pending edit is posted only after the text is accepted.
    CheckBrowseMode();
    filterText_ = text;
    parsedFilter_ = std::move(parsed);
    BindFilter();
    // A new text changes the view only while filtering is on.
    if (filtered_ && Active())
        Rebuild();
    return true;
}

void DataSet::SetFiltered(bool filtered)
{
    if (filtered == filtered_)
        return;
    CheckBrowseMode();
    filtered_ = filtered;
    if (Active())
        Rebuild();
}

void DataSet::BindFilter()
{
    boundFilter_ = parsedFilter_;
    filterError_.clear();
    // A failed bind is kept in filterError_ rather than thrown; with filterBound_ false,
    // RebuildView shows no row while filtered.
    filterBound_ = boundFilter_.Bind(fields_, filterError_);
}

void DataSet::RebuildView()
{
    view_.clear();
    view_.reserve(rows_.size());
    for (const auto &row : rows_) {
        if (row->deleted)
            continue;
        if (filtered_ && !(filterBound_ && boundFilter_.Matches([&](int field) { return CellValue(*row, field); })))
            continue;
        view_.push_back(row.get());
    }
}

void DataSet::Rebuild()
{
    emit AboutToReset();
    RebuildView();
    emit WasReset();
    // A rebuild always returns the cursor to the first visible row.
    MoveTo(view_.empty() ? -1 : 0);
    bof_ = true;
}

bool DataSet::RowMatches(const Row &row, const std::vector<int> &fields, const QVariantList &values,
                         Qt::CaseSensitivity textCase) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const QVariant have = CellValue(row, fields[i]);
        const QVariant &want = values[qsizetype(i)];
        // Null matches only null, and a null never reaches CompareValues.
        if (!have.isValid() || !want.isValid()) {
            if (have.isValid() != want.isValid())
                return false;
            continue;
        }
        if (CompareValues(fields_[size_t(fields[i])].type, have, want, textCase) != 0)
            return false;
    }
    return true;
}

bool DataSet::Locate(const QString &fieldNames, const QVariantList &values, Qt::CaseSensitivity textCase)
{
    CheckBrowseMode();
    RequireActive();
    // Empty names are skipped and each name is trimmed; an unknown name throws through
    // FieldByName.
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DataSetError(QStringLiteral("Locate: %1 fields for %2 values").arg(names.size()).arg(values.size()));
    std::vector<int> fields;
    QVariantList typed;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int field = FieldByName(names[i].trimmed()).Index();
        QVariant value;
        if (!ToFieldValue(fields_[size_t(field)].type, values[i], value))
            return false;   // no row can hold a value its field cannot take
        fields.push_back(field);
        typed.push_back(value);
    }
    // The first match in view order wins; with no match the cursor stays where it was.
    for (size_t i = 0; i < view_.size(); ++i) {
        if (RowMatches(*view_[i], fields, typed, textCase)) {
            MoveTo(int(i));
            return true;
        }
    }
    return false;
}
