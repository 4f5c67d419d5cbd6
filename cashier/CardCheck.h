#pragma once
#include <QString>

// The member identification: the statements the card dialogs send and the
// re-check of a chosen member before a save. The entered text is trimmed
// for every lookup (the engine's "=" does not ignore trailing blanks).

// Whether the walk-in customer is offered for the business code.
bool OffersWalkIn(const QString &businessCode);
// How many members have the text as card number, mobile or card face number.
QString MatchingMembersSql(const QString &text);
// The members the choice dialog lists for the text.
QString MemberChoiceSql(const QString &text);
// "EXEC PRO_CHECKCARD" with the text and business code, and ",1" when the
// procedure declares @CARDINPUT and the caller is the card dialog.
QString CheckCardSql(const QString &text, const QString &businessCode, bool cardInput);
QString CheckCardIdSql(const QString &memberId, const QString &businessCode, bool cardInput);
// Whether the procedure declares @CARDINPUT.
bool DeclaresCardInput(const QString &procedure);

// PRO_CHECKCARDID for the member and Param ModalType: true when accepted;
// otherwise false with the refusal (or MSG_READFAIL) in message.
bool CheckCardId(const QString &clientId, QString &message);

// Whether the member still has the account's initial password (AccOpt ClientPass).
bool HasInitialPassword(const QString &clientId);

// The 800 ms rule of CardReadOnly: a text that took longer from its first
// character to OK was typed, not swiped.
bool IsTypedByHand(qint64 firstCharMs, qint64 nowMs);
