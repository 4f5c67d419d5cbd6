#include "database/PaymentRoutines.h"

#include "database/PaySigning.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QStringList kSealedOptions = {QStringLiteral("APPKey"), QStringLiteral("WXSecret"), QStringLiteral("WXSecretS"),
                                    QStringLiteral("PavlenKey")};

QString DataFolder(const RoutineCall &call)
{
    return call.connection().server().dataFolder();
}

QString OptionValue(RoutineCall &call, const QString &name)
{
    return call.connection()
        .query(QStringLiteral("select VALUE from T_F_ACCOPT where NAME=:name"), {{QStringLiteral("name"), name}})
        .rows.value(0)
        .value(0)
        .toString();
}

// The clear key of a sealed option; the call is refused when there is none.
QByteArray UnsealedOption(RoutineCall &call, const QString &name)
{
    const QString stored = OptionValue(call, name);
    if (stored.trimmed().isEmpty())
        call.refuse(PaymentText::NoKey);
    const std::optional<QByteArray> clear = PaySigning::Unseal(DataFolder(call), stored);
    if (!clear || clear->trimmed().isEmpty())
        call.refuse(PaymentText::SealMissing);
    return *clear;
}

QVariant SealValue(RoutineCall &call)
{
    const QString value = call.text(QStringLiteral("@VALUE"));
    if (value.isEmpty() || PaySigning::IsSealed(value))
        return value;
    const QString sealed = PaySigning::Seal(DataFolder(call), value);
    if (sealed.isEmpty())
        call.refuse(PaymentText::SealMissing);
    return sealed;
}

QVariant SignWithOption(RoutineCall &call)
{
    const QString option = call.text(QStringLiteral("@OPTION"));
    const QString text = call.text(QStringLiteral("@TEXT"));
    if (option.compare(QLatin1String("APPKey"), Qt::CaseInsensitive) == 0) {
        const QString signature = PaySigning::RsaSha1Sign(UnsealedOption(call, option), text.toUtf8());
        if (signature.isEmpty())
            call.refuse(PaymentText::SealMissing);
        return signature;
    }
    if (option.compare(QLatin1String("WXSecret"), Qt::CaseInsensitive) == 0
        || option.compare(QLatin1String("WXSecretS"), Qt::CaseInsensitive) == 0)
        return PaySigning::Md5Sign(text, QString::fromUtf8(UnsealedOption(call, option)));
    call.refuse(PaymentText::NotSigningOption);
}

// A decimal amount as the exec passed it, as its shortest text.
QString AmountText(RoutineCall &call)
{
    const QVariant amount = call.arg(QStringLiteral("@AMT"));
    QString text = amount.typeId() == QMetaType::Double
                       ? QString::number(amount.toDouble(), 'g', QLocale::FloatingPointShortest)
                       : amount.toString().trimmed();
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,12}(\\.[0-9]{1,2})?$"));
    if (!decimal.match(text).hasMatch())
        call.refuse(PaymentText::BadAmount);
    return text;
}

QString Encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// <PavlenURL>/<action>?<sorted fields>&sign=<MD5 sign of the sorted fields with PavlenKey>
void MakePayUrl(RoutineCall &call, const QString &action, QList<QPair<QString, QString>> fields)
{
    QString base = OptionValue(call, QStringLiteral("PavlenURL")).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        call.refuse(PaymentText::NoPavlenUrl);
    const QString key = QString::fromUtf8(UnsealedOption(call, QStringLiteral("PavlenKey")));
    fields << qMakePair(QStringLiteral("timestamp"),
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    std::sort(fields.begin(), fields.end());
    QStringList signedLines;
    QStringList query;
    for (const auto &[name, value] : fields) {
        signedLines << name + QLatin1Char('=') + value;
        query << name + QLatin1Char('=') + Encoded(value);
    }
    query << QStringLiteral("sign=") + PaySigning::Md5Sign(signedLines.join(QLatin1Char('&')), key);
    ResultSet result;
    result.columns << ResultColumn{QStringLiteral("PAYURL"), QStringLiteral("NVARCHAR(2000)"), ColumnType::Text};
    result.rows << QVariantList{base + QLatin1Char('/') + action + QLatin1Char('?') + query.join(QLatin1Char('&'))};
    call.addResultSet(result);
}

QPair<QString, QString> Field(RoutineCall &call, const QString &name, const QString &parameter)
{
    return qMakePair(name, call.text(parameter));
}

void PayUrl(RoutineCall &call)
{
    MakePayUrl(call, QStringLiteral("pay"),
               {Field(call, QStringLiteral("subject"), QStringLiteral("@TITLE")),
                qMakePair(QStringLiteral("amount"), AmountText(call)),
                Field(call, QStringLiteral("shop_id"), QStringLiteral("@SHOPID")),
                Field(call, QStringLiteral("auth_code"), QStringLiteral("@USERKEY")),
                Field(call, QStringLiteral("account"), QStringLiteral("@ACCOUNTID")),
                Field(call, QStringLiteral("out_trade_no"), QStringLiteral("@TRADENO"))});
}

void RefundUrl(RoutineCall &call)
{
    MakePayUrl(call, QStringLiteral("refund"),
               {qMakePair(QStringLiteral("amount"), AmountText(call)),
                Field(call, QStringLiteral("shop_id"), QStringLiteral("@SHOPID")),
                Field(call, QStringLiteral("account"), QStringLiteral("@ACCOUNTID")),
                Field(call, QStringLiteral("out_trade_no"), QStringLiteral("@TRADENO"))});
}

void QueryUrl(RoutineCall &call)
{
    MakePayUrl(call, QStringLiteral("query"),
               {Field(call, QStringLiteral("shop_id"), QStringLiteral("@SHOPID")),
                Field(call, QStringLiteral("account"), QStringLiteral("@ACCOUNTID")),
                Field(call, QStringLiteral("out_trade_no"), QStringLiteral("@TRADENO"))});
}

RoutineParameter Text(const char *name)
{
    return {QString::fromLatin1(name), QStringLiteral("NVARCHAR(200)")};
}

}   // namespace

void RegisterPaymentRoutines(RoutineSet &routines)
{
    routines.addScalarFunction(QStringLiteral("FUN_PAYSEAL"),
                               {{QStringLiteral("@VALUE"), QStringLiteral("NVARCHAR(4000)")}}, SealValue);
    routines.addScalarFunction(QStringLiteral("FUN_PAYSIGN"),
                               {Text("@OPTION"), {QStringLiteral("@TEXT"), QStringLiteral("NVARCHAR(4000)")}},
                               SignWithOption);
    const RoutineParameter amount{QStringLiteral("@AMT"), QStringLiteral("MONEY")};
    routines.addProcedure(
        QStringLiteral("PRO_MAKEPAYURL"),
        {Text("@TITLE"), amount, Text("@SHOPID"), Text("@USERKEY"), Text("@ACCOUNTID"), Text("@TRADENO")}, PayUrl);
    routines.addProcedure(QStringLiteral("PRO_MAKEPAYURL_RETURN"),
                          {amount, Text("@SHOPID"), Text("@ACCOUNTID"), Text("@TRADENO")}, RefundUrl);
    routines.addProcedure(QStringLiteral("PRO_MAKEPAYURL_QUERY"),
                          {Text("@SHOPID"), Text("@ACCOUNTID"), Text("@TRADENO")}, QueryUrl);
}
