#pragma once
#include "platform/dataset/Currency.h"
#include "platform/ui/NumericEdit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class DataSet;

// The rules of a commission template: the five item rule tables, the
// items a picker hands over, the batch edit of AMT, the check before a
// save and the bill-rule batch.

// One item rule table of a template.
struct CommissionTable {
    int number = 0;   // 1 to 5, the page after the bill page
    QString table;   // T_L_TICHENG_1 .. _5, also its dictionary module
    QString caption;   // the tab's caption
    QString itemColumn;
    QString itemModule;   // the table the item is read from
    QString itemCaption;
    QString picker;   // the form class that picks the items
    bool ratio = false;   // AMT is a fraction, 0 <= AMT < 1
    bool shown = false;   // its tab is shown
};
const std::array<CommissionTable, 5> &CommissionTables();

QString RuleTableSql(const CommissionTable &table, const QString &templateId);
QString TemplateSql(const QString &templateId);
// "请输入提成金额" or, for a ratio table, "请输入提成金额比例".
QString AmtInputCaption(const CommissionTable &table);

// Param GoodsString: IDs joined by "," without quotes or trailing comma;
// split back with blanks skipped and a repeated ID kept once.
QString JoinGoodsString(const QStringList &ids);
QStringList SplitGoodsString(const QString &text);

// Appends a row (new ID, the item, the template) for every picked ID the
// table's rows do not hold yet, in list order, and posts it; the number
// of rows added.
int AddPickedItems(DataSet &rows, const CommissionTable &table, const QString &templateId, const QStringList &ids,
                   const std::function<QString()> &newId);

// What a rate is typed as: a fraction 0 to 1 (a ratio's 1 itself is refused
// on setting it) or an amount of 0 or more, four decimals either way.
NumberRule CommissionRateRule(bool fraction);

// The refusal of a batch AMT for the table: "提成比例应小于1！" for a
// ratio not below 1; empty when it may be set.
QString BatchAmtRefusal(const CommissionTable &table, Currency value);
// AMT := value on the rows (data-set rows, in the order given); before
// each row, visit(row) (the form pumps its messages and focuses the row).
void SetAmtOfRows(DataSet &rows, const QList<int> &rowNumbers, Currency value, const std::function<void(int)> &visit);

// The check before a save: every AMT of tables 2 and 3 from 0 to below 1,
// an empty one counting as 0. On a refusal the reason and the table.
struct RatioCheck {
    QString reason;   // empty: passed
    int table = 0;   // the refused table's number
    bool Passed() const { return reason.isEmpty(); }
};
RatioCheck CheckRatioTables(DataSet &table2, DataSet &table3);

// The bill-level rules: six pairs of a flag and a rate.
enum BillPairIndex { BillPair, FastBillPair, JCBillPair, JSBillPair, ChargeBillPair, ChargeJCBillPair };
struct BillPairDef {
    QString flagColumn;
    QString rateColumn;
    QString caption;
    bool fraction = false;   // a fraction of the bill (bounded by 1), else an amount
};
const std::array<BillPairDef, 6> &BillPairs();
struct BillRule {
    bool on = false;
    Currency rate;
};
struct BillRules {
    std::array<BillRule, 6> pairs;
    bool hasCharge = false;   // T_L_TICHENG_BILL has CHARGEBILLTICHENG
    bool hasChargeJC = false;   // T_L_TICHENG_BILL has CHARGEJCBILLTICHENG
};
QString BillRulesSql(const QString &templateId);
// The rules of a loaded bill row; the optional pairs only when present.
BillRules ReadBillRules(DataSet &row, bool hasCharge, bool hasChargeJC);
// The batch that replaces the template's bill row: the delete, then one
// insert with the present optional pairs, the four flags and the four
// rates, each rate in its shortest exact form.
QString MakeBillData(const QString &templateId, const BillRules &rules);
