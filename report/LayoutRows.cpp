/*
 * Keeps its own list of record numbers over a data set and a position in it. Each move writes the
 * chosen number back with SetRecNo, so the data set's fields read the current record.
 */
#include "report/LayoutRows.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/FieldValue.h"

void LayoutRows::Attach(DataSet *dataSet)
{
    dataSet_ = dataSet;
    recNos_.clear();
    pos_ = 0;
    eof_ = true;
}

bool LayoutRows::Exists() const
{
    return dataSet_ && dataSet_->Active();
}

void LayoutRows::SelectAll(bool fromCurrent)
{
    recNos_.clear();
    if (!Exists())
        return;
    // Starting from the current record needs the data set off Eof, and RecNo is raised to at least
    // 1. No Sync follows, so the cursor stays where it is.
    const int from = fromCurrent && !dataSet_->Eof() ? std::max(1, dataSet_->RecNo()) : 1;
    for (int recNo = from; recNo <= dataSet_->RecordCount(); ++recNo)
        recNos_.push_back(recNo);
    pos_ = 0;
    eof_ = recNos_.empty();
}

void LayoutRows::Select(std::vector<int> recNos)
{
    recNos_ = std::move(recNos);
    First();
}

void LayoutRows::First()
{
    pos_ = 0;
    eof_ = recNos_.empty();
    Sync();
}

void LayoutRows::Next()
{
    if (pos_ + 1 < RecordCount()) {
        ++pos_;
        Sync();
    } else {
        // Past the last record only eof_ is set; pos_ and the cursor stay on the last one.
        eof_ = true;
    }
}

void LayoutRows::MoveBy(int delta)
{
    if (recNos_.empty())
        return;
    pos_ = std::clamp(pos_ + delta, 0, RecordCount() - 1);
    // The position is clamped at either end, yet Eof is cleared either way.
    eof_ = false;
    Sync();
}

void LayoutRows::Sync()
{
    if (!recNos_.empty() && Exists())
        dataSet_->SetRecNo(recNos_[static_cast<size_t>(pos_)]);
}

QString KeyText(DataSet &dataSet, int field)
{
    const FieldDef &def = dataSet.Fields()[static_cast<size_t>(field)];
    return ValueText(def.type, dataSet.Value(field));
}

QString KeyTextAt(const DataSet &dataSet, int recNo, int field)
{
    const FieldDef &def = dataSet.Fields()[static_cast<size_t>(field)];
    return ValueText(def.type, dataSet.ValueAt(recNo - 1, field));
}
