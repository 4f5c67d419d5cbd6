/*
 * Makes record IDs, trade numbers, and bill or goods numbers. A record ID starts from sixteen
 * random GUID bytes, has its last six overwritten by a big-endian day count and day fraction, and
 * is printed by FormatTimeOrderedGuid with that time stamp first. Bill and goods numbers come from
 * MakeUniqueCode. It reads the table's T_F_BILLCODE row, loads every existing number of the
 * column, builds the period prefix, and takes the lowest free running number. Each step uses
 * WorkDB, so each query's rows are read before the next query runs.
 */
#include "core/data/RecordIds.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/SqlNames.h"

#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <array>

namespace {

// The day count in bytes 10 and 11 of a record ID counts from this date.
const QDate kRecordIdEpoch(2000, 1, 1);

// A version 4 GUID's sixteen bytes from the system's cryptographic source.
QByteArray RandomGuidBytes()
{
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char *>(words.data()), 16);
    // These set the RFC 4122 version bits to 4 and the variant bits to binary 10.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40);
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    return bytes;
}

void PutBigEndian(QByteArray &bytes, int at, quint32 value, int width)
{
    // Writes the value's low width bytes starting at position at, most significant byte first; for
    // example 0x0102 with width 2 gives the bytes 01 02.
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[at + i] = char(value & 0xFF);
}

// The fraction of the local day times 10^9, truncated, computed exactly.
quint32 DayFractionBillionths(const QTime &time)
{
    // The multiplier is 10^9 / 86,400,000 reduced to 10000/864. For noon, 43,200,000 ms gives
    // 500,000,000, and the largest result stays below 10^9, so it fits in 32 bits.
    return quint32(qint64(time.msecsSinceStartOfDay()) * 10000 / 864);
}

// The settings row of T_F_BILLCODE; a missing row reads as empty and zeros.
struct CodeFormat {
    QString head;
    QString buttom;
    int daySeq = 0;
    int spaceBar = 0;
    int seqNum = 0;
};

bool ReadCodeFormat(const QString &table, CodeFormat &format, QString &errorText)
{
    if (!WorkDB->DBSQL(QStringLiteral("select * from T_F_BILLCODE where [MOD]=") + QuotedStr(table), errorText))
        return false;
    DataSet *row = WorkDB->GetDS();
    // A table with no settings row keeps the zeros, and MakeUniqueCode then refuses because of the
    // zero running-number length.
    if (row->IsEmpty())
        return true;
    row->First();
    format.head = row->FieldByName(QStringLiteral("HEAD")).AsString();
    format.buttom = row->FieldByName(QStringLiteral("BUTTOM")).AsString();
    format.daySeq = row->FieldByName(QStringLiteral("DAYSEQ")).AsInteger();
    format.spaceBar = row->FieldByName(QStringLiteral("SPACEBAR")).AsInteger();
    format.seqNum = row->FieldByName(QStringLiteral("SEQNUM")).AsInteger();
    return true;
}

QString PeriodPrefix(const CodeFormat &format, const QDate &date)
{
    // A nonzero DAYSEQ numbers by month (yyyyMM); otherwise the numbers run per day (yyyyMMdd).
    QString prefix = format.head
                     + date.toString(format.daySeq != 0 ? QStringLiteral("yyyyMM") : QStringLiteral("yyyyMMdd"));
    if (format.spaceBar == 1)
        prefix += QLatin1Char('-');
    return prefix;
}

// The existing numbers of the column, case-folded.
bool ReadExistingCodes(const QString &table, const QString &column, QSet<QString> &codes, QString &errorText)
{
    if (!WorkDB->DBSQL(QStringLiteral("select ") + column + QStringLiteral(" from ") + table, errorText))
        return false;
    DataSet *rows = WorkDB->GetDS();
    const int field = rows->FindField(column);
    for (rows->First(); !rows->Eof(); rows->Next())
        codes.insert(rows->Value(field).toString().toCaseFolded());
    return true;
}

// The lowest number of the period not among the existing ones; a free one
// lies within the first existing.size() + 1 candidates.
bool LowestFreeCode(const QString &prefix, const CodeFormat &format, const QSet<QString> &existing, QString &code)
{
    qint64 limit = 1;
    for (int i = 0; i < format.seqNum; ++i)
        limit *= 10;
    // The existing numbers can block at most existing.size() candidates, so the scan stops one
    // past that, or at the largest number the digits allow. With three digits and five existing
    // numbers, candidates 1 to 6 are tried.
    const qint64 last = qMin(limit - 1, qint64(existing.size()) + 1);
    for (qint64 n = 1; n <= last; ++n) {
        // The running number is zero-padded to SEQNUM digits; with SEQNUM 4, the number 7 becomes
        // "0007".
        const QString candidate = prefix + QStringLiteral("%1").arg(n, format.seqNum, 10, QLatin1Char('0'))
                                  + format.buttom;
        if (!existing.contains(candidate.toCaseFolded())) {
            code = candidate;
            return true;
        }
    }
    return false;
}

bool MakeUniqueCode(const QString &table, const QString &column, QString &code, const QDate &date, QString &errorText)
{
    // The table name is pasted into SQL text, so anything other than a plain name is refused
    // before any query runs.
    if (!IsPlainName(table)) {
        errorText = QStringLiteral("无效的表名：") + table;
        return false;
    }
    CodeFormat format;
    if (!ReadCodeFormat(table, format, errorText))
        return false;
    // Without a running number every bill of the period would get the same
    // number; more than 18 digits would overflow.
    if (format.seqNum < 1 || format.seqNum > 18) {
        errorText = table + QStringLiteral("的编号设置没有有效的流水号位数（") + QString::number(format.seqNum)
                    + QStringLiteral("位），无法生成编号");
        return false;
    }
    QSet<QString> existing;
    if (!ReadExistingCodes(table, column, existing, errorText))
        return false;
    const QString prefix = PeriodPrefix(format, date);
    if (LowestFreeCode(prefix, format, existing, code))
        return true;
    errorText = table + QStringLiteral("在") + prefix + QStringLiteral("期间的编号已用完");
    return false;
}

}

QString RecordIdAt(const QDateTime &localTime, const QByteArray &guidBytes)
{
    if (guidBytes.size() != 16)
        return QString();
    QByteArray bytes = guidBytes;
    // The day count is kept modulo 65536 in two bytes, followed by the four bytes of the day
    // fraction, so bytes 10 to 15 hold the whole time stamp.
    PutBigEndian(bytes, 10, quint32(kRecordIdEpoch.daysTo(localTime.date())) & 0xFFFF, 2);
    PutBigEndian(bytes, 12, DayFractionBillionths(localTime.time()), 4);
    // This gives the braced, upper-case 38-character text that FormatTimeOrderedGuid requires.
    const QString registryText = QUuid::fromRfc4122(bytes).toString(QUuid::WithBraces).toUpper();
    return FormatTimeOrderedGuid(registryText, QString(), QString(), QStringLiteral("-"));
}

QString NewRecordId()
{
    return RecordIdAt(QDateTime::currentDateTime(), RandomGuidBytes());
}

QString FormatTimeOrderedGuid(const QString &guidText, const QString &prefix, const QString &suffix,
                              const QString &separator)
{
    if (guidText.size() != 38)
        return QString();
    // Positions are 1-based over the braced text, so 2 is the first hex digit after the brace and
    // 26 starts the last group.
    const auto at = [&guidText](int position, int length) { return guidText.mid(position - 1, length); };
    // The last group comes first: its twelve digits are the day count and the fraction,
    // big-endian, so the text sorts in time order. The remaining groups fill out the 8-4-4-4-12
    // layout.
    return prefix + at(26, 8) + separator + at(34, 4) + separator + at(16, 4) + separator + at(2, 4) + separator
           + at(6, 4) + at(11, 4) + at(21, 4) + suffix;
}

QString TradeNoAt(const QDateTime &localTime, int randomValue)
{
    // Seventeen digits of time followed by two random digits give the nineteen-digit number; a
    // value of 7 is written as "07".
    return localTime.toString(QStringLiteral("yyyyMMddHHmmsszzz"))
           + QStringLiteral("%1").arg(randomValue, 2, 10, QLatin1Char('0'));
}

QString NewTradeNo()
{
    // bounded(100) yields 0 to 99, which always fits the two padded digits.
    return TradeNoAt(QDateTime::currentDateTime(), int(QRandomGenerator::system()->bounded(100)));
}

bool MakeBillCode(const QString &tableName, QString &billCode, const QDate &date, QString &errorText)
{
    // Bill numbers are made unique in the BILLCODE column, and goods numbers below in the CODE
    // column.
    return MakeUniqueCode(tableName, QStringLiteral("BILLCODE"), billCode, date, errorText);
}

bool MakeItemCode(const QString &tableName, QString &itemCode, const QDate &date, QString &errorText)
{
    return MakeUniqueCode(tableName, QStringLiteral("CODE"), itemCode, date, errorText);
}
