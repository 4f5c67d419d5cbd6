#pragma once
#include "platform/dataset/Currency.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// The shift handover's rules, without widgets.

namespace CalcSumText {
inline const QString BusinessAfter = QStringLiteral("交班统计后有交易发生，如需交班，请重新打开此窗体进行交班！");
inline const QString Confirm = QStringLiteral("确定交班数据无误并进行交班操作？");
inline const QString Done = QStringLiteral("交班成功！");
inline const QString Failed = QStringLiteral("操作失败，请联系管理员！");
inline const QString OnlyLatest = QStringLiteral("只能取消末次交班数据！");
inline const QString CancelQuestion = QStringLiteral("确定要执行此操作？");
inline const QString Cancelled = QStringLiteral("取消交班成功！");
inline const QString NoRight = QStringLiteral("您无权限执行此操作！");
}

enum class FigureSource { Procedure, Entered, Computed, LastHandover };

// One figure of the form: its column, caption, money or count, group
// (0 "当班营业额", 1 "其它营业额") and where its value comes from.
struct HandoverFigure {
    const char *name;
    const char *caption;
    bool money;
    int group;
    FigureSource source;
};

// The form's figures in the order they are shown.
const QList<HandoverFigure> &HandoverFigures();
const HandoverFigure *FindHandoverFigure(const QString &name);

using Figures = QMap<QString, Currency>;

// ALLAMT := LASTAMT + the six cash figures as delivered (BACKIN negative);
// NEWLAST := ALLAMT + OTHERIN - UPLOAD.
void ComputeTotals(Figures &figures);

// " ￥1,234.50" for money, " 1,234" for a count (rounded half away from
// zero, as the handover sends it).
QString FigureText(const HandoverFigure &figure, Currency value);
QString MoneyFigureText(Currency value);
QString CountFigureText(Currency value);
Currency RoundToWhole(Currency value);

// The shift window: the latest handover's end, else none (the form then
// starts from kFirstShiftStart), to the server's time when the form opened.
inline const QString kFirstShiftStart = QStringLiteral("2000-01-01");
QString ShiftTimeText(const QDateTime &time);   // "yyyy-mm-dd hh:mm:ss"
QString ShiftWindowText(const QString &startTime, const QString &endTime);

QString LatestHandoverQuery(const QString &userId);
QString CalcSumCall(const QString &startTime, const QString &endTime, const QString &userId);

// "exec PRO_JBSUM" with its 31 arguments: ID, shop, operator, start, end,
// then the figures (counts rounded to whole numbers, "." decimals).
struct HandoverCall {
    QString id;
    QString shopId;
    QString userId;
    QString startTime;
    QString endTime;
};
QString JbSumCall(const HandoverCall &call, const Figures &figures);

// The detail tabs: caption, dictionary module and base query.
struct ShiftDetailTab {
    const char *caption;
    const char *module;
    const char *base;
};
const QList<ShiftDetailTab> &ShiftDetailTabs();
// The tab's query over [start, end) of the operator; no lower bound when
// the operator has no handover yet.
QString ShiftDetailQuery(const ShiftDetailTab &tab, const QString &startTime, const QString &endTime,
                         const QString &userId);
// Every handover for the administrator, the operator's own otherwise.
QString HandoverHistoryQuery(bool administrator, const QString &userId);

// What must give no row before a handover is stored: the operator's till
// rows at or after the end, and a handover of the operator ending then.
QStringList BusinessAfterQueries(const QString &userId, const QString &endTime);

// Cancelling: whether a later handover of the same operator exists, the
// delete that removes the handover only while it is that operator's latest,
// and the check whether it is still there afterwards.
QString LaterHandoverQuery(const QString &id, const QString &userId, const QDateTime &endDate);
QString CancelHandoverStatement(const QString &id);
QString HandoverLeftQuery(const QString &id);
QString CancelHandoverLogText(const QDateTime &createDate);
