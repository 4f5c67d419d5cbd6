#pragma once
#include <QList>
#include <QString>

#include <optional>

class RoutineSet;

// One line of a points exchange as the cashier sends it.
struct ExchangeLine {
    QString id;
    QString mid;
    QString goods;
    qint64 dhjf = 0;
    qint64 qty = 0;
    qint64 jf = 0;
};

// The lines of the cashier's batch, read (never run) by its one grammar:
// statements " insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF)
// values('id','mid','goods',dhjf,qty,jf)" one after the other, blanks
// between tokens free, keywords and names in any letter case, texts quoted
// with inner quotes doubled, whole numbers of at most nine digits. Nothing
// for anything else.
std::optional<QList<ExchangeLine>> ParseExchangeLines(const QString &batch);

namespace ExchangeText {
inline const QString BadLines = QStringLiteral("兑换明细格式不正确，未兑换！");
inline const QString WrongExchange = QStringLiteral("兑换明细不属于本次兑换，未兑换！");
inline const QString NoGoods = QStringLiteral("兑换商品不存在！");
inline const QString NotExchangeable = QStringLiteral("该商品不允许积分兑换：");
inline const QString PointsChanged = QStringLiteral("商品兑换积分已修改，请重新选择商品！");
inline const QString NegativePoints = QStringLiteral("商品兑换积分不能小于0，不能兑换：");
inline const QString NegativeQty = QStringLiteral("兑换数量不能小于0！");
inline const QString TotalMismatch = QStringLiteral("兑换积分合计不符，未兑换！");
inline const QString TooFewPoints = QStringLiteral("会员积分不足，不能兑换！");
}

// PRO_SAVEJFDH (exchange ID, member, shop, operator, line batch, total
// points, remark): in one transaction the exchange in T_L_JFDH with its
// bill number, its lines in T_L_COSTJFD priced by the goods' DHJF, the
// points taken with a signed ledger row, and the goods that are not
// services out of the shop's stock. An ID already saved changes nothing: the
// call succeeds when the saved exchange has the same member and lines.
void RegisterPointsExchangeRoutines(RoutineSet &routines);
