/*
 * Keeps, for one set of lookup rows, a map from each upper-cased key text to its row number, and
 * rebuilds it lazily. A reset, insert, remove or change of those rows marks the map stale and
 * emits Changed. The next Value call then rebuilds the map before searching.
 */
#include "platform/dataset/LookupIndex.h"

#include "platform/dataset/DataSet.h"

LookupIndex::LookupIndex(DataSet *rows, QString keyField, QString listField, QObject *parent)
    : QObject(parent), rows_(rows), keyField_(std::move(keyField)), listField_(std::move(listField))
{
    // Without rows nothing is connected, and every lookup finds nothing.
    if (!rows)
        return;
    const auto stale = [this] {
        stale_ = true;
        emit Changed();
    };
    connect(rows, &DataSet::WasReset, this, stale);
    connect(rows, &DataSet::RowInserted, this, stale);
    connect(rows, &DataSet::RowRemoved, this, stale);
    connect(rows, &DataSet::RowChanged, this, stale);
}

void LookupIndex::Rebuild() const
{
    stale_ = false;
    rowOfKey_.clear();
    listColumn_ = -1;
    // Rows that are destroyed or inactive leave an empty map, so every key gives null.
    if (!rows_ || !rows_->Active())
        return;
    const int keyColumn = rows_->FindField(keyField_);
    listColumn_ = rows_->FindField(listField_);
    if (keyColumn < 0)
        return;
    // Filled from the last row up, so for a repeated key the earliest row's entry is the one that
    // stays.
    for (int row = rows_->RecordCount() - 1; row >= 0; --row)
        rowOfKey_.insert(rows_->ValueAt(row, keyColumn).toString().toUpper(), row);
}

QVariant LookupIndex::Value(const QVariant &key) const
{
    if (!key.isValid())
        return {};
    if (stale_)
        Rebuild();
    const auto found = rowOfKey_.constFind(key.toString().toUpper());
    // An unknown list field gives null for every key.
    if (found == rowOfKey_.constEnd() || listColumn_ < 0)
        return {};
    return rows_->ValueAt(*found, listColumn_);
}
