#pragma once
#include <QList>
#include <QString>

// The plain rules of the member form TfrmF_T_L_CLIENT: its operation buttons,
// its history queries and which detail tab a consumption shows.

struct MemberButton {
    int bar;   // 1: money operations, 2: card operations
    QString name;   // the button's object name
    QString caption;
    QString privilege;   // empty: no privilege test
    bool swipeRule;   // refused under AccOpt CardReadOnly
    QString paramKey;   // where the member is handed over
    QString formClass;
    bool handsOverCode;   // the card number instead of the member's ID
};

// Every operation button, bar 1 then bar 2, without "退出[&E]".
const QList<MemberButton> &MemberButtons();
// The caption without "&", the button's hint.
QString ButtonHint(const MemberButton &button);

// What a click on an operation button does.
struct ButtonPlan {
    enum Kind { Refuse, Nothing, Open } kind = Nothing;
    QString message;   // the refusal
    QString key;   // Param key and value for the form
    QString value;
};
// The privilege first, then the swipe rule, then the member row.
ButtonPlan PlanMemberButton(const MemberButton &button, bool privileged, bool cardReadOnly, const QString &memberId,
                            const QString &memberCode);

// The history queries of one member (quoted), newest first.
QString CountBalancesSql(const QString &memberId);
QString HistorySql(const QString &view, const QString &memberId);
// The detail queries of one consumption.
QString ConsumptionDetailSql(const QString &view, const QString &consumptionId);

// The detail tab a consumption shows: the last of goods (0), count (1) and
// timed (2) lines that holds rows; current when none does.
int DetailTabToShow(bool goodsRows, bool countRows, bool timedRows, int current);
