/*
 * Converts between the text values of a NAME/VALUE option table and what the form's controls show
 * or save. It covers names, ticks, colours, numbers, amounts, listed choices and secrets.
 */
#include "admin/OptionValues.h"

#include "core/data/WebUtils.h"

QString OptionNameOf(const QString &controlName)
{
    // "edtSMTP" gives "SMTP"; a name of three characters or fewer gives an empty text.
    return controlName.mid(3);
}

bool SameOptionName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool OptionTicked(const QString &value)
{
    // Only "0" exactly is unticked, so "00" or " 0" count as ticked.
    return !value.isEmpty() && value != QLatin1String("0");
}

QString TickedValue(bool ticked)
{
    return ticked ? QStringLiteral("1") : QStringLiteral("0");
}

int OptionColour(const QString &value)
{
    if (value.isEmpty())
        return kWhiteColour;
    bool ok = false;
    const int colour = value.trimmed().toInt(&ok);
    // An empty value gives white, while text that is no number gives 0, which is black.
    return ok ? colour : 0;
}

double OptionNumber(const QString &value)
{
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    return ok ? number : 0;
}

Currency OptionAmount(const QString &value)
{
    Currency amount;
    return Currency::Parse(value, amount) ? amount : Currency();
}

int OptionWholeNumber(const QString &value)
{
    // The conversion drops the fraction toward zero: "20.9" gives 20 and "-1.5" gives -1.
    return int(OptionNumber(value));
}

int ListedIndex(const QStringList &items, const QString &value)
{
    return int(items.indexOf(value));
}

QString ListedValueToSave(int index, const QString &currentText, const QString &loadedValue)
{
    return index < 0 ? loadedValue : currentText;
}

QString SecretToStore(const QString &typed, const QString &stored, SecretForm form)
{
    if (typed.isEmpty())
        return stored;
    // A typed value is never compared with the stored one, so retyping the same secret stores it
    // again.
    return form == SecretForm::Md5Digest ? QStringLiteral("MD5:") + Md5Hex(typed) : typed;
}
