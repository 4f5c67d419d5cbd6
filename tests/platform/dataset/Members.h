#pragma once
#include "platform/dataset/Currency.h"
#include "platform/dataset/DataSet.h"

#include <QDate>
#include <QStringList>

// A small member-like result: ID (required), NAME, SHOP, AMT, BIRTHDAY.
inline FieldDefs MemberFields()
{
    return {
        {"ID", FieldType::String, 36, true, "编号"}, {"NAME", FieldType::String, 20, false, "姓名"},
        {"SHOP", FieldType::String, 10, false, {}},  {"AMT", FieldType::Currency, 0, false, "余额"},
        {"BIRTHDAY", FieldType::Date, 0, false, {}},
    };
}

inline std::vector<Record> MemberRows()
{
    return {
        {"M1", "张三", "S1", "10.5", QDate(1990, 5, 1)},
        {"M2", "O'Brien", "S2", "0", QDate(2001, 1, 31)},
        {"M3", QVariant(), "S1", "-3.25", QVariant()},
        {"M4", "Lee", "S3", "120", QDate(1985, 12, 24)},
    };
}

inline void LoadMembers(DataSet &ds)
{
    QString error;
    if (!ds.Load(MemberFields(), MemberRows(), error))
        throw DataSetError(error);
}

// The IDs of the visible rows, in order; the cursor ends after the last.
inline QStringList VisibleIds(DataSet &ds)
{
    QStringList ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.FieldByName("ID").AsString();
    return ids;
}
