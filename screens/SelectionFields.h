#pragma once
#include <QStringList>

class DataSet;
class DBPkg;
class DictRows;

// Before a selection list's query runs: closes the data and defines its
// fields from its column dictionary (typed by TYPE: text of the row's size,
// integer for "INT" and "BOOL", floating point, date-time, blob; rows of
// other types are left out), with read-only lookup fields for references
// and, when asked, an integer "SEL". Gives the names of the fields to show.
QStringList BuildSelectionFields(DBPkg *data, bool addSelection);
// The lookup fields of one reference (the referring dictionary's row) on
// the lookup data's rows; gives the names of those to show.
QStringList AddLookupFields(DBPkg *lookupData, DataSet &target, const DictRows &referring, int row);
