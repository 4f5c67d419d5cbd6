#pragma once
#include "screens/ListQuery.h"

#include <QString>
#include <optional>

// The points clearing: the members found by type, card, name, mobile and a
// points range, and the one call per ticked member.

struct ClearJFFind {
    QStringList typeIds;   // the ticked member types
    QString code;
    QString name;
    QString mobile;
    QString pointsFrom;   // whole numbers, blank for no bound
    QString pointsTo;
};

// The members' query over VIW_T_L_CLIENT_JFCLEAR restricted to the shops
// in ShopPri; an error for a bound that is not a whole number or a broken
// ShopPri.
ListQuery ClearJFQuery(const ClearJFFind &find, const QString &shopPri);

// A points bound as typed: a whole number, or nothing for a blank box.
std::optional<qint64> PointsBound(const QString &text, bool &valid);

struct ClearJFCall {
    QString id;
    QString memberId;
    QString shopId;
    QString userId;
    double oldPoints = 0;
    qint64 newPoints = 0;
};

// "exec PRO_SAVECLEARJF" with the eight arguments.
QString SaveClearJFSql(const ClearJFCall &call);
