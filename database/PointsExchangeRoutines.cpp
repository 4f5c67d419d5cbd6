#include "database/PointsExchangeRoutines.h"
#include "database/BillCodeRoutines.h"
#include "database/ConsumptionRoutines.h"
#include "database/StockRoutines.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDate>
#include <QSet>

namespace {

struct Token {
    enum Kind { Word, Text, Number, Mark } kind;
    QString value;
};

// Words, quoted texts, whole numbers and the marks "(", ")", ","; nothing
// for any other character.
std::optional<QList<Token>> Tokens(const QString &batch)
{
    QList<Token> tokens;
    int at = 0;
    const int size = int(batch.size());
    while (at < size) {
        const QChar c = batch.at(at);
        if (c.isSpace()) {
            ++at;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')) {
            tokens.append({Token::Mark, QString(c)});
            ++at;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            for (++at;; ++at) {
                if (at >= size)
                    return std::nullopt;
                if (batch.at(at) == QLatin1Char('\'')) {
                    if (at + 1 < size && batch.at(at + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                text += batch.at(at);
            }
            tokens.append({Token::Text, text});
        } else if (c.isDigit() || (c == QLatin1Char('-') && at + 1 < size && batch.at(at + 1).isDigit())) {
            const int start = at++;
            while (at < size && batch.at(at).isDigit())
                ++at;
            tokens.append({Token::Number, batch.mid(start, at - start)});
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = at;
            while (at < size && (batch.at(at).isLetterOrNumber() || batch.at(at) == QLatin1Char('_')))
                ++at;
            tokens.append({Token::Word, batch.mid(start, at - start).toUpper()});
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

class LineReader {
public:
    explicit LineReader(QList<Token> tokens) : tokens_(std::move(tokens)) { }
    bool AtEnd() const { return at_ >= tokens_.size(); }

    std::optional<ExchangeLine> Line()
    {
        static const QStringList head{
            QStringLiteral("INSERT"),       QStringLiteral("INTO"), QStringLiteral("T_L_COSTJFD"), QStringLiteral("("),
            QStringLiteral("ID"),           QStringLiteral(","),    QStringLiteral("MID"),         QStringLiteral(","),
            QStringLiteral("T_L_GOODS_ID"), QStringLiteral(","),    QStringLiteral("DHJF"),        QStringLiteral(","),
            QStringLiteral("QTY"),          QStringLiteral(","),    QStringLiteral("JF"),          QStringLiteral(")"),
            QStringLiteral("VALUES"),       QStringLiteral("(")};
        for (const QString &expected : head)
            if (!Expect(expected))
                return std::nullopt;
        ExchangeLine line;
        if (!TextValue(line.id) || !Expect(QStringLiteral(",")) || !TextValue(line.mid) || !Expect(QStringLiteral(","))
            || !TextValue(line.goods) || !Expect(QStringLiteral(",")) || !NumberValue(line.dhjf)
            || !Expect(QStringLiteral(",")) || !NumberValue(line.qty) || !Expect(QStringLiteral(","))
            || !NumberValue(line.jf) || !Expect(QStringLiteral(")")))
            return std::nullopt;
        return line;
    }

private:
    const Token *Next() { return at_ < tokens_.size() ? &tokens_.at(at_++) : nullptr; }
    bool Expect(const QString &value)
    {
        const Token *token = Next();
        return token && (token->kind == Token::Word || token->kind == Token::Mark) && token->value == value;
    }
    bool TextValue(QString &out)
    {
        const Token *token = Next();
        if (!token || token->kind != Token::Text)
            return false;
        out = token->value;
        return true;
    }
    bool NumberValue(qint64 &out)
    {
        const Token *token = Next();
        bool ok = false;
        out = token && token->kind == Token::Number ? token->value.toLongLong(&ok) : 0;
        return ok;
    }

    QList<Token> tokens_;
    qsizetype at_ = 0;
};

struct Exchange {
    QString id;
    QString member;
    QString shop;
    QList<ExchangeLine> lines;
    qint64 total = 0;
    qint64 qty = 0;
};

// The goods' own DHJF prices each line; the cashier's figures must agree.
void CheckLine(RoutineCall &call, const Exchange &exchange, const ExchangeLine &line)
{
    if (line.mid.compare(exchange.id, Qt::CaseInsensitive) != 0 || line.id.trimmed().isEmpty())
        call.refuse(ExchangeText::WrongExchange);
    if (line.qty < 0)
        call.refuse(ExchangeText::NegativeQty);
    const ResultSet goods = call.connection().query(
        QStringLiteral("select NAME, isnull(CANJF,0), isnull(DHJF,0) from T_L_GOODS where ID=:id"),
        {{QStringLiteral("id"), line.goods}});
    if (goods.rows.isEmpty())
        call.refuse(ExchangeText::NoGoods);
    const QVariantList &row = goods.rows.first();
    if (row.value(1).toInt() != 1)
        call.refuse(ExchangeText::NotExchangeable + row.value(0).toString());
    if (qRound64(row.value(2).toDouble()) != line.dhjf || line.jf != line.qty * line.dhjf)
        call.refuse(ExchangeText::PointsChanged);
}

Exchange ExchangeOf(RoutineCall &call)
{
    Exchange exchange{call.text(QStringLiteral("@ID")),
                      call.text(QStringLiteral("@T_L_CLIENT_ID")),
                      call.text(QStringLiteral("@T_L_SHOP_ID")),
                      {},
                      0,
                      0};
    const std::optional<QList<ExchangeLine>> lines = ParseExchangeLines(call.text(QStringLiteral("@SQL")));
    if (!lines || lines->isEmpty())
        call.refuse(ExchangeText::BadLines);
    QSet<QString> ids;
    for (const ExchangeLine &line : *lines) {
        if (ids.contains(line.id.toUpper()))
            call.refuse(ExchangeText::BadLines);
        ids.insert(line.id.toUpper());
        CheckLine(call, exchange, line);
        exchange.lines << line;
        exchange.total += line.jf;
        exchange.qty += line.qty;
    }
    bool whole = false;
    const qint64 sent = call.text(QStringLiteral("@JF")).trimmed().toLongLong(&whole);
    if (!whole || sent != exchange.total)
        call.refuse(ExchangeText::TotalMismatch);
    return exchange;
}

QString LinesText(const QList<QVariantList> &rows)
{
    QStringList lines;
    for (const QVariantList &row : rows)
        lines << row.value(0).toString().toUpper() + QLatin1Char('/') + QString::number(row.value(1).toLongLong());
    lines.sort();
    return lines.join(QLatin1Char(';'));
}

// An exchange already saved under the ID: the same call again (its answer
// was lost) succeeds unchanged; another member or other lines are refused.
bool AlreadySaved(RoutineCall &call, const Exchange &exchange)
{
    SqlConnection &db = call.connection();
    const SqlParameters id{{QStringLiteral("id"), exchange.id}};
    const ResultSet saved = db.query(QStringLiteral("select T_L_CLIENT_ID from T_L_JFDH where ID=:id"), id);
    if (saved.rows.isEmpty())
        return false;
    QList<QVariantList> sent;
    for (const ExchangeLine &line : exchange.lines)
        sent << QVariantList{line.goods, line.qty};
    const ResultSet lines = db.query(QStringLiteral("select T_L_GOODS_ID, QTY from T_L_COSTJFD where MID=:id"), id);
    if (saved.rows.first().value(0).toString().compare(exchange.member, Qt::CaseInsensitive) != 0
        || LinesText(lines.rows) != LinesText(sent))
        call.refuse(ConsumptionText::IdTaken);
    return true;
}

void CheckPoints(RoutineCall &call, const Exchange &exchange)
{
    const ResultSet points = call.connection().query(QStringLiteral("select isnull(JF,0) from T_L_CLIENT where ID=:id"),
                                                     {{QStringLiteral("id"), exchange.member}});
    if (points.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    if (points.rows.first().value(0).toDouble() < double(exchange.total))
        call.refuse(ExchangeText::TooFewPoints);
}

void InsertExchange(RoutineCall &call, const Exchange &exchange)
{
    SqlConnection &db = call.connection();
    db.execute(QStringLiteral("insert into T_L_JFDH(ID, BILLCODE, T_L_CLIENT_ID, T_L_SHOP_ID, QTY, JF, REMARK, "
                              "CREATEDATE, CREATEUSER) values(:id, :code, :member, :shop, :qty, :jf, :remark, "
                              "getdate(), :user)"),
               {{QStringLiteral("id"), exchange.id},
                {QStringLiteral("code"), NextBillCode(db, QStringLiteral("T_L_JFDH"), QDate::currentDate())},
                {QStringLiteral("member"), exchange.member},
                {QStringLiteral("shop"), exchange.shop},
                {QStringLiteral("qty"), exchange.qty},
                {QStringLiteral("jf"), exchange.total},
                {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
                {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
    for (const ExchangeLine &line : exchange.lines)
        db.execute(QStringLiteral("insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values(:id, :mid, "
                                  ":goods, :dhjf, :qty, :jf)"),
                   {{QStringLiteral("id"), line.id},
                    {QStringLiteral("mid"), exchange.id},
                    {QStringLiteral("goods"), line.goods},
                    {QStringLiteral("dhjf"), line.dhjf},
                    {QStringLiteral("qty"), line.qty},
                    {QStringLiteral("jf"), line.jf}});
}

void TakeStock(RoutineCall &call, const Exchange &exchange)
{
    for (const ExchangeLine &line : exchange.lines)
        if (line.qty > 0 && KeepsStock(call, line.goods))
            ChangeStock(call, {exchange.shop, line.goods, -Currency::FromUnits(line.qty * Currency::UnitsPerWhole)});
}

void SaveJfdh(RoutineCall &call)
{
    const Exchange exchange = ExchangeOf(call);
    CheckMember(call, exchange.member, QStringLiteral("JFDH"));
    if (AlreadySaved(call, exchange))
        return;
    CheckPoints(call, exchange);
    InsertExchange(call, exchange);
    ChangeMemberPoints(call, {exchange.member, -exchange.total, QStringLiteral("积分兑换"),
                              exchange.id + QStringLiteral("-JFDH"), exchange.id});
    TakeStock(call, exchange);
    call.connection().execute(
        QStringLiteral("update T_L_JFDH set AFTERJF=(select JF from T_L_CLIENT where ID=:member) where ID=:id"),
        {{QStringLiteral("member"), exchange.member}, {QStringLiteral("id"), exchange.id}});
}

}   // namespace

std::optional<QList<ExchangeLine>> ParseExchangeLines(const QString &batch)
{
    const std::optional<QList<Token>> tokens = Tokens(batch);
    if (!tokens)
        return std::nullopt;
    LineReader reader(*tokens);
    QList<ExchangeLine> lines;
    while (!reader.AtEnd()) {
        std::optional<ExchangeLine> line = reader.Line();
        if (!line)
            return std::nullopt;
        lines << *line;
    }
    return lines;
}

void RegisterPointsExchangeRoutines(RoutineSet &routines)
{
    QList<RoutineParameter> parameters;
    for (const char *name : {"@ID", "@T_L_CLIENT_ID", "@T_L_SHOP_ID", "@USERID"})
        parameters << RoutineParameter(QLatin1String(name), QStringLiteral("NVARCHAR(50)"));
    parameters << RoutineParameter(QStringLiteral("@SQL"), QStringLiteral("NVARCHAR(MAX)"))
               << RoutineParameter(QStringLiteral("@JF"), QStringLiteral("INT"))
               << RoutineParameter(QStringLiteral("@REMARK"), QStringLiteral("NVARCHAR(500)"));
    routines.addProcedure(QStringLiteral("PRO_SAVEJFDH"), parameters, SaveJfdh);
}
