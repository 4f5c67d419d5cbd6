#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// A member level's overrides: per shop the discount and the points rule,
// per goods type the discount. The level form keeps them in memory and saves
// them with the level row.

struct ShopOverride {
    QString shopId;
    double discRate = 1;
    qint64 jfCost = 0;
    qint64 jfGet = 0;
};

struct GoodsTypeOverride {
    QString goodsTypeId;
    double discRate = 1;
};

// Which override tables the database has.
struct LevelOverrideTables {
    bool shops = false;
    bool goodsTypes = false;
};

// The statements that replace the level's stored overrides by the lists;
// nothing for a table the database lacks.
QString LevelOverridesBatch(const QString &levelId, const LevelOverrideTables &tables, const QList<ShopOverride> &shops,
                            const QList<GoodsTypeOverride> &goodsTypes);

QString ShopOverridesSql(const QString &levelId);
QString GoodsTypeOverridesSql(const QString &levelId);

// Why an override cannot be added: nothing picked, a rate not above 0, or
// the picked key already listed; empty when it can.
enum class OverrideRefusal { None, NoPick, BadRate, Listed };
OverrideRefusal CheckOverride(const QString &pickedId, double rate, const QStringList &listedIds);

// A points box's value as stored: rounded up to a whole number.
qint64 RoundUpWhole(double value);

// Which end boxes an end type enables.
struct EndBoxes {
    bool quantity = false;
    bool date = false;
};
EndBoxes EndBoxesFor(const QString &endType);
