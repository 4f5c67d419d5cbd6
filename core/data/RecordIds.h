#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

// Identifiers the database stores: the ID of every record, the trade number
// of a checkout and the human-readable numbers of bills and goods.

// A new 36-character record ID, 8-4-4-4-12 upper-case hex digits. The first
// twelve digits are the local day and time of day, so IDs made later sort
// after IDs made earlier; the rest is random, from the system's
// cryptographic source.
QString NewRecordId();

// The record ID of that local time with those sixteen GUID bytes in RFC 4122
// order (their last six bytes are replaced by the time stamp); empty unless
// there are sixteen.
QString RecordIdAt(const QDateTime &localTime, const QByteArray &guidBytes);

// Reorders a GUID in its braced registry text form (38 characters; any other
// length gives an empty text) so that its last group
// (the time stamp) comes first:
// prefix + T[0..8) sep T[8..12) sep R sep P Q S + suffix
// for {PPPPPPPP-QQQQ-RRRR-SSSS-TTTTTTTTTTTT}.
QString FormatTimeOrderedGuid(const QString &guidText, const QString &prefix, const QString &suffix,
                              const QString &separator);

// A 19-digit trade number: local yyyyMMddHHmmsszzz and two digits from the
// system's cryptographic source.
QString NewTradeNo();
// The trade number of that local time with that random value (0 to 99).
QString TradeNoAt(const QDateTime &localTime, int randomValue);

// The lowest free bill number of the table for the date, by the table's row
// of T_F_BILLCODE, unique in its BILLCODE column (letter case ignored).
// False with the reason when the settings or the numbers cannot be read,
// when the settings have no running number, or when every number of the
// period is taken; the number is then left unchanged.
bool MakeBillCode(const QString &tableName, QString &billCode, const QDate &date, QString &errorText);
// The same for new goods, unique in the table's CODE column.
bool MakeItemCode(const QString &tableName, QString &itemCode, const QDate &date, QString &errorText);
