/*
 * Reads and writes the member card number in one block of an IC card. Each call first loads the
 * sector key from CardKey into the reader. Only then does it touch the block, padding or cutting
 * the number to the ICLENGTH account option.
 */
#include "core/data/CardNumber.h"

#include "core/data/Config.h"
#include "core/data/Globals.h"
#include "platform/devices/CardReader.h"

namespace {

constexpr int kCardSector = 15;
constexpr int kCardBlock = 62;

int CardNoLength()
{
    return AccOpt.GetInteger(QStringLiteral("ICLENGTH"));
}

}

QByteArray CardKey()
{
    const QString option = AccOpt.GetString(QStringLiteral("ICPass"));
    // The account option takes priority over Config.ini; whichever is used goes to the reader as
    // Latin-1 bytes.
    if (!option.isEmpty())
        return option.toLatin1();
    return ReadIniString(QStringLiteral("Config.ini"), QStringLiteral("Login"), QStringLiteral("ICPass"),
                         QString::fromLatin1(kTransportKey))
        .toLatin1();
}

QString NormaliseCardNo(const QString &text, int length)
{
    // A negative length counts as zero, which gives an empty result. With length 8, "1A2B" becomes
    // "00001A2B" and "123456789A" becomes "3456789A".
    const int wanted = qMax(length, 0);
    if (text.size() < wanted)
        return text.rightJustified(wanted, QLatin1Char('0'));
    return text.right(wanted);
}

QString ReadCardNo()
{
    // A refused key would leave the previously loaded one in the reader.
    if (!LoadCardKey(kCardSector, CardKey()))
        return {};
    // Dashes from the reader's text are removed before the number is normalised.
    const QString text = ReadCardBlock(kCardSector, kCardBlock).remove(QLatin1Char('-'));
    if (text.isEmpty())
        return {};
    BeepReader();
    return NormaliseCardNo(text, CardNoLength());
}

bool WriteCardNo(const QString &cardNo)
{
    const QByteArray number = cardNo.toLatin1();
    // When ICLENGTH is zero, every non-empty number counts as too long and is refused.
    if (cardNo.isEmpty() || number.size() > CardNoLength() || !IsHexText(number))
        return false;
    if (!LoadCardKey(kCardSector, CardKey()))
        return false;
    return WriteCardBlock(kCardSector, kCardBlock, number.rightJustified(CardNoLength(), '0'));
}
