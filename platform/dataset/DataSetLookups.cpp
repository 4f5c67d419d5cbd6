// The read-only lookup fields of a data set.
#include "platform/dataset/DataSet.h"
#include "platform/dataset/LookupIndex.h"

void DataSet::AddLookupField(const LookupFieldDef &field)
{
    // Definitions and indexes are appended and cleared together, so one lookup number selects both
    // a definition and its index.
    lookupFields_.push_back(field);
    lookupIndexes_.push_back(std::make_unique<LookupIndex>(field.lookupRows, field.lookupKeyField, field.resultField));
}

void DataSet::ClearLookupFields()
{
    lookupFields_.clear();
    lookupIndexes_.clear();
}

// The first case-insensitive match wins; -1 when none matches.
int DataSet::FindLookupField(const QString &name) const
{
    for (size_t i = 0; i < lookupFields_.size(); ++i)
        if (lookupFields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant DataSet::LookupValue(int row, int lookupField) const
{
    if (lookupField < 0 || size_t(lookupField) >= lookupFields_.size())
        throw DataSetError(QStringLiteral("Lookup field index out of range"));
    // An index out of range raises DataSetError, but a key field missing from this data set gives
    // null.
    const int key = FindField(lookupFields_[size_t(lookupField)].keyField);
    return key < 0 ? QVariant() : lookupIndexes_[size_t(lookupField)]->Value(ValueAt(row, key));
}
