// The card operations' roads of NetworkRoadTest.
#include "NetworkRoads.h"

#include "core/data/DataUtils.h"
#include "core/data/ModuleRights.h"
#include "members/CardOperations.h"
#include "platform/base/SqlLiteral.h"

#include <QDate>

namespace network_roads {

// Each road bundles a key, a screen title, the rights it needs, the tables it watches, an optional
// seed and the call to run; these card roads have no seed and run against the member that
// OwnRowsSql gives each side.
QList<Road> CardRoads()
{
    // Each call header is built from the side's id and member, the fixed shop kShop and the side's
    // user, so the refused run and the permitted run write under different ids and operators.
    const auto head = [](const Side &s) { return CallHead{s.id, s.member, kShop, s.user}; };
    return {
        {"change_card",
         "会员换卡挂失",
         {ScreenRight::kChangeCard},
         {"T_L_CLIENT", "T_L_CHANGERECORD"},
         {},
         [head](const Side &s) {
             // The new card code is derived from the old one, so it differs per side; for example,
             // member "m-change_card-H" gets the new code "NEW-m-change_card-H".
             Replacement replacement;
             replacement.oldCode = s.member;
             replacement.newCode = "NEW-" + s.member;
             // The builder gets the live result of ColumnExists for PRO_SAVECHANGERECORD and
             // @CARDBACKNO, not a fixed flag, so the statement follows the database the suite
             // installed.
             return Exec(
                 ChangeRecordSql(head(s), replacement,
                                 ColumnExists(QStringLiteral("PRO_SAVECHANGERECORD"), QStringLiteral("@CARDBACKNO"))));
         }},
        {"return_card",
         "会员退卡",
         {ScreenRight::kReturnCard},
         {"T_L_CLIENT", "T_L_BACK"},
         {},
         [head](const Side &s) {
             // Amounts are given in fen, so FromFen(100000) is 1000.00 and FromFen(1000) is 10.00.
             return Exec(ReturnCardSql(head(s), Currency::FromFen(100000), Currency::FromFen(1000), QString()));
         }},
        {"change_shop",
         "更改所属门店",
         {ScreenRight::kChangeShop},
         {"T_L_CLIENT", "T_L_CHANGESHOP"},
         {},
         [head](const Side &s) { return Exec(ChangeShopSql(head(s), kShop, kOtherShop, QString())); }},
        {"member_end_date",
         "更改到期日期",
         {ScreenRight::kEndDate},
         {"T_L_CLIENT"},
         {},
         [](const Side &s) { return Exec(EndDateSql(s.member, QDate(2031, 1, 1))); }},
        {"amount_change",
         "储值余额调整",
         {ScreenRight::kAmountChange},
         {"T_L_CLIENT", "T_L_CHANGEAMT"},
         {},
         [head](const Side &s) {
             // The balance is read right before the call so that the old and new balances agree
             // with the row; the seeded AMT of 1000 gives 1000.00 to 1005.00.
             const Currency current = Money(Read("select AMT from T_L_CLIENT where ID=" + QuotedStr(s.member)));
             const Currency change = Currency::FromFen(500);
             return Exec(ChangeAmtSql(head(s), current, current + change, change, QString()));
         }},
        {"points_change",
         "积分调整",
         {ScreenRight::kPointsChange},
         {"T_L_CLIENT", "T_L_CHANGEJF"},
         {},
         [head](const Side &s) {
             const qint64 current = Read("select JF from T_L_CLIENT where ID=" + QuotedStr(s.member)).toDouble();
             return Exec(ChangeJFSql(head(s), current, 5, current + 5, QString()));
         }},
        {"count_change",
         "计次调整",
         {ScreenRight::kCountChange},
         {"T_L_JC_LAST", "T_L_CHANGEJC"},
         {},
         [head](const Side &s) {
             // The count row's ID is "j-" plus the member, as OwnRowsSql seeds it for goods jg1
             // with TIMES 10, so the change goes from 10 to 11 by 1.
             const qint64 current = Read("select TIMES from T_L_JC_LAST where ID=" + QuotedStr("j-" + s.member))
                                        .toLongLong();
             return Exec(ChangeJCSql(head(s), "jg1", current, current + 1, 1, QString()));
         }},
        {"amount_move",
         "余额转移",
         {ScreenRight::kAmountMove},
         {"T_L_CLIENT", "T_L_MOVEAMT"},
         {},
         [head](const Side &s) { return Exec(MoveAmtSql(head(s), Currency::FromFen(100), "c2", QString())); }},
        {"points_move",
         "积分转移",
         {ScreenRight::kPointsMove},
         {"T_L_CLIENT", "T_L_MOVEJF"},
         {},
         [head](const Side &s) { return Exec(MoveJFSql(head(s), 1, "c2", QString())); }},
    };
}

}   // namespace network_roads
