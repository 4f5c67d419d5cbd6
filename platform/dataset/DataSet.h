#pragma once
#include "platform/dataset/Column.h"
#include "platform/dataset/Currency.h"
#include "platform/dataset/Delta.h"
#include "platform/dataset/FieldDef.h"
#include "platform/dataset/RecordFilter.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

class DataSet;
class LookupIndex;

// A read-only field looked up in other rows: the value of resultField in
// the row of lookupRows whose lookupKeyField equals this row's keyField
// (letter case ignored).
struct LookupFieldDef {
    QString name;
    QString keyField;
    DataSet *lookupRows = nullptr;
    QString lookupKeyField;
    QString resultField;
    QString displayLabel;
};

// A handle on one field of a data set; reads and writes the current record.
class Field {
public:
    Field(DataSet &dataSet, int index) : dataSet_(&dataSet), index_(index) { }

    int Index() const { return index_; }
    const FieldDef &Def() const;
    const QString &FieldName() const { return Def().name; }
    FieldType DataType() const { return Def().type; }

    QVariant Value() const;
    bool IsNull() const { return !Value().isValid(); }
    // Null reads as "", 0, false, an invalid date or empty bytes. A text
    // that is not a number raises DataSetError.
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;

    // Only in the edit or insert state; the value is converted to the field's type.
    void SetValue(const QVariant &value);
    void SetValue(Currency value) { SetValue(QVariant::fromValue(value)); }
    void Clear() { SetValue(QVariant()); }

private:
    template <typename T> T Converted(FieldType type) const;

    DataSet *dataSet_;
    int index_;
};

// All rows of a result in memory with typed fields, a cursor, edit and
// insert states and a change log. Data-set errors of use (unknown field,
// wrong state, bad value, empty required field) raise DataSetError; loads
// and filters report failure by result and leave the data set as it was.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class UpdateStatus { Unmodified, Modified, Inserted };

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // Replaces fields and rows, empties the change log and opens the data
    // set on its first row. Values are converted to the field types; on a
    // bad definition or value nothing changes and `error` tells why.
    bool Load(FieldDefs fields, std::vector<Record> rows, QString &error);
    // As Load, from columns of the fields' types, all of one size.
    bool LoadColumns(FieldDefs fields, Columns columns, QString &error);
    // Fields defined before a load: every later Load fills them by name
    // from the result (a field the result lacks is null, a column without a
    // field is dropped), converted to the defined types. An empty list lets
    // a load take the result's own fields again.
    void DefineFields(FieldDefs fields) { definedFields_ = std::move(fields); }
    const FieldDefs &DefinedFields() const { return definedFields_; }
    // The dictionary module (table) whose columns the fields are, when known;
    // kept across loads. A number field's rule is looked up by it.
    void SetModule(const QString &module) { module_ = module; }
    const QString &Module() const { return module_; }
    void Close();
    bool Active() const { return state_ != State::Inactive; }
    State GetState() const { return state_; }
    bool IsEditing() const { return state_ == State::Edit || state_ == State::Insert; }

    const FieldDefs &Fields() const { return fields_; }
    int FieldCount() const { return int(fields_.size()); }
    int FindField(const QString &name) const { return FindFieldIndex(fields_, name); }
    Field FieldByName(const QString &name);
    Field FieldAt(int index);

    // Cursor over the visible (not deleted, passing the filter) rows.
    // Moving posts a pending edit first.
    int RecordCount() const { return int(view_.size()); }
    bool IsEmpty() const { return view_.empty(); }
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecNo() const { return cursor_ + 1; }   // 1-based; 0 when empty
    void SetRecNo(int recNo);

    void Edit();   // on an empty data set this inserts, as the original does
    void Insert();   // a new row before the current one
    void Append();   // a new row at the end
    void Post();
    void Cancel();
    void Delete();
    // Posts when editing.
    void CheckBrowseMode();

    QVariant Value(int field) const;
    void SetValue(int field, const QVariant &value);
    UpdateStatus CurrentUpdateStatus() const;
    // Value of a visible row, for views.
    QVariant ValueAt(int row, int field) const;

    // Rows changed since the load or the last merge.
    int ChangeCount() const;
    // The change log in the order the changes were made. Post first: a
    // pending edit is not part of it.
    Delta GetDelta() const;
    // A field an edit set, with the value it had before: the fields a
    // modified row set since its base (the load or the last merge), in
    // field order, are all that can differ from that base.
    struct FieldBefore {
        size_t field;
        QVariant value;
    };
    using FieldsBefore = std::vector<FieldBefore>;
    // One row of the change log as it stands, without copies: Modified (with
    // the fields it set and their values before), Inserted or Deleted.
    struct ChangedRow {
        DeltaRowKind kind;
        const Record &values;
        const FieldsBefore *before;   // of a modified row only
        // A field's value before the modification.
        const QVariant &Before(size_t field) const;
    };
    // The change log's rows in the order of GetDelta; post first.
    void ForEachChange(const std::function<void(const ChangedRow &)> &visit) const;
    // After a successful save: the changes become the unchanged base.
    void MergeChangeLog();
    // Undoes every change since the load or the last merge.
    void CancelUpdates();

    // Syntax is checked here; names and literals when the filter applies.
    // A bad text is refused and the previous filter stays.
    bool SetFilter(const QString &text, QString &error);
    const QString &Filter() const { return filterText_; }
    // A filter that does not fit the fields (after a load of other columns)
    // shows no row, and FilterError() tells why.
    void SetFiltered(bool filtered);
    bool Filtered() const { return filtered_; }
    const QString &FilterError() const { return filterError_; }

    // Moves to the first visible row whose fields (names separated by ";")
    // hold the values; texts ignoring case when asked. False leaves the cursor.
    bool Locate(const QString &fieldNames, const QVariantList &values,
                Qt::CaseSensitivity textCase = Qt::CaseSensitive);

    // Read-only lookup fields beside the data fields: not among Fields(),
    // packets or the change log; looked up when read, so a change of the
    // lookup rows shows at once.
    void AddLookupField(const LookupFieldDef &field);
    void ClearLookupFields();
    const std::vector<LookupFieldDef> &LookupFields() const { return lookupFields_; }
    int FindLookupField(const QString &name) const;
    QVariant LookupValue(int row, int lookupField) const;

    // Every row that is not deleted, in order, whatever the filter.
    void ForEachRecord(const std::function<void(const Record &)> &visit) const;
    // The same rows without making values: a row as loaded comes as its
    // place in LoadedColumns() with null values, a changed or new one as
    // -1 with its values.
    void ForEachRow(const std::function<void(qint64 loadedRow, const Record *values)> &visit) const;
    const Columns &LoadedColumns() const { return columns_; }

signals:
    void AboutToReset();
    void WasReset();
    void AboutToInsertRow(int row);
    void RowInserted(int row);
    void AboutToRemoveRow(int row);
    void RowRemoved(int row);
    void RowChanged(int row);
    void CurrentChanged(int row);   // -1 when there is no current row
    // After Append or Insert made the new row current, in the insert state.
    void RowAppended();
    // After a field of the current row was given a value.
    void FieldChanged(int field);

private:
    struct Row;

    void RequireActive() const;
    void RequireCurrent() const;
    void RequireEditing() const;
    int CheckedField(int field) const;
    Row &Current() const;
    QVariant CellValue(const Row &row, int field) const;
    Record RowValues(const Row &row) const;
    void Open(FieldDefs fields, Columns columns, size_t count);
    void AddRow(bool atEnd);
    void RemoveFromView(int viewIndex);
    void MoveTo(int viewIndex);
    void EraseRow(const Row *row);
    void PostEdit(Row &row);
    void RestoreBase(Row &row);
    void CheckRequired(const Row &row) const;
    bool RowMatches(const Row &row, const std::vector<int> &fields, const QVariantList &values,
                    Qt::CaseSensitivity textCase) const;
    void Rebuild();   // view_ from rows_, filter and cursor reset, with reset signals
    void RebuildView();
    void BindFilter();

    FieldDefs fields_;
    Columns columns_;   // the values as loaded; a row changed since lives in its Row
    FieldDefs definedFields_;
    QString module_;
    std::vector<LookupFieldDef> lookupFields_;
    std::vector<std::unique_ptr<LookupIndex>> lookupIndexes_;
    std::vector<std::unique_ptr<Row>> rows_;
    std::vector<Row *> view_;
    int cursor_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    State state_ = State::Inactive;
    FieldsBefore editBackup_;   // the fields the pending edit set, with their values before it
    quint64 nextChange_ = 1;

    QString filterText_;
    RecordFilter parsedFilter_;
    RecordFilter boundFilter_;
    bool filtered_ = false;
    bool filterBound_ = true;
    QString filterError_;
};
