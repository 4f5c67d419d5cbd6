#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The SQL of the phone windows, built from what the operator typed: texts
// quoted, dates as engine dates, day counts as whole numbers, the visible
// shops of AppInfo ShopPri in the statement.

// " and column like '%text%'" with "%" and "_" matching themselves; nothing
// for a blank text.
QString LikeCondition(const QString &column, const QString &text);
// A date as the engine's date text, quoted.
QString EngineDate(const QDate &date);

// The call types the call list offers, "所有通话" first (no condition).
QStringList CallTypes();

struct CallListFilter {
    QString callType{};
    QDate from{}, to{};   // invalid: not set
    QString number{}, shopName{}, operatorName{}, code{}, name{};
};
// The call list's query; the to date keeps its whole day.
QString CallListQuery(const CallListFilter &filter, const QString &shopPri);

struct MemberFilter {
    QString typeId{}, levelId{}, shopId{}, code{}, name{}, mobile{}, salesmanId{};
    QString birthdayDays{}, endDateDays{};   // as typed
    QStringList tickedTypeIds{};
    QDate today{};   // the birthday window's first day; invalid: today
};
// The member filter of the quick dial (and of batch SMS) on a view of
// members, or nothing with the refusal in error when a day count is not a
// whole number of 0 or more. The view is the caller's, never typed.
std::optional<QString> MemberFilterQuery(const QString &view, const MemberFilter &filter, const QString &shopPri,
                                         QString &error);

// The members a call toast shows: mobile or phone equal to the number.
QString CallerMemberQuery(const QString &number);

// The distinct 11-character numbers of the list, comma-separated with a
// trailing comma, for the batch SMS window.
QString CallSmsMobiles(const QStringList &numbers);

// The delete of the call records with these IDs.
QString DeleteCallsSql(const QStringList &ids);
