#pragma once
#include <QDate>
#include <QString>

struct SmsBalance;

// The decisions and SQL of the settings forms.

// One row of T_F_BILLCODE: how a module's bill or item numbers look.
struct BillCodeFormat {
    QString head;
    bool monthly = false;   // DAYSEQ 1: "yyyymm", the counter restarts monthly
    bool separator = false;   // SPACEBAR 1: a "-" after the date
    int digits = 0;   // SEQNUM
    QString suffix;   // BUTTOM
};

// The first number of the period: prefix, date, "-", the counter 1 in its
// digits, suffix (XS201905080001 for XS, 4 digits, daily, 8 May 2019).
QString BillCodePreview(const BillCodeFormat &format, const QDate &today);
// Why the format may not be saved; empty when it may. Without digits no
// number could be made, so 0 is refused with the empty prefix.
QString BillCodeRefusal(const BillCodeFormat &format);
QString BillModulesSql(const QString &moduleTable);
QString BillCodeRowSql(const QString &module);

// The member dictionary's MOBILE row follows the "no repeated mobile" option.
QString MobileRepeatSql(bool refuseRepeats);
// Whether the member column dictionary refuses repeated mobile numbers.
bool MobileRepeatRefused();

// The message of an SMS balance answer.
struct BalanceNotice {
    bool valid = false;
    QString text;
};
BalanceNotice SmsBalanceNotice(const SmsBalance &balance);
