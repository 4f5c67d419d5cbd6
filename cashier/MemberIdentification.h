#pragma once
#include <QString>

#include <functional>

// What the identification dialogs decide, apart from their widgets.

// The monotonic clock (milliseconds) that times a swipe; tests replace it.
qint64 MonotonicMs();
void SetMonotonicClock(std::function<qint64()> clock);

// The answer of a checking procedure for the card dialogs.
struct CheckAnswer {
    enum Kind { Failed, NoRow, Refused, Accepted } kind = Failed;
    QString message;   // the refusal
    QString clientId;   // the member accepted
    QString name;
};
// Runs PRO_CHECKCARD or PRO_CHECKCARDID through WorkDB.
CheckAnswer RunCheck(const QString &sql);
// The number of members the text matches; -1 when the query fails.
int MatchingMembers(const QString &text);
// The texts of lblInfo of the password dialog.
QString AskPasswordText(const QString &name, bool passwordTyped);
