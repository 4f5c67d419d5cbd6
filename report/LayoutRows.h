#pragma once
#include <QString>

#include <vector>

class DataSet;

// The records of a data set that a layout walks: all that its own filter
// lets through, or those of one group. A group is chosen by comparing the
// key field's text in code, so the data set's filter is never touched.
// Eof, RecNo and RecordCount behave as a data set's do over these records;
// the data set's cursor follows the current one.
class LayoutRows {
public:
    void Attach(DataSet *dataSet);
    bool Exists() const;
    DataSet *Data() const { return dataSet_; }

    // Every record from the data set's current one (fromCurrent) or first.
    void SelectAll(bool fromCurrent);
    // These records (1-based numbers), from the first.
    void Select(std::vector<int> recNos);
    const std::vector<int> &RecNos() const { return recNos_; }

    void First();
    void Next();
    void MoveBy(int delta);
    bool Eof() const { return eof_; }
    bool HasCurrent() const { return !recNos_.empty(); }
    int RecNo() const { return recNos_.empty() ? 0 : pos_ + 1; }
    int RecordCount() const { return static_cast<int>(recNos_.size()); }

private:
    void Sync();

    DataSet *dataSet_ = nullptr;
    std::vector<int> recNos_;
    int pos_ = 0;
    bool eof_ = true;
};

// The text of a field of the current record as a data set shows it.
QString KeyText(DataSet &dataSet, int field);
// The same for the record recNo (1-based), without moving the cursor.
QString KeyTextAt(const DataSet &dataSet, int recNo, int field);
