#pragma once
// The road table of NetworkRoadTest: what a road is, who takes it, and the
// desktop's way of sending its calls through the session.
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/Currency.h"
#include "platform/dataset/DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

namespace network_roads {

using ServerProtocol::kNoRight;   // "您无权限执行此操作！"
// The engine's write guard refuses a statement or packet with this text.
const QString kGuarded = QStringLiteral("written only by the database's procedures");
const QString kShop = QStringLiteral("-1");
const QString kOtherShop = QStringLiteral("s2");
const QString kPassword = QStringLiteral("PW");
// The operator holding no right at all.
const QString kNobody = QStringLiteral("200");

// Who takes a road this time, and the rows made for that side.
struct Side {
    QString tag;   // "N" (no rights) or "H" (holder)
    QString id;   // a new record's ID, unique per road and side
    QString member;   // a member of the road's own: AMT 1000, JF 1000, YAJIN 10, 10 counts of jg1
    QString goods;   // a goods of the road's own
    QString employ;   // an operator record of the road's own (no password)
    QString user;   // the session's operator
};

struct Road {
    QString key;   // ASCII, the test's name
    QString name;   // the screen, as the operator knows it
    QStringList rights;   // the screen's privilege codes; empty: any logged-in operator
    QStringList tables;   // what the road writes
    // Rows the road needs before it runs, written directly (as tessvik-sql would) per side.
    std::function<QString(const Side &)> seed;
    // The road; the refusal or failure text, empty when saved.
    std::function<QString(const Side &)> run;
};

// Runs a statement through the desktop's data object, as the screens do.
inline QString Exec(const QString &sql)
{
    QString error;
    if (WorkDB->doSQL(sql, error))
        return {};
    return error.isEmpty() ? QStringLiteral("failed without a text") : error;
}

// Reads rows through the session and saves the change packet the edit made.
inline QString SavePacket(const QString &table, const QString &select, const std::function<void(DataSet &)> &edit,
                          const QString &key = QStringLiteral("ID"))
{
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    if (!data.DBSQL(select, error))
        return error;
    edit(*data.GetDS());
    if (data.SaveData(table, key, error))
        return {};
    return error.isEmpty() ? QStringLiteral("failed without a text") : error;
}

// A stored member's row read through the session, the values set and saved
// as one change packet, as the member form and the call window save it.
inline QString SaveMember(const QString &memberId, const QList<std::pair<QString, QVariant>> &values)
{
    return SavePacket("T_L_CLIENT", "select * from T_L_CLIENT where ID=" + QuotedStr(memberId),
                      [&values](DataSet &rows) {
                          rows.Edit();
                          for (const auto &[column, value] : values)
                              rows.FieldByName(column).SetValue(value);
                          rows.Post();
                      });
}

// An options screen's change packet of one row of its table, keyed by NAME.
inline QString SaveOption(const QString &table, const QString &name, const QString &value)
{
    return SavePacket(
        table, "select * from " + table + " where NAME=" + QuotedStr(name),
        [&value](DataSet &rows) {
            rows.Edit();
            rows.FieldByName("VALUE").SetValue(value);
            rows.Post();
        },
        "NAME");
}

// The first column of the first row, read through the session.
inline QString Read(const QString &sql)
{
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    if (!data.DBSQL(sql, error) || data.GetDS()->RecordCount() == 0)
        return {};
    return data.GetDS()->FieldAt(0).AsString();
}

inline Currency Money(const QString &text)
{
    return Currency::FromFen(qRound64(text.toDouble() * 100));
}

inline void PrintTo(const Road &road, std::ostream *out)
{
    *out << road.key.toStdString();
}

// Every road of the table.
QList<Road> AllRoads();
// The card operations' roads (their calls' builders have a header of their own).
QList<Road> CardRoads();
// The roads one screen opens to the operators of another, and the list
// roads that write a module's detail rows.
QList<Road> PartRoads();
// The settings screens' batches and the logs' deletes.
QList<Road> SettingsBatchRoads();
// A new member's registration with what the counter takes for it.
QList<Road> NewMemberRoads();
// The desk's windows: the call window's member save, held sales, print
// templates, the menu editor's bars, deletes and new IDs, the tree editors.
QList<Road> DeskRoads();
// Whether another road opens the road's write to every operator (the call
// window saves a member's columns for anyone): then nobody is refused it.
bool OpenToEveryOperator(const Road &road);

}   // namespace network_roads
