#pragma once
#include "platform/dataset/FieldDef.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class DataSet;

// The commission item pickers: the goods picker's candidate query and its
// basket, and the query of the count-goods and timed-item pickers. Texts
// typed into the boxes are matched anywhere, "%" and "_" literally.

struct GoodsCandidateFilter {
    QStringList typeIds;   // the ticked type nodes; none: every type
    QString code;
    QString name;   // the name or its pinyin initials
    QString guige;
    QString shopId;   // AppInfo T_L_SHOP_ID; "-1" sees every goods item
    bool goodsHaveShopSwitch = false;   // the column dictionary of T_L_GOODS has SHOPPRI
};
QString GoodsCandidateSql(const GoodsCandidateFilter &filter);
// Whether the column dictionary of T_L_GOODS has SHOPPRI.
bool GoodsHaveShopSwitch();
// The goods types in the dictionary's ORDERBY of T_L_GOODSTYPE; empty
// when the catalogue or the sort cannot be read.
QString GoodsTypeTreeSql();

// "select * from" the count goods or timed items, by code and name.
QString ItemPickerSql(const QString &table, const QString &code, const QString &name);

// One goods item in the basket.
struct BasketRow {
    QString id;
    QString code;
    QString name;
    QString guige;
    QString unit;
};

// The chosen goods in the order they came; an ID at most once.
class GoodsBasket {
public:
    // False when the ID is in the basket already.
    bool Add(const BasketRow &row);
    // Adds the candidate rows (data-set rows, in the order given); the number added.
    int AddCandidates(DataSet &candidates, const QList<int> &rows);
    void RemoveAt(int index);
    void Clear();
    bool IsEmpty() const { return rows_.isEmpty(); }
    const QList<BasketRow> &Rows() const { return rows_; }
    QStringList Ids() const;

    // The basket as the rows of its grid: CODE, NAME, GUIGE, UNIT, ID.
    static FieldDefs Fields();
    std::vector<Record> Records() const;

private:
    QList<BasketRow> rows_;
    QSet<QString> ids_;
};

// The rows of a move of N: from the current row on, at most N, stopping
// past the last row.
QList<int> CountedRows(int current, int count, int rowCount);
// The count box's whole number; anything else counts as 0.
int MoveCount(const QString &text);
// Every row number of the data set, in result order.
QList<int> AllRows(int rowCount);
