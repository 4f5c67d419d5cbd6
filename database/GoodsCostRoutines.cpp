#include "database/GoodsCostRoutines.h"
#include "database/ConsumptionRoutines.h"
#include "database/StockRoutines.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"


#include <algorithm>

namespace {

const QString kGoodsCostCallType = QStringLiteral("SPXF");

// The detail columns in the only order the batch may name them: the first
// eight always, then the line's salesmen IDs, then their names.
const QStringList kLineColumns{QStringLiteral("ID"),       QStringLiteral("MID"),
                               QStringLiteral("T_L_GOODS_ID"),
                               QStringLiteral("SCRPRICE"), QStringLiteral("DISCRATE"),
                               QStringLiteral("QTY"),      QStringLiteral("PRICE"),
                               QStringLiteral("AMT"),      QStringLiteral("T_L_YEWUYUAN_ID"),
                               QStringLiteral("T_L_YEWUYUAN_NAME")};
constexpr int kRequiredColumns = 8;
// Bounds that keep every sum of a batch exact in a Currency.
constexpr int kMaxIntegerDigits = 9;
constexpr int kMaxDecimals = 4;
constexpr int kMaxLines = 10000;

bool IsNameChar(QChar c)
{
    return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetterOrNumber());
}

// Tokens of the detail batch: blanks between them, nothing else.
class BatchReader {
public:
    explicit BatchReader(const QString &text) : text_(text) {}

    bool AtEnd()
    {
        SkipBlanks();
        return at_ >= text_.size();
    }

    bool Symbol(char symbol)
    {
        SkipBlanks();
        if (at_ >= text_.size() || text_.at(at_) != QLatin1Char(symbol))
            return false;
        ++at_;
        return true;
    }

    bool Name(QString &name)
    {
        SkipBlanks();
        const qsizetype start = at_;
        while (at_ < text_.size() && IsNameChar(text_.at(at_)))
            ++at_;
        name = text_.mid(start, at_ - start);
        return !name.isEmpty();
    }

    bool Word(const char *word)
    {
        QString name;
        return Name(name) && name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    bool Text(QString &value)
    {
        if (!Symbol('\''))
            return false;
        value.clear();
        while (at_ < text_.size()) {
            const QChar c = text_.at(at_++);
            if (c != QLatin1Char('\'')) {
                value += c;
                continue;
            }
            if (at_ >= text_.size() || text_.at(at_) != QLatin1Char('\''))
                return true;
            value += c;
            ++at_;
        }
        return false;
    }

    // -digits[.digits], within the exact range of a Currency.
    bool Number(Currency &value)
    {
        SkipBlanks();
        const qsizetype start = at_;
        if (at_ < text_.size() && text_.at(at_) == QLatin1Char('-'))
            ++at_;
        const qsizetype whole = Digits();
        qsizetype decimals = 0;
        if (at_ < text_.size() && text_.at(at_) == QLatin1Char('.')) {
            ++at_;
            decimals = Digits();
            if (decimals == 0)
                return false;
        }
        if (whole == 0 || whole > kMaxIntegerDigits || decimals > kMaxDecimals)
            return false;
        return Currency::Parse(text_.mid(start, at_ - start), value);
    }

private:
    void SkipBlanks()
    {
        while (at_ < text_.size() && text_.at(at_).isSpace())
            ++at_;
    }

    qsizetype Digits()
    {
        const qsizetype start = at_;
        while (at_ < text_.size() && text_.at(at_).unicode() >= '0' && text_.at(at_).unicode() <= '9')
            ++at_;
        return at_ - start;
    }

    const QString &text_;
    qsizetype at_ = 0;
};

bool ReadColumns(BatchReader &in, int &count)
{
    if (!in.Symbol('('))
        return false;
    count = 0;
    do {
        QString name;
        if (count >= kLineColumns.size() || !in.Name(name)
            || name.compare(kLineColumns.at(count), Qt::CaseInsensitive) != 0)
            return false;
        ++count;
    } while (in.Symbol(','));
    return in.Symbol(')') && count >= kRequiredColumns;
}

bool ReadValue(BatchReader &in, int column, CostLine &line)
{
    QString *const texts[] = {&line.id, &line.mid, &line.goods, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &line.salesmenIds, &line.salesmenNames};
    Currency *const numbers[] = {nullptr, nullptr, nullptr, &line.scrPrice, &line.discRate,
                                 &line.qty, &line.price, &line.amt, nullptr, nullptr};
    return texts[column] ? in.Text(*texts[column]) : in.Number(*numbers[column]);
}

bool ReadLine(BatchReader &in, CostLine &line)
{
    int columns = 0;
    if (!in.Word("insert") || !in.Word("into") || !in.Word("T_L_COSTD") || !ReadColumns(in, columns)
        || !in.Word("values") || !in.Symbol('('))
        return false;
    for (int column = 0; column < columns; ++column)
        if ((column > 0 && !in.Symbol(',')) || !ReadValue(in, column, line))
            return false;
    return in.Symbol(')');
}

void InsertLine(RoutineCall &call, const CostLine &line)
{
    call.connection().execute(
        QStringLiteral("insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, "
                       "T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) values(:id, :mid, :goods, :scr, :rate, :qty, :price, "
                       ":amt, :salesmen, :names)"),
        {{QStringLiteral("id"), line.id},
         {QStringLiteral("mid"), line.mid},
         {QStringLiteral("goods"), line.goods},
         {QStringLiteral("scr"), line.scrPrice.ToText()},
         {QStringLiteral("rate"), line.discRate.ToText()},
         {QStringLiteral("qty"), line.qty.ToText()},
         {QStringLiteral("price"), line.price.ToText()},
         {QStringLiteral("amt"), line.amt.ToText()},
         {QStringLiteral("salesmen"), line.salesmenIds},
         {QStringLiteral("names"), line.salesmenNames}});
}

QList<CostLine> CheckedLines(RoutineCall &call, const QString &billId, Currency amount)
{
    const QString batch = call.text(QStringLiteral("@DETAILSQL"));
    if (batch.trimmed().isEmpty())
        call.refuse(GoodsCostText::NoLines);
    QList<CostLine> lines;
    if (!ParseCostLines(batch, lines))
        call.refuse(GoodsCostText::BadBatch);
    Currency sum;
    for (const CostLine &line : lines) {
        if (line.mid.compare(billId, Qt::CaseInsensitive) != 0)
            call.refuse(GoodsCostText::OtherBill);
        if (line.amt != CostLineAmount(line.price, line.qty))
            call.refuse(GoodsCostText::LineAmount);
        sum = sum + line.amt;
    }
    if (sum != amount)
        call.refuse(GoodsCostText::BillAmount);
    return lines;
}

// The lines, each goods' stock moved out (a later line of the same goods
// sees the earlier ones).
void SaveGoodsLines(RoutineCall &call, const QString &billId, Currency amount)
{
    const QString shop = call.text(QStringLiteral("@T_L_SHOP_ID"));
    for (const CostLine &line : CheckedLines(call, billId, amount)) {
        const bool keepsStock = KeepsStock(call, line.goods);
        InsertLine(call, line);
        if (keepsStock)
            ChangeStock(call, {shop, line.goods, -line.qty});
    }
}

void SaveCostGoodsAmt(RoutineCall &call)
{
    SaveConsumption(call, {kGoodsCostCallType, QStringLiteral("GOODSCOST"), SaveGoodsLines});
}

}  // namespace

bool ParseCostLines(const QString &batch, QList<CostLine> &lines)
{
    BatchReader in(batch);
    QList<CostLine> read;
    do {
        CostLine line;
        if (read.size() >= kMaxLines || !ReadLine(in, line))
            return false;
        read << line;
    } while (!in.AtEnd());
    lines = read;
    return true;
}

Currency CostLineAmount(Currency price, Currency qty)
{
    // Units of price × units of quantity carry eight decimals; the fen has two.
    constexpr __int128 kPerFen = __int128(Currency::UnitsPerWhole) * Currency::UnitsPerFen;
    const __int128 product = __int128(price.Units()) * qty.Units();
    __int128 fen = product / kPerFen;
    const __int128 twiceRest = (product % kPerFen) * 2;
    if (twiceRest > kPerFen || (twiceRest == kPerFen && fen % 2 != 0))
        ++fen;
    else if (-twiceRest > kPerFen || (-twiceRest == kPerFen && fen % 2 != 0))
        --fen;
    // Beyond any amount a line may state, and within a Currency.
    constexpr __int128 kLimitFen = 1000000000000000;
    return Currency::FromFen(qint64(std::clamp(fen, -kLimitFen, kLimitFen)));
}

void RegisterGoodsCostRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_SAVECOSTGOODSAMT"),
                          ConsumptionParameters({{QStringLiteral("@DETAILSQL"), QStringLiteral("NVARCHAR(MAX)")}}),
                          SaveCostGoodsAmt);
}
