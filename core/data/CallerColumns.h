#pragma once
#include <QStringList>

// The member's columns the call window shows, by who saves them on a stored
// member: the server's write rule and the window's boxes read the same lists.
namespace CallerColumns {

// The caller's details (CARDNO is his ID card's number): every operator
// saves them, as the call window's 保存会员 tests no right.
inline const QStringList kDetails{"NAME", "SEX", "PHONE", "BIRTHDAY", "EMAIL", "ADDRESS", "REMARK", "CARDNO"};
// What the card input finds a member by: a card number planted on another
// member would pay from, or collect the top-ups of, the member who holds it.
inline const QStringList kCardKeys{"CODE", "CARDBACKNO", "MOBILE"};
// Those and the member's level, type and shop: the member form's.
inline const QStringList kMemberFormOnly = kCardKeys
                                           + QStringList{"T_L_CLIENTLEVEL_ID", "T_L_CLIENTTYPE_ID", "T_L_SHOP_ID"};

}   // namespace CallerColumns
