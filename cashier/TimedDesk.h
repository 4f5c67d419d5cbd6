#pragma once
#include "platform/dataset/Currency.h"

#include <QDateTime>
#include <QString>

// The timed items desk's statements.

// The desk's filters: card number and name match any part of the text
// ("%" and "_" literal), a blank box or item applies no condition.
struct DeskFilter {
    QString shopId;   // AppInfo T_L_SHOP_ID: a desk lists only its own shop
    QString code;
    QString name;
    QString itemId;
};
QString DeskListSql(const DeskFilter &filter);

// The check-in: ID and both moments made by the database.
QString CheckInSql(const QString &userId, const QString &clientId, const QString &itemId, const QString &shopId);
// Deletes only a row still open.
QString CancelCheckInSql(const QString &rowId);
QString RemarkSql(const QString &remark, const QString &rowId);

// What the check-out settles, taken from the list row before the checkout
// opens, so a refresh of the list during it changes nothing.
struct DeskRow {
    QString id;
    QString clientId;
    Currency cost;
    QDateTime nowDate;
};

namespace DeskText {
inline const QString CostNotPositive = QStringLiteral("待结算金额必须大于0，不能出场，您可以右键取消进场！");
inline const QString NoMember = QStringLiteral("会员信息不存在！");
inline const QString CheckedIn = QStringLiteral("会员成功进场！");
inline const QString Saved = QStringLiteral("恭喜，消费成功！");
inline const QString SaveFailed = QStringLiteral("消费失败，请联系管理员！");
inline const QString NoRight = QStringLiteral("您无权限执行此操作！");
inline const QString AskCancel = QStringLiteral("确定要取消入场操作？");
inline const QString Done = QStringLiteral("操作成功！");
inline const QString SettledMeanwhile = QStringLiteral("该入场记录已结算或已取消，未做任何修改！");
inline const QString CheckInFailed = QStringLiteral("会员进场失败：");
inline const QString RemarkFailed = QStringLiteral("备注保存失败：");
}
