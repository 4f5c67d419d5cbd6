/*
 * Defines the five item rule tables and the six bill pairs as statics built on first use, and
 * builds the SQL text for a template, its rule tables and its bill row. It also works on loaded
 * DataSets: adding picked items without repeats, setting AMT on chosen rows, and checking that
 * ratio tables hold fractions before a save. ReadBillRules turns a bill row into BillRules, and
 * MakeBillData writes them back as one delete-and-insert batch.
 */
#include "commission/Commission.h"

#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"

#include <QSet>

namespace {

const QString kAmt = QStringLiteral("AMT");
const QString kTemplateColumn = QStringLiteral("T_L_TICHENG_ID");

// Derives the table name and item column from the number and module; for example, 4 and
// T_L_GOODS_JC give T_L_TICHENG_4 and T_L_GOODS_JC_ID. Captions are read as UTF-8, while module
// and picker names are read as Latin-1.
CommissionTable Table(int number, const char *caption, const char *itemModule, const char *itemCaption,
                      const char *picker, bool ratio, bool shown)
{
    CommissionTable table;
    table.number = number;
    table.table = QStringLiteral("T_L_TICHENG_%1").arg(number);
    table.caption = QString::fromUtf8(caption);
    table.itemModule = QLatin1String(itemModule);
    table.itemColumn = table.itemModule + QStringLiteral("_ID");
    table.itemCaption = QString::fromUtf8(itemCaption);
    table.picker = QLatin1String(picker);
    table.ratio = ratio;
    table.shown = shown;
    return table;
}

Currency AsCurrency(const QVariant &value)
{
    // A stored Currency is taken exactly; any other variant goes through a double.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    return Currency::FromDouble(value.toDouble());
}

bool RatioInRange(Currency value)
{
    // Zero is allowed and one whole is not: 0.9999 passes, 1 fails.
    return value >= Currency() && value < Currency::FromUnits(Currency::UnitsPerWhole);
}

// Every AMT of the rows from 0 to below 1, an empty one counting as 0.
bool HoldsRatiosOnly(DataSet &rows)
{
    // A data set that is not open holds no rows to refuse, so it passes.
    if (!rows.Active())
        return true;
    const int amt = rows.FindField(kAmt);
    for (int row = 0; row < rows.RecordCount(); ++row) {
        const QVariant value = rows.ValueAt(row, amt);
        if (value.isValid() && !RatioInRange(AsCurrency(value)))
            return false;
    }
    return true;
}

QString Flag(bool on)
{
    // Each flag carries its trailing comma, ready to append to a values list.
    return on ? QStringLiteral("1,") : QStringLiteral("0,");
}

}   // namespace

const std::array<CommissionTable, 5> &CommissionTables()
{
    static const std::array<CommissionTable, 5> tables{
        Table(1, "按单件商品固定金额", "T_L_GOODS", "商品", "TfrmF_SelGoods", false, false),
        Table(2, "按商品金额比例", "T_L_GOODS", "商品", "TfrmF_SelGoods", true, true),
        Table(3, "按商品利润比例", "T_L_GOODS", "商品", "TfrmF_SelGoods", true, false),
        Table(4, "按计次商品固定金额", "T_L_GOODS_JC", "计次商品", "TfrmF_SelJCGoods", false, true),
        Table(5, "按计时项目固定金额", "T_L_GOODS_JS", "计时项目", "TfrmF_SelJSGoods", false, false)};
    return tables;
}

QString RuleTableSql(const CommissionTable &table, const QString &templateId)
{
    return QStringLiteral("select * from ") + table.table + QStringLiteral(" where T_L_TICHENG_ID=")
           + QuotedStr(templateId);
}

QString TemplateSql(const QString &templateId)
{
    return QStringLiteral("select * from T_L_TICHENG where ID=") + QuotedStr(templateId);
}

QString AmtInputCaption(const CommissionTable &table)
{
    return table.ratio ? QStringLiteral("请输入提成金额比例") : QStringLiteral("请输入提成金额");
}

QString JoinGoodsString(const QStringList &ids)
{
    return ids.join(QLatin1Char(','));
}

// Repeats are compared case-sensitively after trimming; for example, " a, b,,a " gives a and b,
// while "A,a" keeps both.
QStringList SplitGoodsString(const QString &text)
{
    QStringList ids;
    QSet<QString> seen;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString id = part.trimmed();
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

// Both existing items and picked IDs are compared upper-cased after trimming, but a new row stores
// the trimmed ID in its own case. newId is called once per row actually added.
int AddPickedItems(DataSet &rows, const CommissionTable &table, const QString &templateId, const QStringList &ids,
                   const std::function<QString()> &newId)
{
    const int item = rows.FindField(table.itemColumn);
    QSet<QString> present;
    present.reserve(rows.RecordCount() + ids.size());
    for (int row = 0; row < rows.RecordCount(); ++row)
        present.insert(rows.ValueAt(row, item).toString().toUpper());
    int added = 0;
    for (const QString &id : ids) {
        const QString key = id.trimmed().toUpper();
        if (key.isEmpty() || present.contains(key))
            continue;
        // Recording the key before appending also skips a repeat within the picked list itself.
        present.insert(key);
        rows.Append();
        rows.FieldByName(QStringLiteral("ID")).SetValue(newId());
        rows.FieldAt(item).SetValue(id.trimmed());
        rows.FieldByName(kTemplateColumn).SetValue(templateId);
        rows.Post();
        ++added;
    }
    return added;
}

NumberRule CommissionRateRule(bool fraction)
{
    constexpr int kDecimals = 4;
    return fraction ? NumberRule{kDecimals, 0, Currency::UnitsPerWhole, WholeUnit::Number, {}}
                    : NumberRule::Money(false, kDecimals);
}

QString BatchAmtRefusal(const CommissionTable &table, Currency value)
{
    // Only ratio tables refuse; a non-ratio amount is accepted here whatever its value.
    if (table.ratio && value >= Currency::FromUnits(Currency::UnitsPerWhole))
        return QStringLiteral("提成比例应小于1！");
    return {};
}

void SetAmtOfRows(DataSet &rows, const QList<int> &rowNumbers, Currency value, const std::function<void(int)> &visit)
{
    for (int row : rowNumbers) {
        // Row numbers outside the data set are skipped without a call to visit.
        if (row < 0 || row >= rows.RecordCount())
            continue;
        visit(row);
        // SetRecNo counts from 1, so data-set row 0 is record 1.
        rows.SetRecNo(row + 1);
        rows.Edit();
        rows.FieldByName(kAmt).SetValue(value);
        rows.Post();
    }
}

RatioCheck CheckRatioTables(DataSet &table2, DataSet &table3)
{
    // Table 2 is checked first, so when both tables are bad only table 2 is reported.
    if (!HoldsRatiosOnly(table2))
        return {QStringLiteral("按金额比例提成-比例数据异常，请检查！"), 2};
    if (!HoldsRatiosOnly(table3))
        return {QStringLiteral("按利润比例提成-比例数据异常，请检查！"), 3};
    return {};
}

const std::array<BillPairDef, 6> &BillPairs()
{
    // The order matches BillPairIndex, which ReadBillRules and MakeBillData use to index both this
    // array and BillRules::pairs.
    static const std::array<BillPairDef, 6> pairs{
        BillPairDef{"BILLTICHENG", "BILLRATE", "每进行一次商品消费，进行固定比例提成", true},
        BillPairDef{"FASTBILLTICHENG", "FASTBILLRATE", "每进行一次快速消费，进行固定比例提成", true},
        BillPairDef{"JCBILLTICHENG", "JCBILLRATE", "每进行一次计次消费，进行固定金额提成", false},
        BillPairDef{"JSBILLTICHENG", "JSBILLRATE", "每进行一次计时消费，进行固定金额提成", false},
        BillPairDef{"CHARGEBILLTICHENG", "CHARGEBILLRATE", "每进行一次会员充值，进行固定比例提成", true},
        BillPairDef{"CHARGEJCBILLTICHENG", "CHARGEJCBILLRATE", "每进行一次计次充值，进行固定比例提成", true}};
    return pairs;
}

QString BillRulesSql(const QString &templateId)
{
    return QStringLiteral("select * from T_L_TICHENG_BILL where T_L_TICHENG_ID=") + QuotedStr(templateId);
}

BillRules ReadBillRules(DataSet &row, bool hasCharge, bool hasChargeJC)
{
    BillRules rules;
    rules.hasCharge = hasCharge;
    rules.hasChargeJC = hasChargeJC;
    // An unopened or empty row leaves every pair off with its default rate.
    if (!row.Active() || row.IsEmpty())
        return rules;
    for (size_t pair = 0; pair < rules.pairs.size(); ++pair) {
        const BillPairDef &pairDef = BillPairs()[pair];
        // A charge pair the table lacks, or any pair whose columns are missing from the row, keeps
        // its default.
        if ((pair == ChargeBillPair && !hasCharge) || (pair == ChargeJCBillPair && !hasChargeJC)
            || row.FindField(pairDef.flagColumn) < 0 || row.FindField(pairDef.rateColumn) < 0)
            continue;
        // Only a flag of exactly 1 switches a pair on.
        rules.pairs[pair].on = row.FieldByName(pairDef.flagColumn).AsInteger() == 1;
        rules.pairs[pair].rate = row.FieldByName(pairDef.rateColumn).AsCurrency();
    }
    return rules;
}

// Columns and values are built in step: the ID from newid() and the quoted template, then each
// present optional pair as flag and rate, then the four flags, and last the four rates. For
// example, with only hasCharge and all flags off, the values read newid(), the template, 0, the
// charge rate, then 0,0,0,0 and the four rates.
QString MakeBillData(const QString &templateId, const BillRules &rules)
{
    QString columns = QStringLiteral("ID,T_L_TICHENG_ID, ");
    QString values = QStringLiteral("newid(),") + QuotedStr(templateId) + QLatin1Char(',');
    const auto optional = [&](BillPairIndex pair) {
        const BillPairDef &pairDef = BillPairs()[pair];
        columns += QLatin1Char(' ') + pairDef.flagColumn + QStringLiteral(", ") + pairDef.rateColumn + QLatin1Char(',');
        values += Flag(rules.pairs[pair].on) + rules.pairs[pair].rate.ToText() + QLatin1Char(',');
    };
    if (rules.hasCharge)
        optional(ChargeBillPair);
    if (rules.hasChargeJC)
        optional(ChargeJCBillPair);
    columns += QStringLiteral(" BILLTICHENG,FASTBILLTICHENG,JCBILLTICHENG,JSBILLTICHENG,BILLRATE,FASTBILLRATE,"
                              "JCBILLRATE,JSBILLRATE");
    QStringList rates;
    for (BillPairIndex pair : {BillPair, FastBillPair, JCBillPair, JSBillPair}) {
        values += Flag(rules.pairs[pair].on);
        rates << rules.pairs[pair].rate.ToText();
    }
    // The delete and insert go out as one text, so a single call replaces the template's bill row.
    return QStringLiteral("delete from T_L_TICHENG_BILL where T_L_TICHENG_ID=") + QuotedStr(templateId)
           + QStringLiteral(" insert into T_L_TICHENG_BILL(") + columns + QStringLiteral(") values (") + values
           + rates.join(QLatin1Char(',')) + QLatin1Char(')');
}
