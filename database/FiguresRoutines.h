#pragma once
#include "platform/dataset/Currency.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class RoutineSet;
class SqlConnection;

// The refusals of the handover procedure.
namespace FiguresText {
inline const QString BadDate = QStringLiteral("日期格式不正确！");
inline const QString NotANumber = QStringLiteral("交班数据不是有效的数字！");
inline const QString LaterHandover = QStringLiteral("交班统计后有交易发生：该员工在此时段后已经交班！");
inline const QString FiguresChanged = QStringLiteral("交班统计后有交易发生：交班数据与业务记录不符！");
inline const QString TotalsWrong = QStringLiteral("交班数据合计不正确！");
inline const QString IdTaken = QStringLiteral("此交班单号已用于另一次交班，未保存！");
}

// Whose business over which time: [begin, end), an empty user or shop
// meaning every one.
struct FigureScope {
    QDateTime begin;
    QDateTime end;
    QString user;
    QString shop;
};

// A figure's value: money exact to the fen, a count a whole number kept
// the same way.
using FigureValues = QMap<QString, Currency>;

// The figures of the till rows (T_D_COSTCASH, by kind and tender) and the
// journals over the scope; a journal missing from the database gives 0.
// See docs/statistics.md for what feeds each.
FigureValues ComputeFigures(SqlConnection &db, const FigureScope &scope);

// The count figures among those PRO_GETCALCSUM returns (whole numbers).
bool IsCountFigure(const QString &name);

// A date or date-time as the callers send it ("yyyy-mm-dd hh:mm:ss",
// with "/" or "T", with milliseconds, a bare date); invalid when not one.
QDateTime ParseFigureTime(const QString &text);

// PRO_GETCALCSUM (begin, end, operator: the shift [begin, end)), PRO_JBSUM
// (ID, shop, operator, begin, end, then the 26 figures of the handover in
// the form's order) and PRO_GETCALCSUM_BYALL (begin, end, shop, operator;
// the end is the last second counted, an empty shop or operator all); the
// reminders PRO_JXC_QTYWARN, PRO_HINT_GETJCENDDATE, PRO_HINT_GETSELFDEF4.
void RegisterFiguresRoutines(RoutineSet &routines);
